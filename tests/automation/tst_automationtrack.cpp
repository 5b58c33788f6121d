// The automation panel as its owner sees it: the face it builds, what the fields admit, and when
// it calculates and what its two events carry, with a stand-in for the document window that
// stores every result into a curve the way the window does.

#include "automation/ccAutomationTrack.h"
#include "model/cCurve.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QValidator>

#include <limits>
#include <memory>

namespace {

// Stores what the panel reports into its curve, as the document window's handlers do, and logs
// the order of the events.
struct WindowStandIn
{
    // The curve that every report is written into, field by field, just as the window's handlers
    // store them.
    cCurve curve;
    // One entry per event in arrival order: "points" for PointArrayUpdated, and "values" followed
    // by the four numbers for VelocityValuesUpdated. QString::arg prints each number in its
    // shortest form, so 1e-08 or 1234.57 can appear where the number itself is longer.
    QStringList log;
    // Every point list received, kept in order, so a test can edit one report and check that later
    // reports and the panel's own lists stay as they were.
    QList<QList<Point>> pointsReceived;

    // Connect before the first calculation you want logged. Both connections use the panel as
    // context, so they end when the panel is destroyed.
    void bind(ccAutomationTrack &panel)
    {
        // Stores the point array and the three phase times, then logs "points". The tests expect
        // this event before VelocityValuesUpdated in every calculation.
        QObject::connect(&panel, &ccAutomationTrack::PointArrayUpdated, &panel,
                         [this](const QList<Point> &points, double a, double t, double d) {
                             curve.pointArray = points;
                             curve.timeAcel = a;
                             curve.timeTravel = t;
                             curve.timeDecel = d;
                             pointsReceived << points;
                             log << QStringLiteral("points");
                         });
        // Stores the four input values the calculation read from the fields, whether or not it
        // succeeded.
        QObject::connect(
            &panel, &ccAutomationTrack::VelocityValuesUpdated, &panel,
            [this](double a, double v, double d, double s) {
                curve.autoAcel = a;
                curve.autoVelocity = v;
                curve.autoDecel = d;
                curve.autoDistance = s;
                log << QStringLiteral("values %1 %2 %3 %4").arg(a).arg(v).arg(d).arg(s);
            });
    }
};

// The two-point straight line from (0,0) to (1,1). The tests expect it from a fresh panel's
// LamePoints and in every failed calculation's report.
QList<Point> Line()
{
    return {Point(0, 0, -1), Point(1, 1, -1)};
}

// Counts paints of one widget.
class PaintCounter : public QObject
{
public:
    // Reset to zero by a test before the step whose paints it counts.
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event, paints included, still reach the widget.
        return false;
    }
};

} // namespace

// Tests are grouped as follows: the built widgets, field input, when calculations run and what
// they report, loading from a curve, and painting of the graph.
class tst_AutomationTrack : public QObject
{
    Q_OBJECT

private slots:
    void face_data();
    void face();
    void freshPanel();
    void tabOrder();
    void fieldsAdmit_data();
    void fieldsAdmit();
    void typingIsFiltered();

    void openCalculatesOnce();
    void openCalculatesEvenWhenDisabled();
    void textChangesRecalculate_data();
    void textChangesRecalculate();
    void typingRecalculatesPerKeystroke();
    void numbersAsTyped_data();
    void numbersAsTyped();
    void disabledCalculationIgnoresChanges();
    void failedCalculation_data();
    void failedCalculation();
    void failureAndRecovery();
    void receiversOwnWhatTheyGet();
    void calculatesWithoutHandlers();

    void updateFromNullCurve();
    void updateFromCurve_data();
    void updateFromCurve();
    void updateWritesBackIntoTheSameCurve();
    void curveAndPanelGiveTheSamePoints_data();
    void curveAndPanelGiveTheSamePoints();

    void graphRepaintsAfterEachCalculation();
    void graphPixels();
};

void tst_AutomationTrack::face_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");

    // Three text colours, one for the two titles, one for the names and field text, and one for
    // the units.
    const QColor title(0x52, 0x52, 0x52), name(0x27, 0x27, 0x27), unit(0x53, 0x53, 0x53);
    QTest::newRow("lTitle") << "lTitle" << QRect(5, 0, 142, 20) << "AUTOMATION ACEL / DECEL" << 10
                            << true << title;
    QTest::newRow("lVel") << "lVel" << QRect(12, 45, 50, 20) << "Velocity:" << 11 << true << name;
    QTest::newRow("tfAcel") << "tfAcel" << QRect(65, 20, 40, 20) << "6" << 11 << false << name;
    QTest::newRow("tfVelocity") << "tfVelocity" << QRect(65, 44, 40, 20) << "24" << 11 << false
                                << name;
    QTest::newRow("lAcel") << "lAcel" << QRect(12, 21, 50, 20) << "Acel:" << 11 << true << name;
    QTest::newRow("lDecel") << "lDecel" << QRect(12, 69, 50, 20) << "Decel:" << 11 << true << name;
    QTest::newRow("tfDecel") << "tfDecel" << QRect(65, 68, 40, 20) << "6" << 11 << false << name;
    QTest::newRow("lDist") << "lDist" << QRect(12, 100, 50, 20) << "Distance:" << 11 << true
                           << name;
    QTest::newRow("lTime") << "lTime" << QRect(12, 124, 50, 20) << "Time:" << 11 << true << name;
    QTest::newRow("tfTime") << "tfTime" << QRect(65, 123, 60, 20) << "23" << 11 << false << name;
    QTest::newRow("unitsAcel") << "unitsAcel" << QRect(106, 21, 40, 20) << "uPtPt" << 11 << false
                               << unit;
    QTest::newRow("unitsVelocity")
        << "unitsVelocity" << QRect(106, 45, 40, 20) << "uPt" << 11 << false << unit;
    QTest::newRow("unitsDecel") << "unitsDecel" << QRect(106, 69, 40, 20) << "uPtPt" << 11 << false
                                << unit;
    QTest::newRow("unitsDistance")
        << "unitsDistance" << QRect(126, 98, 20, 20) << "u" << 11 << false << unit;
    QTest::newRow("unitsTime") << "unitsTime" << QRect(126, 124, 20, 20) << "t" << 11 << false
                               << unit;
    QTest::newRow("tfDistance") << "tfDistance" << QRect(65, 99, 60, 20) << "480" << 11 << false
                                << name;
    QTest::newRow("lTitle1") << "lTitle1" << QRect(5, 152, 142, 20) << "VELOCITY GRAPH" << 10
                             << true << title;
}

