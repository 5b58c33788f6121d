// The two sidebar panels: the view options and the control-point coordinates.

#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "ui/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using BoxGetter = QCheckBox *(ccViewOptions::*)() const;
using PropGetter = bool (ccViewOptions::*)() const;
using PropSetter = void (ccViewOptions::*)(bool);
using ShowSignal = void (ccViewOptions::*)(bool);

// One row per check box of the view options panel, so each test can run the same checks over all
// eight boxes. Each row holds the box accessor, the property getter and setter and the signal the
// box raises, all as member pointers, plus the expected geometry, caption and fresh state.
struct BoxRow
{
    // Serves as the data tag, the QVERIFY2 message and the "Name=" prefix of every entry
    // recordShows logs, so it must match the names the tests compare against.
    const char *name;
    BoxGetter box;
    PropGetter get;
    PropSetter set;
    ShowSignal signal;
    // In panel coordinates, as QWidget::geometry reports it.
    QRect geometry;
    const char *caption;
    // The checked state of a fresh panel; the toggle tests expect its negation after one click or
    // one setter call.
    bool initial;
};

// EightBitResolution comes after AcelDecelOverlay here although it lies at y 77, between
// EOSResolution and BezierHandles: the same step the focus chain takes in viewOptionsFreshPanel.
// FullResBezier is the only box that starts unchecked, and HandlePaths is indented to x 35 under
// BezierHandles, which enables and disables it.
const BoxRow kBoxes[] = {
    {"HDGrid", &ccViewOptions::cbHDGrid, &ccViewOptions::HDGrid, &ccViewOptions::setHDGrid,
     &ccViewOptions::ShowHDGrid, QRect(15, 17, 124, 20), "High Density Grid", true},
    {"FullResBezier", &ccViewOptions::cbFullResBezier, &ccViewOptions::FullResBezier,
     &ccViewOptions::setFullResBezier, &ccViewOptions::ShowBezier, QRect(15, 37, 133, 20),
     "Full Resolution Bezier", false},
    {"EOSResolution", &ccViewOptions::cbEosResolution, &ccViewOptions::EOSResolution,
     &ccViewOptions::setEOSResolution, &ccViewOptions::ShowEOSCurve, QRect(15, 57, 123, 20),
     "EOS Curve (0-100)", true},
    {"BezierHandles", &ccViewOptions::cbBezierHandles, &ccViewOptions::BezierHandles,
     &ccViewOptions::setBezierHandles, &ccViewOptions::ShowHandles, QRect(15, 97, 130, 20),
     "Bezier Handles", true},
    {"HandlePaths", &ccViewOptions::cbHandlePaths, &ccViewOptions::HandlePaths,
     &ccViewOptions::setHandlePaths, &ccViewOptions::ShowHandlePaths, QRect(35, 117, 110, 20),
     "Handle Paths", true},
    {"AcelDecelOverlay", &ccViewOptions::cbAcelDecelOverlay, &ccViewOptions::AcelDecelOverlay,
     &ccViewOptions::setAcelDecelOverlay, &ccViewOptions::ShowAcelDecel, QRect(15, 137, 130, 20),
     "Acel/Decel Overlay", true},
    {"EightBitResolution", &ccViewOptions::cb8BitResolution, &ccViewOptions::EightBitResolution,
     &ccViewOptions::setEightBitResolution, &ccViewOptions::Show8BitCurve, QRect(15, 77, 123, 20),
     "8 Bit Curve (0-255)", true},
    {"GuideCurve", &ccViewOptions::cbGuideCurve, &ccViewOptions::GuideCurve,
     &ccViewOptions::setGuideCurve, &ccViewOptions::ShowGuideCurve, QRect(15, 157, 130, 20),
     "Guide Curve", true},
};

// Every Show... signal of a panel, in the order raised, as "Name=value".
QStringList recordShows(ccViewOptions &panel, QObject *context, QStringList *log)
{
    // Connects every row's signal to the one log, so a test can read from it both which signals
    // came and in what order.
    for (const BoxRow &row : kBoxes) {
        const QString name = QString::fromLatin1(row.name);
        // The test object is the connection's context, so each lambda lives until the panel or the
        // test object goes. It writes through the captured pointer, so the log must outlive the
        // panel's emissions. For example, ShowHDGrid(false) appends "HDGrid=0".
        QObject::connect(&panel, row.signal, context,
                         [log, name](bool v) { log->append(name + (v ? "=1" : "=0")); });
    }
    return {};
}

