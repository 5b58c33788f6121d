// The document window as it is built and opened: its 25 controls, the state of a new window, the
// console strip on opening, the sidebar for each curve kind, the locked edges when the window
// grows, the transfer of a curve into the controls, the title, the logo and the menus.

#include "DocumentTestApp.h"

#include "automation/ccAutomationTrack.h"
#include "document/DocumentControls.h"
#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "model/JsonWriter.h"
#include "model/Numbers.h"
#include "model/cCurve.h"
#include "ui/EmbeddedControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QWindow>

namespace {

// QColor::rgb() packs the colour as 0xAARRGGBB. Masking with 0xFFFFFF drops the alpha byte, so a
// colour compares equal to the 24-bit hex literals in the tables whatever its opacity; opaque grey
// 0xFF909090 becomes 0x909090.
quint32 rgbOf(const QColor &c)
{
    return quint32(c.rgb()) & 0xFFFFFFu;
}

// Each accessor by the name of its control.
QHash<QString, QWidget *> accessors(const winCurveEditor *w)
{
    // Holds 25 entries keyed by the same strings as kControlOrder and the data tags of
    // controls_data and lockedEdgesAt900x700_data. Those tests look a control up by
    // QTest::currentDataTag(), so a tag that matches no key yields a null widget. A QHash keeps no
    // order; the expected order lives in kControlOrder.
    return {
        {"contentRect", w->contentRect()},
        {"Rectangle3", w->Rectangle3()},
        {"tfCurveNumber", w->tfCurveNumber()},
        {"tfCurveName", w->tfCurveName()},
        {"Rectangle2", w->Rectangle2()},
        {"consoleState", w->consoleState()},
        {"btnConsoleConnect", w->btnConsoleConnect()},
        {"Label2", w->Label2()},
        {"consoleLbl", w->consoleLbl()},
        {"btnConsoleSave", w->btnConsoleSave()},
        {"consoleUser", w->consoleUser()},
        {"consoleIP", w->consoleIP()},
        {"consoleShowName", w->consoleShowName()},
        {"btnConsoleDisconnect", w->btnConsoleDisconnect()},
        {"editor", w->editor()},
        {"Rectangle1", w->Rectangle1()},
        {"ControlPointB", w->ControlPointB()},
        {"ControlPointC", w->ControlPointC()},
        {"ControlPointD", w->ControlPointD()},
        {"ControlPointA", w->ControlPointA()},
        {"viewOpts", w->viewOpts()},
        {"cPelkoLogo", w->cPelkoLogo()},
        {"AutomationTrack", w->AutomationTrack()},
        {"mEditorMode", w->mEditorMode()},
        {"lblMode", w->lblMode()},
    };
}

// All 25 names in the order the tests expect. controlsInCreationOrder compares its size with the
// hash's, so a key written twice in accessors, which collapses to one entry, is caught. It also
// filters the content widget's children, so unnamed helper children don't count.
const QStringList kControlOrder = {"contentRect",
                                   "Rectangle3",
                                   "tfCurveNumber",
                                   "tfCurveName",
                                   "Rectangle2",
                                   "consoleState",
                                   "btnConsoleConnect",
                                   "Label2",
                                   "consoleLbl",
                                   "btnConsoleSave",
                                   "consoleUser",
                                   "consoleIP",
                                   "consoleShowName",
                                   "btnConsoleDisconnect",
                                   "editor",
                                   "Rectangle1",
                                   "ControlPointB",
                                   "ControlPointC",
                                   "ControlPointD",
                                   "ControlPointA",
                                   "viewOpts",
                                   "cPelkoLogo",
                                   "AutomationTrack",
                                   "mEditorMode",
                                   "lblMode"};

// Reads the shown text by widget class; for a combo box that is the current item. Frames, the
// stacked widget, the editor, the panels and the logo fall through to an empty QString, which is
// why their rows in controls_data expect "".
QString textOf(QWidget *c)
{
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    if (auto *b = qobject_cast<QPushButton *>(c))
        return b->text();
    if (auto *m = qobject_cast<QComboBox *>(c))
        return m->currentText();
    return QString();
}

} // namespace

// QtTest runs the private slots in declaration order and feeds each *_data slot's rows to the test
// of the same name. Every test opens its windows through the one shared app, and cleanup closes
// them afterwards, so each test starts from new windows.
class TestDocumentWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void controls_data();
    void controls();
    void controlsInCreationOrder();
    void panelsKnowTheirWindowWeakly();
    void framesAndColours();
    void newWindowState();
    void tabGoesFromLabelToNumber();
    void consoleStripOnOpening_data();
    void consoleStripOnOpening();
    void sidebarForEachKind_data();
    void sidebarForEachKind();
    void hiddenPanelsKeepTheirPlace();
    void lockedEdgesAt900x700_data();
    void lockedEdgesAt900x700();
    void neverSmallerThanItOpens();
    void curveIntoControls_data();
    void curveIntoControls();
    void curveIntoControlsOutOfRangeKind();
    void curveIntoControlsShowsWhatTheFileHolds();
    void guideCurveOption();
    void titleWithPlaceholderInName();
    void logoIsSharedAndOurs();
    void eachWindowHasItsOwnMenuBar();
    void windowsJoinTheListInOrder();

private:
    // Temporary folder for the whole run; loaded.curv, a[*]b.curv and a.curv are only paths built
    // inside it. QTemporaryDir deletes it when the test object is destroyed.
    QTemporaryDir dir;
    // One app serves every test; initTestCase sets it up before the first test opens a window.
    DocumentTestApp app;
};

void TestDocumentWindow::initTestCase()
{
    // Without a usable temporary folder setUp has nowhere to work, so the run stops here.
    QVERIFY(dir.isValid());
    app.setUp(dir);
}

// Runs after every test function, once per data row. It resets the console fields that
// consoleStripOnOpening sets, so later windows open in the not-connected state.
void TestDocumentWindow::cleanup()
{
    app.connected = false;
    app.eosShowName.clear();
    app.eosUser = 0;
    // Emptying the app's window list here is what lets windowsJoinTheListInOrder expect exactly
    // three entries.
    app.closeAll();
}

// ---------------------------------------------------------------------------------------------
// Construction