void tst_AutomationTrack::face()
{
    QFETCH(QString, name);
    QFETCH(QRect, box);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    ccAutomationTrack panel;
    // FindDirectChildrenOnly requires each named widget to sit directly on the panel, not inside
    // some container.
    QWidget *w = panel.findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(w);
    QCOMPARE(w->geometry(), box);
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->font().family(), QStringLiteral("Arial"));
    // Labels are checked for text, window-text colour and plain format. Every other named widget
    // must be a QLineEdit, or QVERIFY(field) fails.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else {
        auto *field = qobject_cast<QLineEdit *>(w);
        QVERIFY(field);
        QCOMPARE(field->text(), text);
        QCOMPARE(field->palette().color(QPalette::Text), colour);
        QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
        // A flag test, so other alignment bits (vertical ones, say) may be set as well.
        QVERIFY(field->alignment() & Qt::AlignRight);
        // tfTime is the only read-only field. The other four take typing.
        QCOMPARE(field->isReadOnly(), name == QLatin1String("tfTime"));
        // With no input mask, each field's validator alone decides what typing admits.
        QVERIFY(field->inputMask().isEmpty());
        QVERIFY(field->validator());
    }
}

void tst_AutomationTrack::freshPanel()
{
    ccAutomationTrack panel;
    QCOMPARE(panel.size(), QSize(150, 250));
    QCOMPARE(panel.palette().color(QPalette::Window), QColor(0xBB, 0xBB, 0xBB));
    QCOMPARE(panel.velocityGraph()->geometry(), QRect(5, 174, 140, 70));
    // Counts every direct child QObject, widgets or not, so adding any child object to the panel
    // changes this number.
    QCOMPARE(panel.children().size(), 18);
    // Every direct child widget must lie inside the panel's 150 by 250 area. A failure message
    // names the widget that does not.
    for (QWidget *w : panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(QRect(0, 0, 150, 250).contains(w->geometry()), qPrintable(w->objectName()));

    // Building calculated nothing.
    QCOMPARE(panel.error, CalculationError::None);
    QVERIFY(panel.output.isEmpty());
    QCOMPARE(panel.endAcelT, 0.0);
    QCOMPARE(panel.endTravelT, 0.0);
    QCOMPARE(panel.endDecelT, 0.0);
    QCOMPARE(panel.endAcelV, 0.0);
    QCOMPARE(panel.endTravelV, 0.0);
    QCOMPARE(panel.endDecelV, 0.0);
    QCOMPARE(panel.disableCalculation, false);
    QCOMPARE(panel.id, qint64(-1));
    QCOMPARE(panel.LamePoints, Line());

    // Each panel has its own fallback line.
    ccAutomationTrack other;
    // Editing another panel's fallback leaves this panel's equal to Line(), so instances do not
    // share one list.
    other.LamePoints[0].X = 0.5;
    QCOMPARE(panel.LamePoints, Line());
}

void tst_AutomationTrack::tabOrder()
{
    ccAutomationTrack panel;
    QList<QWidget *> order;
    // Walks the focus chain from tfAcel. Only widgets that accept Tab focus are recorded, so the
    // labels and the graph may sit in the chain without being counted.
    QWidget *w = panel.tfAcel();
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
        w = w->nextInFocusChain();
    } while (w != panel.tfAcel() && order.size() < 50);
    const QList<QWidget *> expected{panel.tfAcel(), panel.tfVelocity(), panel.tfDecel(),
                                    panel.tfDistance(), panel.tfTime()};
    QCOMPARE(order, expected);
}

void tst_AutomationTrack::fieldsAdmit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("admitted");

    // Empty text and a lone point are admitted, so a user can clear a field and begin a decimal
    // number.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("whole") << "480" << true;
    QTest::newRow("point only") << "." << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("trailing point") << "5." << true;
    // Five digits before the point and eight after is the most each field admits. The next two
    // rows go one digit over on each side.
    QTest::newRow("every position") << "12345.12345678" << true;
    QTest::newRow("six digits") << "123456" << false;
    QTest::newRow("nine decimals") << "1.123456789" << false;
    QTest::newRow("minus") << "-1" << false;
    QTest::newRow("plus") << "+1" << false;
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("letter") << "a" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    // A comma alone is admitted as the decimal mark. Mixed with a point it counts as a second mark
    // and is refused.
    QTest::newRow("comma as the decimal mark") << "1,5" << true;
    QTest::newRow("comma and point") << "1,5.3" << false;
    QTest::newRow("space") << "1 5" << false;
}