struct PointLog
{
    QList<Point> points;
};

} // namespace

// Qt Test runs each private slot as a test, in declaration order; a slot ending in _data fills the
// rows that its namesake reads with QFETCH.
class TestPanels : public QObject
{
    Q_OBJECT

private slots:
    // View options
    void viewOptionsFreshPanel();
    // Two rows per box, 16 in all: one toggles the box by a mouse click, the other by the setter.
    void viewOptionsBoxRaisesItsEvent_data();
    void viewOptionsBoxRaisesItsEvent();
    void viewOptionsBezierHandlesGatesHandlePaths();
    void viewOptionsWithoutHandlers();
    void viewOptionsSetterOnDisabledBox();

    // Control point
    void controlPointLayout_data();
    void controlPointLayout();
    void controlPointTypingReports();
    void controlPointValidatorFiltersTyping();
    void controlPointNumbersAsTyped_data();
    void controlPointNumbersAsTyped();
    void controlPointDoNotDelegate();
    void controlPointSetXReportsTwice();
    void controlPointSetPReportsFourTimes();
    void controlPointRoundTrip_data();
    void controlPointRoundTrip();
    void controlPointTitleAndColour();
    void controlPointPIgnoresIds();
    void controlPointFocus();
};

// Checks a default-constructed panel that is never shown: its size, its title, and each box's
// state, caption, geometry and enabled state. It also checks the one focus step that differs from
// the screen order, and the fonts and colours.
void TestPanels::viewOptionsFreshPanel()
{
    ccViewOptions panel;
    QCOMPARE(panel.size(), QSize(150, 180));
    QCOMPARE(panel.lTitle()->text(), QStringLiteral("VIEW OPTIONS"));
    QCOMPARE(panel.lTitle()->geometry(), QRect(5, 0, 100, 20));
    for (const BoxRow &row : kBoxes) {
        // Calls the accessor through its member pointer; QVERIFY2 names the row and stops the test
        // when it returns null, before any dereference.
        QCheckBox *box = (panel.*row.box)();
        QVERIFY2(box, row.name);
        // The getter and the box must agree from the start, both equal to the row's fresh state.
        QCOMPARE((panel.*row.get)(), row.initial);
        QCOMPARE(box->isChecked(), row.initial);
        QCOMPARE(box->text(), QString::fromLatin1(row.caption));
        QCOMPARE(box->geometry(), row.geometry);
        QVERIFY(box->isEnabled());
    }
    // The tab order is the creation order, not the top-to-bottom order.
    QCOMPARE(panel.cbAcelDecelOverlay()->nextInFocusChain(), panel.cb8BitResolution());

    // Faces: the boxes in Arial 11 plain, the title in Arial 10 bold grey, on the sidebar grey.
    for (const BoxRow &row : kBoxes) {
        // Checked by pixelSize: the faces are set in pixels, so a pointSize check would not see
        // 11.
        const QFont f = (panel.*row.box)()->font();
        QCOMPARE(f.family(), QStringLiteral("Arial"));
        QCOMPARE(f.pixelSize(), 11);
        QVERIFY2(!f.bold() && !f.italic() && !f.underline(), row.name);
    }
    QCOMPARE(panel.lTitle()->font().family(), QStringLiteral("Arial"));
    QCOMPARE(panel.lTitle()->font().pixelSize(), 10);
    QVERIFY(panel.lTitle()->font().bold());
    // The title's dark grey stands on the panel's lighter sidebar grey.
    QCOMPARE(panel.lTitle()->palette().color(QPalette::WindowText), QColor(0x52, 0x52, 0x52));
    QCOMPARE(panel.palette().color(QPalette::Window), QColor(0xBB, 0xBB, 0xBB));
}