void TestDocumentWindow::controls_data()
{
    // Each row's tag is the control's object name; controls() uses it to find the widget.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry"); // in the window's content coordinates
    QTest::addColumn<int>("pixelSize");  // 0: no text of its own
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("textColour"); // -1: not set
    QTest::addColumn<int>("alignment");  // horizontal, 0: not set
    QTest::addColumn<QString>("text");

    // none = -1 turns the colour check off; the alignment flags are stored as plain ints so they
    // fit the int column and can be compared with a masked alignment.
    const int none = -1;
    const int left = Qt::AlignLeft, centre = Qt::AlignHCenter, right = Qt::AlignRight;
    // clang-format off
    QTest::newRow("contentRect") << "FrameRect" << QRect(0, 30, 550, 470) << 0 << false << false << none << 0 << "";
    // Starts at x = -1 and is 702 wide, so it reaches one pixel past both sides of the 700-wide
    // content.
    QTest::newRow("Rectangle3") << "FrameRect" << QRect(-1, 0, 702, 30) << 0 << false << false << none << 0 << "";
    // Right-aligned number field ending at 637 + 59 = 696, where the name field that ends at 637
    // stops.
    QTest::newRow("tfCurveNumber") << "QLineEdit" << QRect(637, 3, 59, 25) << 20 << true << false << 0x000000 << right << "1";
    QTest::newRow("tfCurveName") << "QLineEdit" << QRect(61, 3, 576, 25) << 20 << true << false << 0x000000 << centre << "Untitled Curve";
    // Starts at 501, the editor's bottom edge (61 + 440).
    QTest::newRow("Rectangle2") << "FrameRect" << QRect(-1, 501, 552, 40) << 0 << false << false << none << 0 << "";
    // The stacked widget has exactly its parent strip's rectangle.
    QTest::newRow("consoleState") << "QStackedWidget" << QRect(-1, 501, 552, 40) << 0 << false << false << none << 0 << "";
    // Connect on page 0 and Save on page 1 share a right edge: 412 + 128 = 540 and 431 + 109 =
    // 540.
    QTest::newRow("btnConsoleConnect") << "QPushButton" << QRect(412, 511, 128, 20) << 12 << false << false << none << 0 << "Connect Via OSC...";
    QTest::newRow("Label2") << "QLabel" << QRect(19, 511, 381, 20) << 12 << false << true << 0x818181 << centre << "Not connected to EOS Family console.";
    QTest::newRow("consoleLbl") << "QLabel" << QRect(312, 510, 49, 20) << 12 << false << false << 0x000000 << left << "User ID:";
    QTest::newRow("btnConsoleSave") << "QPushButton" << QRect(431, 511, 109, 20) << 12 << false << false << none << 0 << "Save Curve As...";
    // The only text control here at pixel size 11; the other console controls use 12.
    QTest::newRow("consoleUser") << "QLineEdit" << QRect(366, 510, 53, 22) << 11 << false << false << 0x000000 << centre << "";
    QTest::newRow("consoleIP") << "QLabel" << QRect(125, 517, 177, 20) << 12 << false << false << 0x009D2B << centre << "IP ADDRESS";
    QTest::newRow("consoleShowName") << "QLabel" << QRect(125, 502, 177, 20) << 12 << true << false << 0x272727 << centre << "Waiting for Console...";
    QTest::newRow("btnConsoleDisconnect") << "QPushButton" << QRect(12, 511, 101, 20) << 12 << false << false << none << 0 << "Disconnect";
    // Its right edge at 550 meets the sidebar frame's left edge.
    QTest::newRow("editor") << "ctlCurveEditor" << QRect(0, 61, 550, 440) << 0 << false << false << none << 0 << "";
    // 30 + 512 = 542, two pixels below the 540-high content.
    QTest::newRow("Rectangle1") << "FrameRect" << QRect(550, 30, 151, 512) << 0 << false << false << none << 0 << "";
    // The open steps arrange the sidebar for the new curve (one control point): panel A and the
    // view options move up to 30 and 100; the hidden panels keep their design places.
    QTest::newRow("ControlPointB") << "ccControlPoint" << QRect(550, 101, 150, 70) << 0 << false << false << none << 0 << "";
    QTest::newRow("ControlPointC") << "ccControlPoint" << QRect(550, 171, 150, 70) << 0 << false << false << none << 0 << "";
    QTest::newRow("ControlPointD") << "ccControlPoint" << QRect(550, 241, 150, 70) << 0 << false << false << none << 0 << "";
    QTest::newRow("ControlPointA") << "ccControlPoint" << QRect(550, 30, 150, 70) << 0 << false << false << none << 0 << "";
    QTest::newRow("viewOpts") << "ccViewOptions" << QRect(550, 100, 150, 180) << 0 << false << false << none << 0 << "";
    // Fixed at the foot of the sidebar; sidebarForEachKind checks it stays there for every kind.
    QTest::newRow("cPelkoLogo") << "LogoCanvas" << QRect(560, 500, 130, 35) << 0 << false << false << none << 0 << "";
    // Top at 31 while hidden, one below where sidebarForEachKind finds it when the automation kind
    // shows it.
    QTest::newRow("AutomationTrack") << "ccAutomationTrack" << QRect(550, 31, 150, 250) << 0 << false << false << none << 0 << "";
    QTest::newRow("mEditorMode") << "QComboBox" << QRect(83, 35, 462, 20) << 12 << false << false << none << 0 << "1 Control Point (Quadratic)";
    QTest::newRow("lblMode") << "QLabel" << QRect(9, 35, 73, 20) << 12 << false << false << 0x000000 << left << "Editor Mode:";
    // clang-format on
}