void tst_AutomationTrack::fieldsAdmit()
{
    QFETCH(QString, text);
    QFETCH(bool, admitted);

    ccAutomationTrack panel;
    for (QLineEdit *f : {panel.tfAcel(), panel.tfVelocity(), panel.tfDecel(), panel.tfDistance(),
                         panel.tfTime()}) {
        QString t = text;
        // The cursor sits at the end, as after typing the last character. Both Intermediate and
        // Acceptable count as admitted. Only Invalid refuses.
        int pos = int(t.size());
        QCOMPARE(f->validator()->validate(t, pos) != QValidator::Invalid, admitted);
    }
}

void tst_AutomationTrack::typingIsFiltered()
{
    ccAutomationTrack panel;
    // Cleared first so the keys build the text from nothing, not onto the default "6".
    panel.tfAcel()->clear();
    // Each refused key is dropped and typing goes on. "-", "a", "e", "+" and the second "."
    // vanish, leaving 1, 2, 3, the first point, 4 and 5.
    QTest::keyClicks(panel.tfAcel(), QStringLiteral("-1a2e3.4.5+"));
    QCOMPARE(panel.tfAcel()->text(), QStringLiteral("123.45"));

    panel.tfVelocity()->clear();
    // The sixth and seventh whole digits are refused and typing continues after the point, so "67"
    // is lost. Then only eight of the ten decimals fit.
    QTest::keyClicks(panel.tfVelocity(), QStringLiteral("1234567.1234567891"));
    QCOMPARE(panel.tfVelocity()->text(), QStringLiteral("12345.12345678"));

    const QString time = panel.tfTime()->text();
    // tfTime is read-only, so neither the digit nor the Backspace alters what the calculation
    // wrote there.
    QTest::keyClicks(panel.tfTime(), QStringLiteral("5"));
    QTest::keyClick(panel.tfTime(), Qt::Key_Backspace);
    QCOMPARE(panel.tfTime()->text(), time);

    // What the program writes is not checked against what typing admits.
    panel.tfDecel()->setText(QStringLiteral("-1"));
    QCOMPARE(panel.tfDecel()->text(), QStringLiteral("-1"));

    // A comma typed or pasted as the decimal mark shows as the point it reads as.
    panel.tfDistance()->clear();
    QTest::keyClicks(panel.tfDistance(), QStringLiteral("12,5"));
    // The field shows the comma as a point, and the later tests see a point in the number the
    // calculation reads.
    QCOMPARE(panel.tfDistance()->text(), QStringLiteral("12.5"));
    panel.tfAcel()->clear();
    // insert() goes through the same validation as pasting, so the comma is converted here too.
    panel.tfAcel()->insert(QStringLiteral("0,25"));
    QCOMPARE(panel.tfAcel()->text(), QStringLiteral("0.25"));
}

void tst_AutomationTrack::openCalculatesOnce()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);

    // Opening runs exactly one calculation with the default fields: one points event, then one
    // values event.
    panel.Event_Open();
    QCOMPARE(window.log, (QStringList{"points", "values 6 24 6 480"}));
    QCOMPARE(panel.tfTime()->text(), QStringLiteral("23"));
    QCOMPARE(window.curve.autoAcel, 6.0);
    QCOMPARE(window.curve.autoVelocity, 24.0);
    QCOMPARE(window.curve.autoDecel, 6.0);
    QCOMPARE(window.curve.autoDistance, 480.0);
    // Exact == rather than QCOMPARE's fuzzy compare. With acel 6 the speed climbs 6, 12, 18, 24
    // over 4 steps, covering 60. Decel mirrors it. The remaining 360 at 24 takes 15 steps, so the
    // total is 4+15+4 = 23 and each phase end is divided by 23.
    QVERIFY(window.curve.timeAcel == 4.0 / 23);
    QVERIFY(window.curve.timeTravel == 19.0 / 23);
    QVERIFY(window.curve.timeDecel == 1.0);
    // Only the ramp steps are listed, not the cruise steps. Each Y times 480 gives the distance
    // covered so far, 6, 18 and 36 on the way up, and the same mirrored on the way down.
    const QList<Point> expected{Point(0, 0, -1),
                                Point(1.0 / 23, 0.0125, -1),
                                Point(2.0 / 23, 0.0375, -1),
                                Point(3.0 / 23, 0.075, -1),
                                Point(20.0 / 23, 0.925, -1),
                                Point(21.0 / 23, 0.9625, -1),
                                Point(22.0 / 23, 0.9875, -1),
                                Point(1, 1, -1)};
    QVERIFY(window.curve.pointArray == expected);
    QCOMPARE(window.curve.ControlPoints, qint64(1)); // stored whatever the curve's kind
    // 24 entries, one more than the 23 of the total time.
    QCOMPARE(panel.output.size(), qsizetype(24));
}

void tst_AutomationTrack::openCalculatesEvenWhenDisabled()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    // Set on purpose before opening. The checks below show that Event_Open clears the flag and
    // still calculates once.
    panel.disableCalculation = true;
    panel.Event_Open();
    QCOMPARE(panel.disableCalculation, false);
    QCOMPARE(window.log.size(), 2);
}