void TestPanels::viewOptionsBoxRaisesItsEvent_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("byClick");
    for (int i = 0; i < int(std::size(kBoxes)); ++i) {
        QTest::addRow("%s click", kBoxes[i].name) << i << true;
        QTest::addRow("%s setter", kBoxes[i].name) << i << false;
    }
}

// Either route must flip the getter to the negated fresh state and raise that box's signal exactly
// once, with the new value.
void TestPanels::viewOptionsBoxRaisesItsEvent()
{
    QFETCH(int, row);
    QFETCH(bool, byClick);
    const BoxRow &r = kBoxes[row];
    ccViewOptions panel;
    panel.show();
    QStringList log;
    recordShows(panel, this, &log);
    QCheckBox *box = (panel.*r.box)();
    // HDGrid starts true, so its two rows expect false and the log "HDGrid=0".
    const bool expected = !r.initial;
    // The click lands 8 pixels in from the box's left edge and halfway down, e.g. (8, 10) for a
    // 20-pixel-high box, at the left end before the caption.
    if (byClick)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    else
        (panel.*r.set)(expected);

    QCOMPARE((panel.*r.get)(), expected);
    // A list of one entry: the box raises no second signal and no other box's signal.
    QCOMPARE(log, QStringList{QString::fromLatin1(r.name) + (expected ? "=1" : "=0")});
}

// BezierHandles enables and disables the HandlePaths box without changing its value. It raises its
// own signal before it does so, for a click and for the setter alike.
void TestPanels::viewOptionsBezierHandlesGatesHandlePaths()
{
    ccViewOptions panel;
    panel.show();
    QStringList log;
    // Starts true. A false reading would mean the box was already disabled when the signal came.
    bool pathsEnabledAtEvent = true;
    recordShows(panel, this, &log);
    // Connected after recordShows. On each ShowHandles the log entry is therefore written first,
    // and then the enabled state of HandlePaths is sampled while the signal is being delivered.
    connect(&panel, &ccViewOptions::ShowHandles, this,
            [&](bool) { pathsEnabledAtEvent = panel.cbHandlePaths()->isEnabled(); });

    QCheckBox *handles = panel.cbBezierHandles();
    QTest::mouseClick(handles, Qt::LeftButton, {}, QPoint(8, 10));
    QCOMPARE(log, QStringList{"BezierHandles=0"});
    QVERIFY(pathsEnabledAtEvent); // the event comes first, then the enabling
    QVERIFY(!panel.cbHandlePaths()->isEnabled());
    // The disabled box keeps its checked value.
    QVERIFY(panel.HandlePaths());

    log.clear();
    QTest::mouseClick(handles, Qt::LeftButton, {}, QPoint(8, 10));
    QCOMPARE(log, QStringList{"BezierHandles=1"});
    QVERIFY(panel.cbHandlePaths()->isEnabled());
    // The box is enabled again and its value is still true.
    QVERIFY(panel.HandlePaths());

    // The setter does the same as the click.
    log.clear();
    panel.setBezierHandles(false);
    QCOMPARE(log, QStringList{"BezierHandles=0"});
    QVERIFY(!panel.cbHandlePaths()->isEnabled());
}