void TestDocumentWindow::controls()
{
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, textColour);
    QFETCH(int, alignment);
    QFETCH(QString, text);

    // Each row opens its own window; cleanup closes it before the next row.
    winCurveEditor *w = app.openWindow();
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *c = accessors(w).value(name);
    QVERIFY(c);
    // Besides the accessor, the name itself must lead to this widget: the first child findChild
    // finds under that name is this one.
    QCOMPARE(c->objectName(), name);
    QCOMPARE(w->findChild<QWidget *>(name), c);
    // An exact class-name match, so a subclass would not pass as, say, FrameRect.
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), className);
    // windowGeometry gives the control's rectangle in content coordinates however deep it sits,
    // for example a button inside a page of the stacked widget.
    QCOMPARE(w->windowGeometry(c), geometry);
    // Rows with pixel size 0 have no font of their own to check.
    if (pixelSize > 0) {
        QCOMPARE(c->font().family(), QStringLiteral("Arial"));
        QCOMPARE(c->font().pixelSize(), pixelSize);
        QCOMPARE(c->font().bold(), bold);
        QCOMPARE(c->font().italic(), italic);
    }
    if (textColour >= 0) {
        // Labels paint their text with WindowText, line edits with Text, so the role follows the
        // class. Every row with a colour is a QLabel or a QLineEdit.
        const QPalette::ColorRole role =
            qobject_cast<QLabel *>(c) ? QPalette::WindowText : QPalette::Text;
        QCOMPARE(rgbOf(c->palette().color(role)), quint32(textColour));
    }
    // Only label and line-edit rows set an alignment. The mask keeps the horizontal bits, so
    // AlignRight | AlignVCenter compares as AlignRight.
    if (alignment) {
        const Qt::Alignment a = qobject_cast<QLabel *>(c)
            ? qobject_cast<QLabel *>(c)->alignment()
            : qobject_cast<QLineEdit *>(c)->alignment();
        QCOMPARE(int(a & Qt::AlignHorizontal_Mask), alignment);
    }
    QCOMPARE(textOf(c), text);
}

void TestDocumentWindow::controlsInCreationOrder()
{
    winCurveEditor *w = app.openWindow();
    // Every name once; the window's children in the order they were made.
    const QHash<QString, QWidget *> all = accessors(w);
    // A duplicated key in accessors would shrink the hash below 25 and fail here.
    QCOMPARE(all.size(), kControlOrder.size());
    QStringList direct;
    // QObject::children() lists children in the order they were added. Names outside kControlOrder
    // are skipped, so unnamed helpers and deeper controls don't count.
    for (QObject *c : w->content()->children()) {
        if (kControlOrder.contains(c->objectName()))
            direct << c->objectName();
    }
    QCOMPARE(direct,
             (QStringList{"contentRect", "Rectangle3", "Rectangle2", "editor", "Rectangle1",
                          "mEditorMode", "lblMode"}));
    QStringList sidebar;
    // Not filtered: the sidebar frame must have exactly these seven children, named or not.
    for (QObject *c : w->Rectangle1()->children())
        sidebar << c->objectName();
    QCOMPARE(sidebar,
             (QStringList{"ControlPointB", "ControlPointC", "ControlPointD", "ControlPointA",
                          "viewOpts", "cPelkoLogo", "AutomationTrack"}));
    // The parent tree.
    QCOMPARE(w->tfCurveName()->parentWidget(), w->Rectangle3());
    QCOMPARE(w->tfCurveNumber()->parentWidget(), w->Rectangle3());
    QCOMPARE(w->consoleState()->parentWidget(), w->Rectangle2());
    // Page 0 of the stack holds the not-connected controls, page 1 the connected ones.
    QCOMPARE(w->btnConsoleConnect()->parentWidget(), w->consoleState()->widget(0));
    QCOMPARE(w->Label2()->parentWidget(), w->consoleState()->widget(0));
    for (QWidget *c :
         {static_cast<QWidget *>(w->consoleLbl()), static_cast<QWidget *>(w->btnConsoleSave()),
          static_cast<QWidget *>(w->consoleUser()), static_cast<QWidget *>(w->consoleIP()),
          static_cast<QWidget *>(w->consoleShowName()),
          static_cast<QWidget *>(w->btnConsoleDisconnect())})
        QCOMPARE(c->parentWidget(), w->consoleState()->widget(1));
    for (QWidget *c :
         {static_cast<QWidget *>(w->ControlPointA()), static_cast<QWidget *>(w->viewOpts()),
          static_cast<QWidget *>(w->cPelkoLogo()), static_cast<QWidget *>(w->AutomationTrack())})
        QCOMPARE(c->parentWidget(), w->Rectangle1());
    for (QWidget *c :
         {static_cast<QWidget *>(w->editor()), static_cast<QWidget *>(w->mEditorMode()),
          static_cast<QWidget *>(w->lblMode()), static_cast<QWidget *>(w->contentRect())})
        QCOMPARE(c->parentWidget(), w->content());
}

void TestDocumentWindow::panelsKnowTheirWindowWeakly()
{
    winCurveEditor *w = app.openWindow();
    // A generic lambda so one check fits each EmbeddedControl<T>. A null from dynamic_cast means
    // the widget is not the embedded form. Every panel must report this window and index 0.
    const auto check = [w](auto *panel, const char *name) {
        QVERIFY2(panel, name);
        QCOMPARE(panel->objectName(), QLatin1String(name));
        QCOMPARE(panel->Window(), static_cast<QWidget *>(w));
        QCOMPARE(panel->_Index(), 0);
    };
    check(dynamic_cast<EmbeddedControl<ccControlPoint> *>(w->ControlPointB()), "ControlPointB");
    check(dynamic_cast<EmbeddedControl<ccControlPoint> *>(w->ControlPointC()), "ControlPointC");
    check(dynamic_cast<EmbeddedControl<ccControlPoint> *>(w->ControlPointD()), "ControlPointD");
    check(dynamic_cast<EmbeddedControl<ccControlPoint> *>(w->ControlPointA()), "ControlPointA");
    check(dynamic_cast<EmbeddedControl<ccViewOptions> *>(w->viewOpts()), "viewOpts");
    auto *track = dynamic_cast<EmbeddedControl<ccAutomationTrack> *>(w->AutomationTrack());
    QVERIFY(track);
    check(track, "AutomationTrack");
    // Still the panel's own construction: the fallback list is seeded.
    QCOMPARE(track->LamePoints.size(), 2);

    // A panel outlives a window it was given without keeping it, and takes the last one given.
    EmbeddedControl<ccControlPoint> loose;
    QCOMPARE(loose.Window(), nullptr);
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    loose._SetWindow(first.get());
    loose._SetWindow(second.get());
    // The first widget is still alive, yet the later call wins.
    QCOMPARE(loose.Window(), second.get());
    second.reset();
    // Once the widget it was given is destroyed, Window() reads null rather than a stale pointer.
    QCOMPARE(loose.Window(), nullptr);
    // A negative index is stored as given; the field and the accessor agree.
    loose._SetIndex(-7);
    QCOMPARE(loose.Index, -7);
    QCOMPARE(loose._Index(), -7);
}