void tst_AutomationTrack::textChangesRecalculate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("calculations");

    QTest::newRow("tfAcel") << "tfAcel" << 1;
    QTest::newRow("tfVelocity") << "tfVelocity" << 1;
    QTest::newRow("tfDecel") << "tfDecel" << 1;
    QTest::newRow("tfDistance") << "tfDistance" << 1;
    QTest::newRow("tfTime") << "tfTime" << 0;
}

void tst_AutomationTrack::textChangesRecalculate()
{
    QFETCH(QString, field);
    QFETCH(int, calculations);

    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    // Cleared so that only events from the change below are counted.
    window.log.clear();

    // Each field is looked up by its object name. Any single change to one of the four input
    // fields runs one calculation, and the read-only tfTime none.
    panel.findChild<QLineEdit *>(field)->setText(QStringLiteral("7"));
    // Each calculation adds two log entries, so zero entries means no calculation ran.
    QCOMPARE(window.log.size(), 2 * calculations);
    if (calculations) {
        QCOMPARE(window.log.first(), QStringLiteral("points"));
        QVERIFY(window.log.last().startsWith(QStringLiteral("values ")));
    }
}

void tst_AutomationTrack::typingRecalculatesPerKeystroke()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    window.log.clear();

    // clear() is itself a text change, so it runs the first of the four calculations, with
    // distance 0.
    panel.tfDistance()->clear();
    QTest::keyClicks(panel.tfDistance(), QStringLiteral("480"));
    // Empty, "4", "48", "480": each a calculation; only the last gives a profile.
    QCOMPARE(window.log,
             (QStringList{"points", "values 6 24 6 0", "points", "values 6 24 6 4", "points",
                          "values 6 24 6 48", "points", "values 6 24 6 480"}));
    QCOMPARE(panel.tfTime()->text(), QStringLiteral("23"));
}

void tst_AutomationTrack::numbersAsTyped_data()
{
    QTest::addColumn<double>("start"); // the distance loaded from a curve
    QTest::addColumn<QString>("keys"); // typed at the end of the distance ("\b" is Backspace)
    QTest::addColumn<QList<double>>("calculated"); // the distance of each calculation, in order
    QTest::addColumn<QString>("shown");            // the field's text after typing
    QTest::addColumn<QString>("afterLeaving");     // and once the focus has left the field

    // Three Backspaces give "48", "4" and empty. Then "0", the comma shown as "0." and "0.5" each
    // calculate, which is six calculations in all. Empty and "0." both read as 0.
    QTest::newRow("a comma is the decimal mark")
        << 480.0 << "\b\b\b0,5" << QList<double>{48, 4, 0, 0, 0, 0.5} << "0.5"
        << "0.5";
    // A distance a user could not type (a negative one from a file) stays as the curve holds it:
    // every key that would leave another such text is refused.
    QTest::newRow("a Backspace that would leave a lone minus is refused")
        << -3.0 << "\b" << QList<double>{} << "-3"
        << "-3";
    QTest::newRow("a Backspace and a digit after a minus are refused")
        << -3.0 << "\b9" << QList<double>{} << "-3"
        << "-3";
    QTest::newRow("a Backspace and a point after a minus are refused")
        << -3.0 << "\b." << QList<double>{} << "-3"
        << "-3";
    // Backspace empties the field and calculates 0. The lone point that follows runs no further
    // calculation, and it is cleared when the focus leaves.
    QTest::newRow("a lone point is no value") << 7.0 << "\b." << QList<double>{0} << "."
                                              << "";
    // Only the empty field and ".5" calculate. The lone point in between adds nothing.
    QTest::newRow("a point, then digits") << 7.0 << "\b.5" << QList<double>{0, 0.5} << ".5"
                                          << ".5";
}

void tst_AutomationTrack::numbersAsTyped()
{
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QList<double>, calculated);
    QFETCH(QString, shown);
    QFETCH(QString, afterLeaving);

    // The panel sits in a real top-level window so it can be shown and made active, since focus
    // changes and typed keys need an active window.
    QWidget window;
    auto *panel = new ccAutomationTrack(&window);
    WindowStandIn owner;
    owner.bind(*panel);
    panel->Event_Open();
    cCurve loaded;
    loaded.autoAcel = 6;
    loaded.autoVelocity = 24;
    loaded.autoDecel = 6;
    loaded.autoDistance = start;
    // Loading is the only way a negative distance such as -3 reaches the field, because typing
    // refuses a minus.
    panel->UpdateFromCurve(&loaded);
    // Connected after the load, so only calculations caused by typing are recorded.
    QList<double> got;
    connect(panel, &ccAutomationTrack::VelocityValuesUpdated, this,
            [&got](double, double, double, double distance) { got.append(distance); });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Mouse focus keeps the field's text unselected, which Tab focus would select. End then moves
    // the cursor past the last character, so typed keys extend the text rather than replace it.
    panel->tfDistance()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(panel->tfDistance(), Qt::Key_End);
    QTest::keyClicks(panel->tfDistance(), keys);
    QCOMPARE(panel->tfDistance()->text(), shown);
    QCOMPARE(got, calculated);

    // Leaving calculates nothing more; a number only begun gives way to the last number, the one
    // the owner's curve holds.
    panel->tfAcel()->setFocus(Qt::TabFocusReason);
    QCOMPARE(panel->tfDistance()->text(), afterLeaving);
    QCOMPARE(got, calculated);
    // When no key was accepted, the curve still holds the loaded start value from UpdateFromCurve.
    QCOMPARE(owner.curve.autoDistance, calculated.isEmpty() ? start : calculated.last());
}