// Nothing is connected to any signal. Clicks and setters must still change the values and the
// enabling when the signals have no receivers.
void TestPanels::viewOptionsWithoutHandlers()
{
    ccViewOptions panel;
    panel.show();
    QTest::mouseClick(panel.cbHDGrid(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!panel.HDGrid());
    panel.setBezierHandles(false);
    QVERIFY(!panel.BezierHandles());
    QVERIFY(!panel.cbHandlePaths()->isEnabled());
    panel.setBezierHandles(true);
    QVERIFY(panel.cbHandlePaths()->isEnabled());
}

// The setter ignores the box's enabled state: it changes the value and raises the signal even on a
// disabled box, and it leaves the box disabled. The panel is never shown in this test.
void TestPanels::viewOptionsSetterOnDisabledBox()
{
    ccViewOptions panel;
    QStringList log;
    recordShows(panel, this, &log);
    panel.cbGuideCurve()->setEnabled(false);
    // Set to false first so that the later true is a change; the log is cleared in between, so
    // only the second call's signal is counted.
    panel.setGuideCurve(false);
    QVERIFY(!panel.GuideCurve());
    log.clear();
    panel.setGuideCurve(true);
    QCOMPARE(log, QStringList{"GuideCurve=1"});
    QVERIFY(panel.GuideCurve());
    QVERIFY(!panel.cbGuideCurve()->isEnabled());

    // A click on a disabled box changes nothing; its getter still answers.
    QTest::mouseClick(panel.cbGuideCurve(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(panel.GuideCurve());
}

// ---------------------------------------------------------------------------------------------

void TestPanels::controlPointLayout_data()
{
    // One row per child control, found by object name, with the fresh text colours: grey for the
    // title, green for the X label, blue for the Y label and dark red for both fields.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("lTitle") << "lTitle" << QRect(5, 0, 142, 20) << "CONTROL POINT A" << 10 << true
                            << QColor(0x52, 0x52, 0x52);
    QTest::newRow("lY") << "lY" << QRect(14, 44, 20, 20) << "Y" << 11 << true
                        << QColor(0x00, 0x00, 0x77);
    QTest::newRow("tfX") << "tfX" << QRect(33, 19, 108, 20) << "0" << 11 << false
                         << QColor(0x77, 0x00, 0x0B);
    QTest::newRow("tfY") << "tfY" << QRect(33, 43, 108, 20) << "0" << 11 << false
                         << QColor(0x77, 0x00, 0x0B);
    QTest::newRow("lX") << "lX" << QRect(14, 20, 20, 20) << "X" << 11 << true
                        << QColor(0x00, 0x5D, 0x18);
}

// Each row builds a fresh panel and checks its size and background, then the one control. Every
// control is checked for geometry and font. A field is also checked for text, frame, and text and
// base colours; a label for text and text colour.
void TestPanels::controlPointLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    ccControlPoint panel;
    QCOMPARE(panel.size(), QSize(150, 70));
    QCOMPARE(panel.palette().color(QPalette::Window), QColor(0xBB, 0xBB, 0xBB));

    // findChild matches objectName, so each control must carry the name of its row.
    QWidget *control = panel.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->font().family(), QStringLiteral("Arial"));
    QCOMPARE(control->font().pixelSize(), pixelSize);
    QCOMPARE(control->font().bold(), bold);
    // qobject_cast sorts the control: a line edit is checked on QPalette::Text and Base, and
    // anything else must be a QLabel, checked on WindowText.
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        QCOMPARE(field->text(), text);
        QCOMPARE(field->palette().color(QPalette::Text), colour);
        QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
        QVERIFY(field->hasFrame());
    } else {
        auto *label = qobject_cast<QLabel *>(control);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    }
    // The accessors reach the same controls, and the X field comes before the Y field in the tab order.
    const QWidget *byAccessor[] = {panel.lTitle(), panel.lY(), panel.tfX(), panel.tfY(),
                                   panel.lX()};
    // The control found by name must be one of the five that the accessors return.
    QVERIFY(std::find(std::begin(byAccessor), std::end(byAccessor), control)
            != std::end(byAccessor));
    QCOMPARE(panel.tfX()->nextInFocusChain(), panel.tfY());
}

// Collects every PointChanged report in order, with the test object as the connection's context.
static void listen(ccControlPoint &panel, QObject *context, QList<Point> *got)
{
    QObject::connect(&panel, &ccControlPoint::PointChanged, context,
                     [got](const Point &p) { got->append(p); });
}