void TestDocumentWindow::framesAndColours()
{
    winCurveEditor *w = app.openWindow();
    // The expected fill, border width and two bevel colours for one frame, compared with the
    // frame's own fields.
    struct Frame
    {
        FrameRect *r;
        quint32 fill;
        int border;
        quint32 topLeft, bottomRight;
    };
    for (const Frame &f : {Frame{w->contentRect(), 0xECECEC, 0, 0x535353, 0xECECEC},
                           Frame{w->Rectangle3(), 0x909090, 1, 0x909090, 0x505050},
                           Frame{w->Rectangle2(), 0xD6D6D6, 1, 0xC6C6C6, 0xD6D6D6},
                           Frame{w->Rectangle1(), 0xBBBBBB, 1, 0xAEAEAE, 0xBBBBBB}}) {
        QCOMPARE(f.r->FillColor, f.fill);
        QCOMPARE(f.r->BorderWidth, f.border);
        QCOMPARE(f.r->TopLeftColor, f.topLeft);
        QCOMPARE(f.r->BottomRightColor, f.bottomRight);
    }
    // What shows: the title strip's only visible edge is its #505050 bottom line.
    const QImage strip = w->Rectangle3()->grab().toImage();
    // Row 29 is the bottom row of the 30-high strip. The top row and the left column show the fill
    // grey because the strip's top-left colour is the same 0x909090 as its fill.
    QCOMPARE(rgbOf(strip.pixelColor(100, 29)), 0x505050u);
    QCOMPARE(rgbOf(strip.pixelColor(100, 0)), 0x909090u);
    QCOMPARE(rgbOf(strip.pixelColor(0, 10)), 0x909090u);
    // The title fields stand on the strip's grey with no frame.
    QVERIFY(!w->tfCurveName()->hasFrame());
    QVERIFY(!w->tfCurveNumber()->hasFrame());
    // The name field's base matches the strip's fill, while the user field keeps a white base.
    QCOMPARE(rgbOf(w->tfCurveName()->palette().color(QPalette::Base)), 0x909090u);
    QCOMPARE(rgbOf(w->consoleUser()->palette().color(QPalette::Base)), 0xFFFFFFu);
    QCOMPARE(w->consoleUser()->placeholderText(), QStringLiteral("Waiting"));
    // Two digits for typing; a longer number the console reports shows whole.
    w->consoleState()->setCurrentIndex(1);
    QTest::mouseClick(w->consoleUser(), Qt::LeftButton);
    // Typed "1a23": the letter is refused and the third digit finds no room, leaving "12".
    QTest::keyClicks(w->consoleUser(), QStringLiteral("1a23"));
    QCOMPARE(w->consoleUser()->text(), QStringLiteral("12"));
    // Text set by code isn't held to the two-digit typing limit, so a console user of 105 shows
    // whole.
    w->consoleUser()->setText(QStringLiteral("105"));
    QCOMPARE(w->consoleUser()->text(), QStringLiteral("105"));
    QCOMPARE(w->consoleShowName()->textFormat(), Qt::PlainText);
    // The window's own background is the same grey as the title strip.
    QCOMPARE(rgbOf(w->palette().color(QPalette::Window)), 0x909090u);
}

void TestDocumentWindow::newWindowState()
{
    winCurveEditor *w = app.openWindow();
    ctlCurveEditor *e = w->editor();
    ccViewOptions *v = w->viewOpts();

    // 700x540 is the size it opens at; neverSmallerThanItOpens treats it as the floor.
    QCOMPARE(w->content()->size(), QSize(700, 540));
    QCOMPARE(w->Title(), QStringLiteral("untitled"));
    // Nothing has been saved yet and LastSaveData is empty, so the window counts as changed.
    // titleWithPlaceholderInName shows it turns unchanged once LastSaveData matches the curve's
    // JSON text.
    QVERIFY(w->ContentsChanged());
    QVERIFY(w->File.isEmpty());
    QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
    QVERIFY(w->LastSaveData.isEmpty());
    QVERIFY(!w->Closing && !w->SkipInvalidate && !w->tfHasFocusName && !w->tfHasFocusNumber);

    // Mode, sidebar.
    QCOMPARE(w->mEditorMode()->currentText(), QStringLiteral("1 Control Point (Quadratic)"));
    // Four control-point kinds at indexes 0 to 3 and the automation kind at 4, as in
    // sidebarForEachKind_data.
    QCOMPARE(w->mEditorMode()->count(), 5);
    QVERIFY(w->ControlPointA()->isVisible());
    QVERIFY(!w->ControlPointB()->isVisible() && !w->ControlPointB()->isEnabled());
    QVERIFY(!w->ControlPointC()->isVisible() && !w->ControlPointD()->isVisible());
    QVERIFY(!w->AutomationTrack()->isVisible() && !w->AutomationTrack()->isEnabled());
    QCOMPARE(w->windowGeometry(w->ControlPointA()).top(), 30);
    // 30 + 70: the view options sit directly under panel A's 70-pixel height.
    QCOMPARE(w->windowGeometry(v).top(), 100);

    // Panels: ids, titles, colours, and every point of the curve, hidden panels too.
    const ccControlPoint *panels[] = {w->ControlPointA(), w->ControlPointB(), w->ControlPointC(),
                                      w->ControlPointD()};
    const quint32 colours[] = {0x660000, 0x005D18, 0x000077, 0x860086};
    for (int i = 0; i < 4; ++i) {
        // Ids run 0 to 3 with the array order, and 'A' + i names the panel, so i = 2 gives
        // "CONTROL POINT C".
        QCOMPARE(panels[i]->id, qint64(i));
        QCOMPARE(panels[i]->Title(), QStringLiteral("CONTROL POINT %1").arg(QChar('A' + i)));
        // The mask drops the top byte so only the RGB value is compared.
        QCOMPARE(panels[i]->TextColor() & 0xFFFFFFu, colours[i]);
        QCOMPARE(panels[i]->X(), e->curve->controlPoint[size_t(i)]->X);
        QCOMPARE(panels[i]->Y(), e->curve->controlPoint[size_t(i)]->Y);
    }
    QCOMPARE(w->ControlPointA()->lTitle()->text(), QStringLiteral("CONTROL POINT A"));

    // View options: every box but the 8-bit curve checked; Guide Curve and Acel/Decel disabled.
    QVERIFY(v->HDGrid() && v->FullResBezier() && v->EOSResolution() && v->BezierHandles()
            && v->HandlePaths() && v->AcelDecelOverlay() && v->GuideCurve());
    QVERIFY(!v->EightBitResolution());
    // Checked but disabled: a new editor has no guide curve, and guideCurveOption shows the box
    // enabling once one is set.
    QVERIFY(!v->cbGuideCurve()->isEnabled());
    QVERIFY(!v->cbAcelDecelOverlay()->isEnabled());
    QVERIFY(v->cbBezierHandles()->isEnabled() && v->cbHandlePaths()->isEnabled());
    // The editor's flags follow the boxes; the coarse grid has no box.
    QVERIFY(e->DrawHDGrid && e->DrawSDGrid && e->DrawBezier && e->DrawEOSCurve && e->DrawHandles
            && e->DrawHandlePaths && e->DrawAcelDecel && e->DrawGuideCurve);
    QVERIFY(!e->Draw8BCurve);

    // Fields, history, menus.
    QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("1"));
    QCOMPARE(w->tfCurveName()->text(), QStringLiteral("Untitled Curve"));
    QVERIFY(e->undo.empty() && e->redo.empty());
    // The menu states are read after refresh; with both stacks empty, Undo and Redo are disabled.
    app.bar->refresh();
    QVERIFY(!app.bar->item("EditUndo")->isEnabled());
    QVERIFY(!app.bar->item("EditRedo")->isEnabled());
    QCOMPARE(app.bar->item("EditUndo")->text(), QStringLiteral("Undo"));
    // On opening, the focus is in the editor.
    QCOMPARE(QApplication::focusWidget(), e);

    // Console strip: not connected.
    QCOMPARE(w->consoleState()->currentIndex(), 0);
    QVERIFY(w->btnConsoleConnect()->isVisible());
    QVERIFY(!w->btnConsoleSave()->isVisible());

    // The automation panel opened once and gave the (Bezier) curve its first profile.
    QCOMPARE(e->curve->autoAcel, 6.0);
    QCOMPARE(e->curve->autoVelocity, 24.0);
    QCOMPARE(e->curve->autoDecel, 6.0);
    QCOMPARE(e->curve->autoDistance, 480.0);
    QCOMPARE(e->curve->timeDecel, 1.0);
    // The curve has been sampled into more than its two end points. The kind stays at one control
    // point, so the automation profile was set without switching kinds.
    QVERIFY(e->curve->pointArray.size() > 2);
    QCOMPARE(e->curve->ControlPoints, qint64(1));
    // The velocity unit is built from the distance and time units joined by "P"; curveIntoControls
    // shows "cm" and "m" giving "cmPm".
    QCOMPARE(w->AutomationTrack()->unitsVelocity()->text(), QStringLiteral("iPs"));
}