void tst_AutomationTrack::disabledCalculationIgnoresChanges()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    window.log.clear();

    // From here each change is ignored: no events, tfTime and error keep the values from opening,
    // and the curve keeps what it stored then.
    panel.disableCalculation = true;
    panel.tfAcel()->setText(QStringLiteral("0"));
    panel.tfVelocity()->setText(QStringLiteral("1"));
    panel.tfDecel()->setText(QStringLiteral("0"));
    panel.tfDistance()->setText(QStringLiteral("1"));
    QVERIFY(window.log.isEmpty());
    QCOMPARE(panel.tfTime()->text(), QStringLiteral("23"));
    QCOMPARE(panel.error, CalculationError::None);
    QCOMPARE(window.curve.autoAcel, 6.0);
}

void tst_AutomationTrack::failedCalculation_data()
{
    QTest::addColumn<QStringList>("texts"); // acel, velocity, decel, distance
    QTest::addColumn<CalculationError>("error");
    QTest::addColumn<QString>("reported");

    using E = CalculationError;
    // An empty field reads as 0, which fails the acel check. The report still carries that 0.
    QTest::newRow("empty acel") << QStringList{"", "24", "6", "480"} << E::AcelNotPositive
                                << "values 0 24 6 480";
    QTest::newRow("zero velocity")
        << QStringList{"6", "0", "6", "480"} << E::VelocityNotPositive << "values 6 0 6 480";
    QTest::newRow("point-only decel")
        << QStringList{"6", "24", ".", "480"} << E::DecelNotPositive << "values 6 24 0 480";
    // An empty distance reads as 0, short of the 60 the default acel ramp covers.
    QTest::newRow("empty distance")
        << QStringList{"6", "24", "6", ""} << E::TooMuchAcel << "values 6 24 6 0";
    // Acel 30 with velocity 24 fits in 59, but the decel ramp of 6 does not.
    QTest::newRow("too much decel")
        << QStringList{"30", "24", "6", "59"} << E::TooMuchDecel << "values 30 24 6 59";
    // With the default ramps covering 60 each, 119 is one short of the 120 both need.
    QTest::newRow("overlap") << QStringList{"6", "24", "6", "119"} << E::AcelDecelOverlap
                             << "values 6 24 6 119";
    // Ramps this slow over 99999 need more steps than the calculation allows.
    QTest::newRow("too many steps")
        << QStringList{"0.00000001", "0.00000001", "0.00000001", "99999"} << E::TooManySteps
        << "values 1e-08 1e-08 1e-08 99999";
    // Climbing to 99999 at 1e-08 per step needs far more distance than 480.
    QTest::newRow("tiny acel") << QStringList{"0.00000001", "99999", "6", "480"} << E::TooMuchAcel
                               << "values 1e-08 99999 6 480";
    // Zero distance with ramps that each take a single step leaves no time at all.
    QTest::newRow("no time") << QStringList{"30", "24", "30", "0"} << E::ZeroTotalTime
                             << "values 30 24 30 0";
}

void tst_AutomationTrack::failedCalculation()
{
    QFETCH(QStringList, texts);
    QFETCH(CalculationError, error);
    QFETCH(QString, reported);

    ccAutomationTrack panel;
    // Disabled so the four texts can be set without calculating. The window is bound only
    // afterwards, so the log holds just the calculation that Event_Open runs.
    panel.disableCalculation = true;
    panel.tfAcel()->setText(texts[0]);
    panel.tfVelocity()->setText(texts[1]);
    panel.tfDecel()->setText(texts[2]);
    panel.tfDistance()->setText(texts[3]);
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();

    QCOMPARE(panel.error, error);
    // A failed calculation leaves tfTime empty.
    QCOMPARE(panel.tfTime()->text(), QString());
    // The straight line and zero phase ends mark the failure; the values stay the user's.
    QCOMPARE(window.log, (QStringList{"points", reported}));
    QCOMPARE(window.curve.pointArray, Line());
    QCOMPARE(window.curve.timeAcel, 0.0);
    QCOMPARE(window.curve.timeTravel, 0.0);
    QCOMPARE(window.curve.timeDecel, 0.0);
    // The user's texts stay.
    QCOMPARE(panel.tfAcel()->text(), texts[0]);
    QCOMPARE(panel.tfDistance()->text(), texts[3]);
}

void tst_AutomationTrack::failureAndRecovery()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    window.log.clear();

    // 48 is less than the 60 the acel ramp alone covers, so the calculation fails. The curve still
    // receives the values that were typed.
    panel.tfDistance()->setText(QStringLiteral("48"));
    QCOMPARE(window.log, (QStringList{"points", "values 6 24 6 48"}));
    QCOMPARE(panel.error, CalculationError::TooMuchAcel);
    QCOMPARE(window.curve.autoAcel, 6.0);
    QCOMPARE(window.curve.autoVelocity, 24.0);
    QCOMPARE(window.curve.autoDecel, 6.0);
    QCOMPARE(window.curve.autoDistance, 48.0);
    QCOMPARE(window.curve.pointArray, Line());
    QCOMPARE(window.curve.timeTravel, 0.0);

    panel.tfDistance()->setText(QStringLiteral("480"));
    QCOMPARE(window.log.last(), QStringLiteral("values 6 24 6 480"));
    QCOMPARE(window.curve.autoDistance, 480.0);
    // Back to the eight-point default profile once the distance is long enough again.
    QCOMPARE(window.curve.pointArray.size(), qsizetype(8));
    QVERIFY(window.curve.timeTravel == 19.0 / 23);
    QCOMPARE(panel.tfTime()->text(), QStringLiteral("23"));
}