// Typing in a field reports the whole point after every change of its text, with the values of
// both fields and the panel's id.
void TestPanels::controlPointTypingReports()
{
    ccControlPoint panel;
    panel.show();
    // Every report carries this id, which is why each expected Point ends in 2.
    panel.id = 2;
    QList<Point> got;
    listen(panel, this, &got);
    // setText reports as well; those reports are dropped so that only the typing in X counts.
    panel.tfY()->setText(QStringLiteral("0.75"));
    got.clear();

    // X is emptied with reporting off, so the emptying sends nothing; reporting resumes for the
    // typing.
    panel.DoNotDelegate = true;
    panel.tfX()->clear();
    panel.DoNotDelegate = false;
    QTest::keyClicks(panel.tfX(), QStringLiteral("0.25"));
    // "0", "0.", "0.2", "0.25": one report per change, each with both fields.
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[0], Point(0.0, 0.75, 2));
    QCOMPARE(got[1], Point(0.0, 0.75, 2));
    QCOMPARE(got[2], Point(0.2, 0.75, 2));
    QCOMPARE(got[3], Point(0.25, 0.75, 2));

    got.clear();
    // Backspace takes the last character of "0.75", so Y becomes 0.7 while X keeps its typed 0.25:
    // one report.
    QTest::keyClick(panel.tfY(), Qt::Key_Backspace);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0], Point(0.25, 0.7, 2));
}

// Keys that the field's validator refuses leave the text unchanged and each one beeps;
// ScriptedDialogs counts the beeps.
void TestPanels::controlPointValidatorFiltersTyping()
{
    ScriptedDialogs dialogs;
    ccControlPoint panel;
    panel.show();
    panel.tfX()->clear();
    // A leading minus is taken (a point may lie left of or below the plot); the sixth digit, the
    // ninth decimal and the letter are refused, each with a beep.
    QTest::keyClicks(panel.tfX(), QStringLiteral("-123456.123456789x"));
    // Of the 18 keys, 15 are kept: the minus, five whole digits, the point and eight decimals. A
    // typed number therefore holds at most five digits before its point and eight after it.
    QCOMPARE(panel.tfX()->text(), QStringLiteral("-12345.12345678"));
    QCOMPARE(panel.X(), -12345.12345678);
    QCOMPARE(dialogs.beeps, 3);
}

void TestPanels::controlPointNumbersAsTyped_data()
{
    QTest::addColumn<double>("start"); // the X the owner wrote into the panel
    QTest::addColumn<QString>("keys"); // typed at the end of the X field ("\b" is Backspace)
    QTest::addColumn<QList<double>>("reported"); // the X of each report, in order
    QTest::addColumn<QString>("shown");          // the field's text after typing
    QTest::addColumn<QString>("afterLeaving");   // and once the focus has left the panel

    // Four Backspaces take "0.25" to "0.2", "0.", "0" and then empty; each step is reported (0.2,
    // then 0 three times, the empty field reading as 0). Typing "0" reports 0, the comma shows as
    // a point in "0." and reports 0, and "5" gives 0.5: seven reports in all.
    QTest::newRow("a comma is the decimal mark")
        << 0.25 << "\b\b\b\b0,5" << QList<double>{0.2, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5} << "0.5"
        << "0.5";
    // A second decimal mark is refused, so the text stays and nothing is reported.
    QTest::newRow("a comma typed after a point is refused")
        << 0.5 << "," << QList<double>{} << "0.5"
        << "0.5";
    // Backspace leaves "-", which is no value, so nothing is reported. On leaving, the field shows
    // the last number again.
    QTest::newRow("a lone minus is no value") << -3.0 << "\b" << QList<double>{} << "-"
                                              << "-3";
    QTest::newRow("a lone minus, then a number") << -3.0 << "\b7" << QList<double>{-7.0} << "-7"
                                                 << "-7";
    // Backspace empties "0", reported as 0. The lone point after it is no value and is not
    // reported. On leaving, the field goes back to the empty text that last gave a number.
    QTest::newRow("a lone point is no value") << 0.0 << "\b." << QList<double>{0.0} << "."
                                              << "";
    // The empty field reports 0 and ".5" reports 0.5, so a number may begin with its point.
    QTest::newRow("a point, then digits") << 0.0 << "\b.5" << QList<double>{0.0, 0.5} << ".5"
                                          << ".5";
    // Backspace leaves "-" and the point makes "-."; neither is reported, and leaving the field
    // restores "-3".
    QTest::newRow("a minus and a point are no value") << -3.0 << "\b." << QList<double>{} << "-."
                                                      << "-3";
}