void TestDocumentWindow::tabGoesFromLabelToNumber()
{
    winCurveEditor *w = app.openWindow();
    // A click gives the name field focus; Tab must move on without typing into either field.
    QTest::mouseClick(w->tfCurveName(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->tfCurveName());
    QTest::keyClick(w->tfCurveName(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->tfCurveNumber());
    QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("1")); // Tab typed nothing
    // From the editor, Tab goes to the mode pop-up.
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->mEditorMode());
}

void TestDocumentWindow::consoleStripOnOpening_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("showName");
    QTest::addColumn<qint64>("user");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownIP");
    QTest::addColumn<QString>("shownUser");

    // Name and user are set here, yet the strip shows its defaults and page 0. Without a
    // connection the console fields are not filled, and the IP label keeps its design text
    // although remoteAddress is set.
    QTest::newRow("not connected") << false << "Show" << qint64(3) << 0 << "Waiting for Console..."
                                   << "IP ADDRESS"
                                   << "";
    // Nothing reported yet looks as before the first report: the waiting text, no user.
    QTest::newRow("connected, nothing reported")
        << true << "" << qint64(0) << 1 << "Waiting for Console..."
        << "10.0.0.9"
        << "";
    // A three-digit user shows whole, as the field allows when the text is set by code.
    QTest::newRow("connected, a user of three digits")
        << true << "Show" << qint64(105) << 1 << "Show"
        << "10.0.0.9"
        << "105";
    // Text from the console is plain text: markup shows as written.
    QTest::newRow("connected after reports")
        << true << "<b>Main</b> & Co" << qint64(12) << 1 << "<b>Main</b> & Co"
        << "10.0.0.9"
        << "12";
    // One line in the strip, whatever breaks the console's text holds.
    QTest::newRow("connected, a show name of several lines")
        << true << "Spring\nGala\r\nAct\r2\u2028end" << qint64(4) << 1 << "Spring Gala Act 2 end"
        << "10.0.0.9"
        << "4";
}

void TestDocumentWindow::consoleStripOnOpening()
{
    QFETCH(bool, connected);
    QFETCH(QString, showName);
    QFETCH(qint64, user);
    // Set on the app before the window opens, because the strip reads this state when the window
    // is built.
    app.connected = connected;
    app.remoteAddress = QStringLiteral("10.0.0.9");
    app.eosShowName = showName;
    app.eosUser = user;

    winCurveEditor *w = app.openWindow();
    // QTEST compares with the row's value in the named column.
    QTEST(w->consoleState()->currentIndex(), "page");
    QTEST(w->consoleShowName()->text(), "shownName");
    QTEST(w->consoleIP()->text(), "shownIP");
    QTEST(w->consoleUser()->text(), "shownUser");
    QCOMPARE(w->consoleShowName()->textFormat(), Qt::PlainText);
    // The Save button lives on page 1 and Label2 on page 0, so only the one on the current page is
    // visible.
    QCOMPARE(w->btnConsoleSave()->isVisible(), connected);
    QCOMPARE(w->Label2()->isVisible(), !connected);
}

// ---------------------------------------------------------------------------------------------
// Sidebar and geometry