void tst_AutomationTrack::receiversOwnWhatTheyGet()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);

    // No Event_Open here: the first text change already calculates, and acel 0 fails, reporting
    // the fallback line.
    panel.tfAcel()->setText(QStringLiteral("0"));
    // Changing the receiver's copy must not reach the panel's fallback, checked next.
    window.curve.pointArray[0].X = 0.25;
    window.curve.pointArray.append(Point(2, 2, -1));
    QCOMPARE(panel.LamePoints, Line());
    panel.tfVelocity()->setText(QStringLiteral("0"));
    // The second failure, with velocity 0, again delivers the unmodified two-point line.
    QCOMPARE(window.pointsReceived.last(), Line());

    panel.tfAcel()->setText(QStringLiteral("6"));
    panel.tfVelocity()->setText(QStringLiteral("24"));
    panel.tfDistance()->setText(QStringLiteral("470"));
    QList<QList<Point>> &got = window.pointsReceived;
    // Five reports: acel 0, velocity 0, acel 6 (still failing on velocity 0), velocity 24 (a good
    // profile at distance 480) and distance 470.
    QCOMPARE(got.size(), 5);
    // The receiver changes the first of two good reports in place: the second and the panel's
    // next report of the same profile are untouched.
    got[3][1].Y = 42;
    got[3].append(Point(2, 2, -1));
    QCOMPARE(got[4].size(), qsizetype(8));
    // 6/470 is the first step's distance as a share of 470, which shows that got[4] was computed
    // on its own rather than sharing got[3]'s edited data.
    QCOMPARE(got[4][1].Y, 6.0 / 470);
    panel.tfDistance()->setText(QStringLiteral("480"));
    QCOMPARE(got.size(), 6);
    QCOMPARE(got[5].size(), qsizetype(8));
    // The same default profile as got[3], reported fresh with the original 6/480.
    QCOMPARE(got[5][1].Y, 0.0125);
}

void tst_AutomationTrack::calculatesWithoutHandlers()
{
    ccAutomationTrack panel;
    // No receivers are connected. The calculation still runs and fills tfTime, the output and the
    // phase ends.
    panel.Event_Open();
    QCOMPARE(panel.tfTime()->text(), QStringLiteral("23"));
    QCOMPARE(panel.output.size(), qsizetype(24));
    panel.tfDistance()->setText(QStringLiteral("470"));
    // 470 less the two 60 ramps leaves 350, which takes 14 and 14/24 steps at 24. Adding 4 for
    // each ramp gives 22.583333333333332.
    QCOMPARE(panel.tfTime()->text(), QStringLiteral("22.583333333333332"));
    // The end of travel is the 4 acel steps plus 14 and 14/24 cruise steps.
    QCOMPARE(panel.endTravelT, 18 + 14.0 / 24);
}

void tst_AutomationTrack::updateFromNullCurve()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    // Not yet disabled, so this change calculates. The log is cleared afterwards.
    panel.tfAcel()->setText(QStringLiteral("5"));
    window.log.clear();
    panel.disableCalculation = true;

    // A null curve changes nothing: no events, the field keeps "5", and the flag stays as set.
    panel.UpdateFromCurve(nullptr);
    QVERIFY(window.log.isEmpty());
    QCOMPARE(panel.tfAcel()->text(), QStringLiteral("5"));
    QCOMPARE(panel.disableCalculation, true);
}

void tst_AutomationTrack::updateFromCurve_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("time");

    QTest::newRow("the defaults again")
        << QList<double>{6, 24, 6, 480} << QStringList{"6", "24", "6", "480"} << "values 6 24 6 480"
        << "23";
    QTest::newRow("other values") << QList<double>{5, 24, 7, 300}
                                  << QStringList{"5", "24", "7", "300"} << "values 5 24 7 300"
                                  << "15.666666666666666";
    QTest::newRow("fractions come back exactly")
        << QList<double>{0.1, 2.5, 0.3, 1234.56789}
        << QStringList{"0.1", "2.5", "0.3", "1234.56789"} << "values 0.1 2.5 0.3 1234.57"
        << "509.507156";
    QTest::newRow("zero acel fails")
        << QList<double>{0, 24, 6, 480} << QStringList{"0", "24", "6", "480"} << "values 0 24 6 480"
        << "";
    QTest::newRow("a failed curve's -1")
        << QList<double>{-1, -1, -1, -1} << QStringList{"-1", "-1", "-1", "-1"}
        << "values -1 -1 -1 -1"
        << "";
}