// The panel sits in a window beside a second line edit, so that the focus can leave the panel and
// the field's text can be checked afterwards.
void TestPanels::controlPointNumbersAsTyped()
{
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QList<double>, reported);
    QFETCH(QString, shown);
    QFETCH(QString, afterLeaving);

    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *panel = new ccControlPoint(&window);
    // Moved 30 pixels down so that it does not cover the other edit, which sits at the window's
    // origin.
    panel->move(0, 30);
    panel->id = 1;
    // The start value goes in with reporting off, so the list holds only reports from the typing.
    panel->DoNotDelegate = true;
    panel->setP(Point(start, 0.75, 1));
    panel->DoNotDelegate = false;
    QList<double> got;
    connect(panel, &ccControlPoint::PointChanged, this, [&got](const Point &p) {
        QCOMPARE(p.Y, 0.75);
        got.append(p.X);
    });
    window.show();
    window.activateWindow();
    // Focus changes need an active window; the test fails if the window system does not activate
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    panel->tfX()->setFocus(Qt::MouseFocusReason);
    // End comes first: after a set the field is shown from its first character (see
    // controlPointRoundTrip), so without it the keys would go in before the text.
    QTest::keyClick(panel->tfX(), Qt::Key_End);
    QTest::keyClicks(panel->tfX(), keys);
    QCOMPARE(panel->tfX()->text(), shown);
    QCOMPARE(got, reported);

    // Leaving the field reports nothing more; a number only begun gives way to the last number.
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(panel->tfX()->text(), afterLeaving);
    QCOMPARE(got, reported);
    // The value is the last one reported, or the start value when nothing was reported, e.g. -3
    // for the lone-minus rows.
    QCOMPARE(panel->X(), reported.isEmpty() ? start : reported.last());
}

// With DoNotDelegate set, typing, setX, setY and setP still fill the fields, but none of them
// reports.
void TestPanels::controlPointDoNotDelegate()
{
    ccControlPoint panel;
    panel.show();
    QList<Point> got;
    listen(panel, this, &got);
    panel.DoNotDelegate = true;
    QTest::keyClicks(panel.tfX(), QStringLiteral("5"));
    panel.setX(0.5);
    panel.setY(0.25);
    panel.setP(Point(0.1, 0.9, 3));
    QVERIFY(got.isEmpty());
    // The fields took setP's coordinates, but the id in P() is -1, not the 3 passed in.
    QCOMPARE(panel.P(), Point(0.1, 0.9, -1));
}

// setX reports twice, once for emptying the field and once for filling it. The setup runs with
// reporting off, so the list starts empty.
void TestPanels::controlPointSetXReportsTwice()
{
    ccControlPoint panel;
    panel.id = 1;
    panel.DoNotDelegate = true;
    panel.setY(0.5);
    panel.setX(0.125);
    panel.DoNotDelegate = false;
    QList<Point> got;
    listen(panel, this, &got);

    panel.setX(0.3);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0], Point(0.0, 0.5, 1)); // the emptied field reads as 0
    QCOMPARE(got[1], Point(0.3, 0.5, 1));
    QCOMPARE(panel.tfX()->text(), QStringLiteral("0.3"));
}

// setP reports four times: X emptied (reads 0), X filled (0.2), Y emptied (reads 0), Y filled
// (0.6). Each report carries the panel's id 0, not the point's 3.
void TestPanels::controlPointSetPReportsFourTimes()
{
    ccControlPoint panel;
    panel.id = 0;
    QList<Point> got;
    listen(panel, this, &got);
    panel.setP(Point(0.2, 0.6, 3));
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[0], Point(0.0, 0.0, 0));
    QCOMPARE(got[1], Point(0.2, 0.0, 0));
    QCOMPARE(got[2], Point(0.2, 0.0, 0));
    QCOMPARE(got[3], Point(0.2, 0.6, 0));

    got.clear();
    // A null point changes neither field and reports nothing.
    panel.setP(nullptr);
    QVERIFY(got.isEmpty());
    QCOMPARE(panel.P(), Point(0.2, 0.6, -1));
}