void TestDocumentWindow::sidebarForEachKind_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("tops"); // automation, A, B, C, D; -1 hidden
    QTest::addColumn<int>("viewTop");

    // Automation kind: the 250-high track at 30 puts the view options at 30 + 250 = 280.
    QTest::newRow("Automation Acel/Decel") << 4 << QList<int>{30, -1, -1, -1, -1} << 280;
    // With n points the panels stack 70 apart from 30 and the view options land at 30 + 70n; n = 3
    // gives 240.
    QTest::newRow("1 Control Point") << 0 << QList<int>{-1, 30, -1, -1, -1} << 100;
    QTest::newRow("2 Control Points") << 1 << QList<int>{-1, 30, 100, -1, -1} << 170;
    QTest::newRow("3 Control Points") << 2 << QList<int>{-1, 30, 100, 170, -1} << 240;
    QTest::newRow("4 Control Points") << 3 << QList<int>{-1, 30, 100, 170, 240} << 310;
}

void TestDocumentWindow::sidebarForEachKind()
{
    QFETCH(int, index);
    QFETCH(QList<int>, tops);
    QFETCH(int, viewTop);

    winCurveEditor *w = app.openWindow();
    // Chosen from the keyboard as a user would: the pop-up takes the focus, arrows move.
    w->mEditorMode()->setFocus();
    // A new window opens at index 0, so pressing Down index times reaches the row's kind through
    // key events, as a user would.
    for (int i = 0; i < index; ++i)
        QTest::keyClick(w->mEditorMode(), Qt::Key_Down);
    QCOMPARE(w->mEditorMode()->currentIndex(), index);

    QWidget *panels[] = {w->AutomationTrack(), w->ControlPointA(), w->ControlPointB(),
                         w->ControlPointC(), w->ControlPointD()};
    for (int i = 0; i < 5; ++i) {
        const bool shown = tops[i] >= 0;
        QCOMPARE(panels[i]->isVisible(), shown);
        // Hidden panels are disabled too, so both flags must equal shown.
        QCOMPARE(panels[i]->isEnabled(), shown);
        if (shown)
            QCOMPARE(w->windowGeometry(panels[i]).top(), tops[i]);
    }
    QCOMPARE(w->windowGeometry(w->viewOpts()).top(), viewTop);
    QVERIFY(w->viewOpts()->isVisible() && w->viewOpts()->isEnabled());
    // The logo's place does not depend on the kind.
    QCOMPARE(w->windowGeometry(w->cPelkoLogo()), QRect(560, 500, 130, 35));
}

void TestDocumentWindow::hiddenPanelsKeepTheirPlace()
{
    winCurveEditor *w = app.openWindow();
    // Showing four points moves B, C and D to 100, 170 and 240; switching back to one point hides
    // them without moving them back to their design places.
    w->mEditorMode()->setCurrentIndex(3);
    w->mEditorMode()->setCurrentIndex(0);
    QCOMPARE(w->windowGeometry(w->ControlPointB()).top(), 100);
    QCOMPARE(w->windowGeometry(w->ControlPointC()).top(), 170);
    QCOMPARE(w->windowGeometry(w->ControlPointD()).top(), 240);
    QVERIFY(!w->ControlPointD()->isVisible());
    w->mEditorMode()->setCurrentIndex(3);
    // D shows again at the place it was hidden at.
    QCOMPARE(w->windowGeometry(w->ControlPointD()).top(), 240);
    QVERIFY(w->ControlPointD()->isVisible());
}

void TestDocumentWindow::lockedEdgesAt900x700_data()
{
    QTest::addColumn<QRect>("geometry");
    // Wider by 200, taller by 160.
    QTest::newRow("contentRect") << QRect(0, 30, 750, 630);
    QTest::newRow("Rectangle3") << QRect(-1, 0, 902, 30);
    QTest::newRow("tfCurveNumber") << QRect(837, 3, 59, 25);
    QTest::newRow("tfCurveName") << QRect(61, 3, 776, 25);
    QTest::newRow("Rectangle2") << QRect(-1, 661, 752, 40);
    QTest::newRow("consoleState") << QRect(-1, 661, 752, 40);
    QTest::newRow("btnConsoleConnect") << QRect(612, 671, 128, 20);
    QTest::newRow("Label2") << QRect(19, 671, 581, 20);
    QTest::newRow("consoleLbl") << QRect(512, 670, 49, 20);
    QTest::newRow("btnConsoleSave") << QRect(631, 671, 109, 20);
    QTest::newRow("consoleUser") << QRect(566, 670, 53, 22);
    QTest::newRow("consoleIP") << QRect(125, 677, 377, 20);
    QTest::newRow("consoleShowName") << QRect(125, 662, 377, 20);
    QTest::newRow("btnConsoleDisconnect") << QRect(12, 671, 101, 20);
    QTest::newRow("editor") << QRect(0, 61, 750, 600);
    QTest::newRow("Rectangle1") << QRect(750, 30, 151, 672);
    QTest::newRow("ControlPointA") << QRect(750, 30, 150, 70);
    QTest::newRow("ControlPointB") << QRect(750, 101, 150, 70);
    QTest::newRow("viewOpts") << QRect(750, 100, 150, 180);
    QTest::newRow("cPelkoLogo") << QRect(760, 660, 130, 35);
    QTest::newRow("AutomationTrack") << QRect(750, 31, 150, 250);
    QTest::newRow("mEditorMode") << QRect(83, 35, 662, 20);
    QTest::newRow("lblMode") << QRect(9, 35, 73, 20);
}