void tst_AutomationTrack::updateFromCurve()
{
    QFETCH(QList<double>, values);
    QFETCH(QStringList, texts);
    QFETCH(QString, reported);
    QFETCH(QString, time);

    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    // This differs from the loaded velocity, so the check of the texts shows that the load
    // replaced it.
    panel.tfVelocity()->setText(QStringLiteral("12")); // typed by the user, replaced by the load
    window.log.clear();

    auto curve = std::make_unique<cCurve>();
    curve->autoAcel = values[0];
    curve->autoVelocity = values[1];
    curve->autoDecel = values[2];
    curve->autoDistance = values[3];

    // Every change of a field's text during the load, counted.
    int changes = 0;
    // Connected just before the load so only the load's text changes are counted.
    for (QLineEdit *f : {panel.tfAcel(), panel.tfVelocity(), panel.tfDecel(), panel.tfDistance()})
        connect(f, &QLineEdit::textChanged, this, [&changes] { ++changes; });

    panel.UpdateFromCurve(curve.get());
    QCOMPARE((QStringList{panel.tfAcel()->text(), panel.tfVelocity()->text(),
                          panel.tfDecel()->text(), panel.tfDistance()->text()}),
             texts);
    // Each shown from its first character: scrolled to its end, a long number in these narrow
    // fields would read as another one.
    for (QLineEdit *f :
         {panel.tfAcel(), panel.tfVelocity(), panel.tfDecel(), panel.tfDistance(), panel.tfTime()})
        QCOMPARE(f->cursorPosition(), 0);
    QCOMPARE(changes, 8); // each field emptied, then written
    // Eight text changes, yet one calculation, run after all four fields are filled, and the flag
    // ends cleared.
    QCOMPARE(window.log, (QStringList{"points", reported}));
    QCOMPARE(panel.disableCalculation, false);
    QCOMPARE(panel.tfTime()->text(), time);
    // Exactly, not to within rounding: the values passed through the fields' texts.
    QVERIFY(window.curve.autoAcel == values[0]);
    QVERIFY(window.curve.autoVelocity == values[1]);
    QVERIFY(window.curve.autoDecel == values[2]);
    QVERIFY(window.curve.autoDistance == values[3]);

    // Typing recalculates again afterwards.
    window.log.clear();
    panel.tfDistance()->setText(QStringLiteral("470"));
    // Two log entries: one calculation, confirming the load left calculations enabled.
    QCOMPARE(window.log.size(), 2);
}

// The window loads its own curve, and the load's one calculation writes into that same curve: it
// never sees -1 on the way, and ends with the values as the fields read them back.
void tst_AutomationTrack::updateWritesBackIntoTheSameCurve()
{
    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    window.log.clear();

    window.curve.autoAcel = 0.3;
    window.curve.autoVelocity = 12.125;
    // Five whole digits and eight decimals, the most the fields admit, to show the value survives
    // the trip through the text exactly.
    window.curve.autoDecel = 99999.99999999;
    window.curve.autoDistance = 1000;
    panel.UpdateFromCurve(&window.curve);
    QCOMPARE(window.log.size(), 2);
    // No report during the load carried -1. Every report written into the shared curve held real
    // values.
    QVERIFY(!window.log.join(' ').contains(QLatin1String("-1")));
    QVERIFY(window.curve.autoAcel == 0.3);
    QVERIFY(window.curve.autoVelocity == 12.125);
    QVERIFY(window.curve.autoDecel == 99999.99999999);
    QVERIFY(window.curve.autoDistance == 1000);

    // Loading what the fields already show still refills them and calculates once.
    window.log.clear();
    // The texts are the same as before, yet the load still runs its one calculation.
    panel.UpdateFromCurve(&window.curve);
    QCOMPARE(window.log.size(), 2);

    // A curve saved while its distance was too short comes back with all four of its values.
    window.curve.autoAcel = 6;
    window.curve.autoVelocity = 24;
    window.curve.autoDecel = 6;
    window.curve.autoDistance = 48;
    window.log.clear();
    panel.UpdateFromCurve(&window.curve);
    // The failure does not stop the load: all four values come back into the curve and the
    // fallback line is reported.
    QCOMPARE(panel.error, CalculationError::TooMuchAcel);
    QCOMPARE(window.log, (QStringList{"points", "values 6 24 6 48"}));
    QCOMPARE(window.curve.pointArray, Line());
}

// The curve works out its own point array when it is read from a file; the panel works it out
// again when the window loads that curve. Both must give the same points for the same four
// values, those that are not finite numbers included (the panel's fields show them as text that
// reads 0).
void tst_AutomationTrack::curveAndPanelGiveTheSamePoints_data()
{
    QTest::addColumn<QList<double>>("values"); // acel, velocity, decel, distance
    QTest::addColumn<bool>("profile");         // false: the straight line

    // Non-finite values reach a curve only by loading. The panel must still agree with the curve's
    // own calculation.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("defaults") << QList<double>{6, 24, 6, 480} << true;
    QTest::newRow("fractional cruise step") << QList<double>{5, 24, 7, 300} << true;
    // 120 is exactly the two default ramps, leaving no cruise at all.
    QTest::newRow("no cruise") << QList<double>{6, 24, 6, 120} << true;
    QTest::newRow("decel above velocity") << QList<double>{6, 24, 30, 480} << true;
    QTest::newRow("typed decimals") << QList<double>{0.1, 2.5, 0.3, 1234.56789} << true;
    QTest::newRow("acel 0") << QList<double>{0, 24, 6, 480} << false;
    QTest::newRow("too much acel") << QList<double>{6, 24, 6, 50} << false;
    QTest::newRow("too much decel") << QList<double>{30, 24, 6, 20} << false;
    QTest::newRow("overlap") << QList<double>{6, 24, 6, 100} << false;
    QTest::newRow("no time") << QList<double>{30, 24, 30, 0} << false;
    QTest::newRow("past the step bound") << QList<double>{1e-8, 1e-8, 1e-8, 99999} << false;
    QTest::newRow("infinite decel") << QList<double>{6, 6, inf, 480} << false;
    QTest::newRow("-infinite acel") << QList<double>{-inf, 24, 6, 480} << false;
    QTest::newRow("NaN velocity") << QList<double>{6, nan, 6, 480} << false;
    QTest::newRow("infinite distance") << QList<double>{6, 24, 6, inf} << false;
    QTest::newRow("NaN distance") << QList<double>{30, 24, 30, nan} << false;
    QTest::newRow("infinite velocity, decel above it") << QList<double>{6, inf, inf, 480} << false;
}