// Each value is shown in the shortest form that reads back as the same double, never with an
// exponent. The five-and-eight digit limit of typing does not bound it, so 123456.789 and -1e20
// are shown whole.
void TestPanels::controlPointRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 1.0 << "1";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("dragged off the plot") << -0.0123 << "-0.0123";
    QTest::newRow("tiny, no exponent") << 1e-7 << "0.0000001";
    // Sixteen digits after the point: the shortest text that reads back as this double.
    QTest::newRow("third") << 1.0 / 3.0 << "0.3333333333333333";
    QTest::newRow("beyond the mask") << 123456.789 << "123456.789";
    QTest::newRow("huge") << -1e20 << "-100000000000000000000";
    QTest::newRow("dragged, just below a tenth") << 0.09999999999999998 << "0.09999999999999998";
    QTest::newRow("dragged, left of the plot") << -0.10749999999999993 << "-0.10749999999999993";
}

// setX and setY fill the fields. The getters and P() must read back the very doubles written, with
// the id -1.
void TestPanels::controlPointRoundTrip()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    ccControlPoint panel;
    panel.setX(value);
    panel.setY(value);
    QCOMPARE(panel.tfX()->text(), text);
    QCOMPARE(panel.tfY()->text(), text);
    // Shown from the first character: scrolled to its end, a long number reads as another one.
    QCOMPARE(panel.tfX()->cursorPosition(), 0);
    QCOMPARE(panel.tfY()->cursorPosition(), 0);
    // Exactly the number written, not merely close to it (QCOMPARE on doubles is fuzzy).
    QVERIFY(panel.X() == value);
    QVERIFY(panel.Y() == value);
    QVERIFY(panel.P() == Point(value, value, -1));
}

// setTitle shows its text in upper case, and Title() returns the text shown. setTextColor takes
// 0xRRGGBB and colours both labels and both fields, while the title keeps its colour.
void TestPanels::controlPointTitleAndColour()
{
    ccControlPoint panel;
    QCOMPARE(panel.size(), QSize(150, 70));
    QCOMPARE(panel.Title(), QStringLiteral("CONTROL POINT A"));
    panel.setTitle(QStringLiteral("Control Point B"));
    QCOMPARE(panel.lTitle()->text(), QStringLiteral("CONTROL POINT B"));
    QCOMPARE(panel.Title(), QStringLiteral("CONTROL POINT B"));

    const QColor titleBefore = panel.lTitle()->palette().color(QPalette::WindowText);
    panel.setTextColor(0x860086);
    const QColor purple(0x86, 0x00, 0x86);
    QCOMPARE(panel.TextColor(), quint32(0x860086));
    QCOMPARE(panel.lX()->palette().color(QPalette::WindowText), purple);
    QCOMPARE(panel.lY()->palette().color(QPalette::WindowText), purple);
    QCOMPARE(panel.tfX()->palette().color(QPalette::Text), purple);
    QCOMPARE(panel.tfY()->palette().color(QPalette::Text), purple);
    QCOMPARE(panel.lTitle()->palette().color(QPalette::WindowText), titleBefore);
}

// setP neither copies the point's id into panel.id nor keeps it: P() answers -1.
void TestPanels::controlPointPIgnoresIds()
{
    ccControlPoint panel;
    panel.id = 3;
    panel.setP(Point(0.4, 0.7, 1));
    QCOMPARE(panel.id, qint64(3));
    QCOMPARE(panel.P().id, qint64(-1));
}

// setHasFocus, whatever its argument, gives the X field the focus unless a field of the panel
// already holds it. HasFocus() is true while either field has the focus.
void TestPanels::controlPointFocus()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *panel = new ccControlPoint(&window);
    panel->move(0, 30);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The panel starts without the focus.
    other->setFocus();
    QVERIFY(!panel->HasFocus());

    panel->setHasFocus(false); // the value plays no part
    QVERIFY(panel->tfX()->hasFocus());
    QVERIFY(panel->HasFocus());

    panel->tfY()->setFocus();
    QVERIFY(panel->HasFocus());
    panel->setHasFocus(true); // Y holds the focus: nothing moves
    QVERIFY(panel->tfY()->hasFocus());

    other->setFocus();
    QVERIFY(!panel->HasFocus());
}

// Creates the application and runs every slot. The .moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