void TestDocumentWindow::lockedEdgesAt900x700()
{
    QFETCH(QRect, geometry);
    winCurveEditor *w = app.openWindow();
    // The difference between window and content is the window's frame, so adding it makes the
    // content exactly 900x700.
    const QSize frame = w->size() - w->content()->size();
    w->resize(QSize(900, 700) + frame);
    // QTRY_COMPARE waits, because the window system may apply the resize later.
    QTRY_COMPARE(w->content()->size(), QSize(900, 700));
    QWidget *c = accessors(w).value(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(w->windowGeometry(c), geometry);
    // The connected page was hidden while the window grew; its controls moved all the same and
    // stay put once it shows.
    w->consoleState()->setCurrentIndex(1);
    // Lets the page switch and its events run before the place is read again.
    QCoreApplication::processEvents();
    QCOMPARE(w->windowGeometry(c), geometry);
}

void TestDocumentWindow::neverSmallerThanItOpens()
{
    winCurveEditor *w = app.openWindow();
    const QSize frame = w->size() - w->content()->size();
    // 600x400 is smaller than the opening size; the content stays at 700x540, so a plain compare
    // after the event loop has run is enough.
    w->resize(QSize(600, 400) + frame);
    QCoreApplication::processEvents();
    QCOMPARE(w->content()->size(), QSize(700, 540));
    QCOMPARE(w->windowGeometry(w->editor()), QRect(0, 61, 550, 440));
    // Growing and shrinking back restores every place exactly.
    w->resize(QSize(1013, 777) + frame);
    QTRY_COMPARE(w->content()->size(), QSize(1013, 777));
    w->resize(QSize(700, 540) + frame);
    QTRY_COMPARE(w->content()->size(), QSize(700, 540));
    QCOMPARE(w->windowGeometry(w->tfCurveNumber()), QRect(637, 3, 59, 25));
    QCOMPARE(w->windowGeometry(w->consoleUser()), QRect(366, 510, 53, 22));
    QCOMPARE(w->windowGeometry(w->cPelkoLogo()), QRect(560, 500, 130, 35));
}

// ---------------------------------------------------------------------------------------------
// Curve into the controls

void TestDocumentWindow::curveIntoControls_data()
{
    // kind is the curve's ControlPoints value and index the mode pop-up entry: kinds 1 to 4 map to
    // 0 to 3, and kind 0, automation, to 4.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::newRow("quadratic") << 1 << 0;
    QTest::newRow("cubic") << 2 << 1;
    QTest::newRow("quartic") << 3 << 2;
    QTest::newRow("quintic") << 4 << 3;
    QTest::newRow("automation") << 0 << 4;
}

void TestDocumentWindow::curveIntoControls()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    winCurveEditor *w = app.openWindow();
    ctlCurveEditor *e = w->editor();
    // History the transfer must leave alone.
    e->SaveUndoState(QStringLiteral("Earlier"), true);
    e->redo.emplace_back(std::make_shared<Json::Object>(e->curve->AsJSON()),
                         QStringLiteral("Later"));

    // What a loader does: the curve, then the saved text and file, then the transfer.
    cCurve &c = *e->curve;
    const double xs[] = {0.11, 0.22, 0.33, 0.44};
    const double ys[] = {0.91, 0.82, 0.73, 0.64};
    for (int i = 0; i < 4; ++i)
        c.controlPoint[size_t(i)] = std::make_shared<Point>(xs[i], ys[i], i);
    c.ControlPoints = kind;
    c.autoAcel = 2;
    c.autoVelocity = 10;
    c.autoDecel = 3;
    c.autoDistance = 100;
    c.unitsDistance = QStringLiteral("cm");
    c.unitsTime = QStringLiteral("m");
    c.id = 42;
    // Spaces at both ends stay in the name field untrimmed.
    c.label = QStringLiteral("  Fade Up  ");
    w->File = dir.filePath(QStringLiteral("loaded.curv"));
    w->FileFormat = QStringLiteral("json");
    // LastSaveData holds the curve's JSON text, so after the transfer the window must count as
    // unchanged.
    w->LastSaveData = *Json::text(c.AsJSON());
    const QString before = w->LastSaveData;

    w->UpdateUIFromCurve();

    QCOMPARE(w->mEditorMode()->currentIndex(), index);
    QCOMPARE(e->undo.size(), size_t(1));
    QCOMPARE(e->redo.size(), size_t(1));
    // The curve's JSON text is the same as before, so filling the controls did not write back into
    // the curve.
    QCOMPARE(*Json::text(c.AsJSON()), before);
    QCOMPARE(w->tfCurveName()->text(), QStringLiteral("  Fade Up  "));
    QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("42"));
    // The title is the file name without its folder.
    QCOMPARE(w->Title(), QStringLiteral("loaded.curv"));
    QVERIFY(!w->ContentsChanged());
    QCOMPARE(w->AutomationTrack()->unitsDistance()->text(), QStringLiteral("cm"));
    QCOMPARE(w->AutomationTrack()->unitsTime()->text(), QStringLiteral("m"));
    QCOMPARE(w->AutomationTrack()->unitsVelocity()->text(), QStringLiteral("cmPm"));
    QCOMPARE(w->AutomationTrack()->unitsAcel()->text(), QStringLiteral("cmPmPm"));
    // Acceleration and deceleration units add a second "P" and time unit: "cmPmPm".
    QCOMPARE(w->AutomationTrack()->unitsDecel()->text(), QStringLiteral("cmPmPm"));

    const ccControlPoint *panels[] = {w->ControlPointA(), w->ControlPointB(), w->ControlPointC(),
                                      w->ControlPointD()};
    if (kind == 0) {
        QVERIFY(w->AutomationTrack()->isVisible());
        QCOMPARE(w->AutomationTrack()->tfAcel()->text(), QStringLiteral("2"));
        QCOMPARE(w->AutomationTrack()->tfVelocity()->text(), QStringLiteral("10"));
        QCOMPARE(w->AutomationTrack()->tfDecel()->text(), QStringLiteral("3"));
        QCOMPARE(w->AutomationTrack()->tfDistance()->text(), QStringLiteral("100"));
        // The transfer leaves timeDecel at its opening 1.0.
        QCOMPARE(c.timeDecel, 1.0);
        // The point panels still show what the window opened with.
        QCOMPARE(panels[0]->X(), 0.2);
        for (const ccControlPoint *p : panels)
            QVERIFY(!p->isVisible());
    } else {
        QVERIFY(!w->AutomationTrack()->isVisible());
        for (int i = 0; i < 4; ++i) {
            // Every panel shows its point, hidden ones too.
            QCOMPARE(panels[i]->X(), xs[i]);
            QCOMPARE(panels[i]->Y(), ys[i]);
            // Only the first kind panels are shown; cubic, kind 2, shows A and B.
            QCOMPARE(panels[i]->isVisible(), i < kind);
            // Every panel ends the transfer with DoNotDelegate off.
            QVERIFY(!panels[i]->DoNotDelegate);
        }
    }
}

void TestDocumentWindow::curveIntoControlsOutOfRangeKind()
{
    winCurveEditor *w = app.openWindow();
    // This switch to three points records the one undo entry checked at the end.
    w->mEditorMode()->setCurrentIndex(2);
    cCurve &c = *w->editor()->curve;
    // 7 matches no pop-up entry: the index stays at 2 and point A is not copied, but the name is
    // still filled.
    c.ControlPoints = 7;
    c.label = QStringLiteral("Odd");
    c.controlPoint[0] = std::make_shared<Point>(0.9, 0.9, 0);
    w->UpdateUIFromCurve();
    QCOMPARE(w->mEditorMode()->currentIndex(), 2);
    QCOMPARE(w->ControlPointA()->X(), 0.2); // untouched
    QCOMPARE(w->tfCurveName()->text(), QStringLiteral("Odd"));
    QVERIFY(w->editor()->undo.size() == 1); // only the earlier switch to 3 points
}