void tst_AutomationTrack::curveAndPanelGiveTheSamePoints()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, profile);

    cCurve curve;
    curve.autoAcel = values[0];
    curve.autoVelocity = values[1];
    curve.autoDecel = values[2];
    curve.autoDistance = values[3];
    // The curve's own calculation runs first. The panel's load must then report the same array.
    curve.CalculatePointArray();

    ccAutomationTrack panel;
    WindowStandIn window;
    window.bind(panel);
    panel.Event_Open();
    panel.UpdateFromCurve(&curve);

    // Two point reports: one from Event_Open and one from the load.
    QCOMPARE(window.pointsReceived.size(), 2);
    QCOMPARE(window.pointsReceived.last(), curve.pointArray);
    // More than two points means a profile was computed. Exactly two means the fallback line.
    QCOMPARE(curve.pointArray.size() > 2, profile);
    QCOMPARE(panel.error == CalculationError::None, profile);

    // The panel's calculation given the values themselves, not as its fields read them back.
    MotionProfile direct;
    // An empty report marks failure. Its points are then taken as the fallback line to compare
    // with the curve.
    const std::optional<ProfileReport> report =
        CalculateMotionProfile(direct, values[0], values[1], values[2], values[3]);
    QCOMPARE(report ? report->points : Line(), curve.pointArray);
    // The error from the direct call must match the one the panel reached through its fields.
    QCOMPARE(direct.error, panel.error);
}

void tst_AutomationTrack::graphRepaintsAfterEachCalculation()
{
    ccAutomationTrack panel;
    // Shown and exposed, because paint events reach only a visible widget.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    PaintCounter counter;
    // The counter sees every paint of the graph from here on.
    panel.velocityGraph()->installEventFilter(&counter);

    panel.Event_Open();
    // QTRY_VERIFY polls, since a repaint may arrive after the calculation returns.
    QTRY_VERIFY(counter.paints > 0);

    counter.paints = 0;
    panel.disableCalculation = true;
    panel.tfVelocity()->setText(QStringLiteral("0"));
    // Gives any pending repaint time to be delivered, so the zero count shows that the ignored
    // change scheduled none.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    panel.disableCalculation = false;
    panel.tfVelocity()->setText(QStringLiteral("1"));
    // A change that calculates again repaints again.
    QTRY_VERIFY(counter.paints > 0);
}

// The graph goes through the real painter once: grey background with a dark axis after a good
// calculation, a red wash after a failed one, and the panel's own grey where a profile cannot be
// scaled and nothing is drawn.
void tst_AutomationTrack::graphPixels()
{
    // The same checks run at backing scales 1 and 2.
    for (double scale : {1.0, 2.0}) {
        ccAutomationTrack panel;
        panel.velocityGraph()->setBackingScaleForTesting(scale);
        const QPoint corner(5 + 137, 174 + 1); // top right of the graph, away from every shape
        // On the velocity axis: 10 picture pixels from the left, half as far at scale 2.
        const QPoint axis(5 + int(10 / scale), 174 + 35);

        panel.Event_Open();
        // grab() renders the panel without showing it, so the graph goes through its paint code.
        QImage shot = panel.grab().toImage();
        QCOMPARE(QColor(shot.pixel(corner)), QColor(0xBB, 0xBB, 0xBB));
        QCOMPARE(QColor(shot.pixel(axis)), QColor(0x55, 0x55, 0x55));

        panel.tfAcel()->setText(QStringLiteral("0"));
        shot = panel.grab().toImage();
        const QColor wash(shot.pixel(corner));
        // A reddish wash: red at least 11 above green, green equal to blue, and green above 150 so
        // the colour stays light.
        QVERIFY2(wash.red() > wash.green() + 10 && wash.green() == wash.blue()
                     && wash.green() > 150,
                 qPrintable(wash.name()));

        // Acel 30 is above velocity 24, so the calculation succeeds, yet nothing is drawn.
        panel.tfAcel()->setText(QStringLiteral("30")); // above the velocity: no ramp to scale by
        QCOMPARE(panel.error, CalculationError::None);
        shot = panel.grab().toImage();
        // The axis pixel now shows the panel's own grey, so neither the axis nor a background was
        // painted there.
        QCOMPARE(QColor(shot.pixel(axis)), QColor(0xBB, 0xBB, 0xBB));
    }
}

// QTEST_MAIN supplies main(). The .moc include is required because the Q_OBJECT test class is
// declared in this .cpp file.
QTEST_MAIN(tst_AutomationTrack)
#include "tst_automationtrack.moc"