void TestDocumentWindow::curveIntoControlsShowsWhatTheFileHolds()
{
    // A file can hold numbers the field could never be typed with.
    winCurveEditor *w = app.openWindow();
    // Each id is transferred in turn on the same window and shown exactly as QString::number
    // writes it.
    for (const qint64 id : {qint64(12345), qint64(-5)}) {
        w->editor()->curve->id = id;
        w->UpdateUIFromCurve();
        QCOMPARE(w->tfCurveNumber()->text(), QString::number(id));
    }
}

void TestDocumentWindow::guideCurveOption()
{
    winCurveEditor *w = app.openWindow();
    ccViewOptions *v = w->viewOpts();
    // Any guide curve present enables the box on the next transfer.
    w->editor()->guideCurve = std::make_shared<cCurve>();
    w->UpdateUIFromCurve();
    QVERIFY(v->cbGuideCurve()->isEnabled());
    // Clicked at (8, 10) in the box's own coordinates; unchecking it turns off the editor's flag
    // as well.
    QTest::mouseClick(v->cbGuideCurve(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!v->GuideCurve());
    QVERIFY(!w->editor()->DrawGuideCurve);
    // An undo or redo keeps a guide the user hid hidden.
    w->UpdateUIFromCurve();
    QVERIFY(!v->GuideCurve());
    // Without a guide the box ends disabled and checked.
    w->editor()->guideCurve.reset();
    // With no guide, the box returns to the new-window state: disabled, checked, and the editor
    // flag on.
    w->UpdateUIFromCurve();
    QVERIFY(!v->cbGuideCurve()->isEnabled());
    QVERIFY(v->GuideCurve());
    QVERIFY(w->editor()->DrawGuideCurve);
}

// ---------------------------------------------------------------------------------------------
// Title, logo, menus, window list

void TestDocumentWindow::titleWithPlaceholderInName()
{
    winCurveEditor *w = app.openWindow();
    // In a Qt window title, "[*]" is the placeholder replaced by the modified mark or removed, so
    // this name checks that the file name is shown literally.
    w->File = dir.filePath(QStringLiteral("a[*]b.curv"));
    w->LastSaveData = *Json::text(w->editor()->curve->AsJSON());
    w->UpdateContentIndicator();
    QVERIFY(!w->ContentsChanged());
    QCOMPARE(w->Title(), QStringLiteral("a[*]b.curv"));
    // What the window system shows: the name as it is, not a modified mark in its middle.
    QCOMPARE(w->windowHandle()->title(), QStringLiteral("a[*]b.curv"));
    w->editor()->curve->label = QStringLiteral("changed");
    w->UpdateContentIndicator();
    QVERIFY(w->ContentsChanged());
    // Only the start is pinned; whatever mark of change follows the name is not checked.
    QVERIFY(w->windowHandle()->title().startsWith(QStringLiteral("a[*]b.curv")));
}

void TestDocumentWindow::logoIsSharedAndOurs()
{
    winCurveEditor *a = app.openWindow();
    winCurveEditor *b = app.openWindow();
    const QImage logo = a->cPelkoLogo()->backdrop();
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.size(), QSize(260, 70)); // twice the canvas, for high-density screens
    // An equal cacheKey means both windows and the static accessor share one image rather than
    // holding copies.
    QCOMPARE(b->cPelkoLogo()->backdrop().cacheKey(), logo.cacheKey());
    QCOMPARE(winCurveEditor::PelkoLogo().cacheKey(), logo.cacheKey());
    // It shows: the canvas is not empty where the wordmark stands.
    const QImage shot = a->cPelkoLogo()->grab().toImage();
    bool dark = false;
    // Stops at the first pixel whose grey is below 100 on the 0 to 255 scale.
    for (int x = 0; x < shot.width() && !dark; ++x) {
        for (int y = 0; y < shot.height() && !dark; ++y)
            dark = qGray(shot.pixel(x, y)) < 100;
    }
    QVERIFY(dark);
}

void TestDocumentWindow::eachWindowHasItsOwnMenuBar()
{
    winCurveEditor *a = app.openWindow();
    winCurveEditor *b = app.openWindow();
    // Each window has its own bar, but its entries are the app's menus: one action per menu, the
    // first being the first menu's action.
    QVERIFY(a->menuBar() != b->menuBar());
    QCOMPARE(a->menuBar()->actions().size(), app.bar->menus().size());
    QCOMPARE(a->menuBar()->actions().first(), app.bar->menus().first()->menuAction());
    // Save and Save As are registered for the window itself.
    MenuHandlerTarget &t = app.bar->handlersOf(a);
    QVERIFY(t.hasMenuHandler(QStringLiteral("FileSave")));
    QVERIFY(t.hasMenuHandler(QStringLiteral("FileSaveAs")));
    // Undo and Redo belong to the editor, not to the window.
    QVERIFY(!t.hasMenuHandler(QStringLiteral("EditUndo")));
    QVERIFY(app.bar->handlersOf(a->editor()).hasMenuHandler(QStringLiteral("EditUndo")));
    QVERIFY(app.bar->handlersOf(a->editor()).hasMenuHandler(QStringLiteral("EditRedo")));
    // The window's other menu commands: tst_documentmenus.
}

void TestDocumentWindow::windowsJoinTheListInOrder()
{
    winCurveEditor *a = app.openWindow();
    winCurveEditor *b = app.openWindow();
    winCurveEditor *c = app.openWindow();
    // The list holds guarded pointers; data() yields each raw window to compare with the order of
    // opening.
    QCOMPARE(app.windows.size(), 3);
    QCOMPARE(app.windows[0].data(), a);
    QCOMPARE(app.windows[1].data(), b);
    QCOMPARE(app.windows[2].data(), c);
    // Giving one a file leaves the others without.
    a->File = dir.filePath(QStringLiteral("a.curv"));
    // File belongs to each window alone.
    QVERIFY(b->File.isEmpty());
}

// QTEST_MAIN builds the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
