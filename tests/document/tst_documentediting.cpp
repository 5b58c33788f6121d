// What the user does inside a document window, driven with keys and the mouse on a shown window:
// every recorded edit with its undo label, undo and redo through the Edit menu's shortcuts, the
// curve-kind switch, the number and label fields, typed points, the view options and the
// automation panel.

#include "DocumentTestApp.h"

#include "automation/ccAutomationTrack.h"
#include "document/DocumentControls.h"
#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "model/JsonWriter.h"
#include "model/Numbers.h"
#include "model/cCurve.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <functional>

namespace {

using Action = std::function<void(winCurveEditor *)>;
using Probe = std::function<QString(const winCurveEditor *)>;

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // The counter makes itself the widget's event filter, so it counts only from here on: paints
    // already queued are counted too when they arrive, which is why some tests flush pending
    // events before creating it. Qt drops the filter by itself once the counter is destroyed.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    // Only counts: returning false lets every event, paints included, go on to the widget, so the
    // counting never changes what is drawn.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Where a control point of the curve stands on the editor canvas (backing scale 1).
QPoint onCanvas(const ctlCurveEditor *e, const Point &p)
{
    // One unit of the curve spans 100 grid steps, and the canvas's Y grows downward while the
    // curve's grows upward, hence 1 - p.Y. For example, with edgeBufferLeft 10, edgeBufferTop 10
    // and grid steps of 4, the point (0.2, 0.5) lands at (10 + 400 * 0.2, 10 + 400 * 0.5) = (90,
    // 210); int() truncates any fraction.
    return QPoint(int(e->edgeBufferLeft + 100 * e->gridSzX * p.X),
                  int(e->edgeBufferTop + 100 * e->gridSzY * (1 - p.Y)));
}

// Replaces a field's text by typing, as a user who selected it all; keys after "<end>" are typed
// at the end of the text instead ("\b" is Backspace).
void typeInto(QLineEdit *field, const QString &keys)
{
    // The click gives the field the focus first, so the keys below reach it as the user's typing
    // would.
    QTest::mouseClick(field, Qt::LeftButton);
    // With "<end>", End moves the cursor past the last character and mid(5) drops the five
    // characters of the marker itself, so "<end>\b" presses Backspace at the end and keeps the
    // rest of the text.
    if (keys.startsWith(QStringLiteral("<end>"))) {
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, keys.mid(5));
        return;
    }
    // Ctrl+A selects the whole text so that whatever is typed next replaces it. For "<clear>", a
    // single Backspace deletes that selection and leaves the field empty, one keystroke and so at
    // most one recorded step.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (keys == QStringLiteral("<clear>"))
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, keys);
}

// A click on the empty part of the sidebar, between the lowest place of the view options and the
// logo.
void clickSidebar(winCurveEditor *w)
{
    // The point is given in Rectangle1's own coordinates. A click there takes the focus away from
    // whatever field had it, which is what commits the number and label fields in these tests
    // (numberField checks that the focus ends on Rectangle1).
    QTest::mouseClick(w->Rectangle1(), Qt::LeftButton, {}, QPoint(75, 465));
}

// Undo and Redo as the user presses them: through the window, to wherever its focus is.
void undoKey(winCurveEditor *w)
{
    // Sent to the QWindow rather than to a widget, the key press goes wherever the window's focus
    // is, so whichever of the field's undo or the document's undo the focused widget and the menu
    // shortcut pick is what is tested.
    QTest::keyClick(w->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
}

// Ctrl+Y, delivered the same way as undoKey's Ctrl+Z.
void redoKey(winCurveEditor *w)
{
    QTest::keyClick(w->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
}

// What the Edit menu shows for one item when the user opens it over the window: the caption
// (as shown, a doubled "&" read as one) and whether it can be chosen.
QPair<QString, bool> editMenuShows(MainMenuBar *bar, winCurveEditor *w, const char *item)
{
    // The menu is opened as a pop-up over the window, at (20, 20) in its coordinates, so the
    // caption and enabled state are read while the menu is on screen, as the user would see them.
    QMenu *edit = bar->menu(QStringLiteral("EditMenu"));
    edit->popup(w->mapToGlobal(QPoint(20, 20)));
    // When the menu never shows, a caption no real item has is returned, so the caller's
    // comparison fails with a readable message instead of reading a stale state.
    if (!QTest::qWaitFor([edit] { return edit->isVisible(); }))
        return {QStringLiteral("<the Edit menu did not open>"), false};
    // text() returns a copy, so replacing "&&" here changes only the value compared, never the
    // action's own caption.
    QAction *a = bar->item(QLatin1String(item));
    const QPair<QString, bool> shown{a->text().replace(QLatin1String("&&"), QLatin1String("&")),
                                     a->isEnabled()};
    // Closed before returning, so each call leaves no menu open for the next key press or the next
    // call.
    edit->close();
    // The offscreen platform leaves a closed pop-up the active window; a desktop hands the
    // window back by itself.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window did not become active again after its menu closed");
    // Returns what was read while the menu was open, not anything read after the window got its
    // focus back.
    return shown;
}

// The mode pop-up's first four entries are the Bézier kinds with one to four points and the fifth
// is automation, stored as 0 points. Index 2 thus reads "3", index 4 reads "0", matching the kind
// probe of the curve itself.
QString kindShown(const winCurveEditor *w)
{
    const int i = w->mEditorMode()->currentIndex();
    return QString::number(i == 4 ? 0 : i + 1);
}

} // namespace

// Declared so that the std::function types can be test-data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Probe)

class TestDocumentEditing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test: preferences in the temporary folder and the menu bar.
    void initTestCase();
    // Runs after each test, passed or failed, so every test starts with no document window open.
    void cleanup();

    // Each row of this table runs edits() once.
    void edits_data();
    void edits();

    // Kind checks: what is recorded, what is kept, what is enabled and what is repainted.
    void sameKindRecordsNothing();
    void kindSwitchKeepsThePoints();
    void kindEnablesViewOptions_data();
    void kindEnablesViewOptions();
    void kindSwitchRepaintsWhateverTheGuard();

    // Number and label fields: commits only on leaving the field, refused keys, blanks, lengths.
    void numberField_data();
    void numberField();
    void labelField_data();
    void labelField();
    void commitEmptiesRedo();
    void menuAndInactiveWindowLeaveTheEditOpen();

    // Typed control points: values a double cannot hold, underflow, equal points and keystroke
    // steps.
    void typedPointNotFinite_data();
    void typedPointNotFinite();
    void typedPointTooSmallIsZero();
    void pointEqualToTheStoredOneStillRecords();

    void dragShowsInPanel();
    void typingMovesPoint();
    void undoThroughMenuRefreshesPanels();
    void undoRightAfterEscapingTheEditMenu_data();
    void undoRightAfterEscapingTheEditMenu();
    void undoWhereverTheFocusIs_data();
    void undoWhereverTheFocusIs();
    void typedTextUndoesItsOwnTyping_data();
    void typedTextUndoesItsOwnTyping();
    void editMenuShowsOnlyTheFrontWindow();
    void committedTypingIsNotTheFieldsToUndo();

    // View options change only the editor's drawing flags, never the document or its history.
    void viewOptionSetsItsFlag_data();
    void viewOptionSetsItsFlag();
    void viewOptionUnderTheGuardDoesNotRepaint();

    // Automation panel: recalculation on typing, a failed calculation and the unit captions.
    void automationEdits();
    void failedCalculationKeepsTypedValues();
    void unitLabels_data();
    void unitLabels();

private:
    // A shown window on a saved four-point curve (number 7, label "fade"): not modified, no
    // history.
    winCurveEditor *savedWindow(qint64 kind = 4);

    // Holds the private preference file and the path given to saved windows; declared before app
    // so it exists when initTestCase hands it over.
    QTemporaryDir dir;
    // Registers itself with AppCore on construction, so the windows opened by the tests find this
    // application object.
    DocumentTestApp app;
};

void TestDocumentEditing::initTestCase()
{
    // Without a valid temporary folder the preference store would have nowhere to live, so the
    // whole run stops here.
    QVERIFY(dir.isValid());
    app.setUp(dir);
    // Without this, closing the last document window in cleanup could quit the application
    // mid-run.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestDocumentEditing::cleanup()
{
    // closeAll deletes the windows outright, so no save prompt can block the run even after a
    // failed check left a window modified.
    app.closeAll();
}

winCurveEditor *TestDocumentEditing::savedWindow(qint64 kind)
{
    // openWindow has already painted the editor once, so the canvas grid sizes are known before
    // any drag.
    winCurveEditor *w = app.openWindow();
    cCurve &c = *w->editor()->curve;
    // The kind is the number of control points: 1 to 4 for Bézier curves, 0 for automation, 4 by
    // default.
    c.ControlPoints = kind;
    c.id = 7;
    c.label = QStringLiteral("fade");
    // The path is only recorded in the window; nothing here writes the file.
    w->File = dir.filePath(QStringLiteral("saved.curv"));
    w->FileFormat = QStringLiteral("json");
    // The saved text equals the curve's JSON, so the window takes the curve as just saved and
    // ContentsChanged reads false until something changes it.
    w->LastSaveData = *Json::text(c.AsJSON());
    // Pushes the curve into the fields and panels before the history is cleared, so any step the
    // refresh might record is dropped along with the rest.
    w->UpdateUIFromCurve();
    w->editor()->ClearUndoRedo();
    // Painted again with the final kind so that onCanvas maps to where the points are drawn now.
    w->editor()->repaint();
    return w;
}

// ---------------------------------------------------------------------------------------------
// One table over every recorded edit

void TestDocumentEditing::edits_data()
{
    // The edit to perform, its expected undo caption, a probe of the curve and a probe of the
    // controls (an empty controls result skips that check), and both probes' expected text before
    // and after.
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Probe>("curve");    // what the curve holds
    QTest::addColumn<Probe>("controls"); // what the window shows of it
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // The curve's kind as its number of control points, compared with what the mode pop-up shows
    // through kindShown.
    const Probe kind = [](const winCurveEditor *w) {
        return QString::number(w->editor()->curve->ControlPoints);
    };
    // Every control point of the curve as "X,Y", separated by blanks; the saved curve's four
    // points read as start below.
    const Probe point = [](const winCurveEditor *w) {
        QStringList out;
        for (const auto &p : w->editor()->curve->controlPoint)
            out << NumberToText(p->X) + QLatin1Char(',') + NumberToText(p->Y);
        return out.join(QLatin1Char(' '));
    };
    // What the four point panels show, read whatever the curve's kind is.
    const Probe panels = [](const winCurveEditor *w) {
        QStringList out;
        for (const ccControlPoint *p :
             {w->ControlPointA(), w->ControlPointB(), w->ControlPointC(), w->ControlPointD()})
            out << NumberToText(p->X()) + QLatin1Char(',') + NumberToText(p->Y());
        return out.join(QLatin1Char(' '));
    };
    const QString start = QStringLiteral("0.2,0.5 0.4,0.5 0.6,0.5 0.8,0.5");

    // Up moves the pop-up from index 3 (four points) to index 2, so the kind goes from 4 to 3.
    QTest::newRow("mode up a step") << Action([](winCurveEditor *w) {
        w->mEditorMode()->setFocus();
        QTest::keyClick(w->mEditorMode(), Qt::Key_Up);
    }) << "Change to Quartic Curve" << kind
                                    << Probe(kindShown) << "4"
                                    << "3";
    // Home jumps to index 0, the one-point kind.
    QTest::newRow("mode to the first entry") << Action([](winCurveEditor *w) {
        w->mEditorMode()->setFocus();
        QTest::keyClick(w->mEditorMode(), Qt::Key_Home);
    }) << "Change to Quadratic Curve" << kind << Probe(kindShown)
                                             << "4"
                                             << "1";
    // No key at all: the index change alone runs the window's handler and records the step.
    QTest::newRow("mode to cubic")
        << Action([](winCurveEditor *w) { w->mEditorMode()->setCurrentIndex(1); })
        << "Change to Cubic Curve" << kind << Probe(kindShown) << "4"
        << "2";
    // Down from index 3 reaches index 4, automation, stored as kind 0.
    QTest::newRow("mode to automation") << Action([](winCurveEditor *w) {
        w->mEditorMode()->setFocus();
        QTest::keyClick(w->mEditorMode(), Qt::Key_Down);
    }) << "Change to Acel/Decel Mode" << kind
                                        << Probe(kindShown) << "4"
                                        << "0";
    // A single keystroke over the selected text, so exactly one step is recorded.
    QTest::newRow("C.y typed") << Action([](winCurveEditor *w) {
        typeInto(w->ControlPointC()->tfY(), "1");
    }) << "Change Point C.y" << point
                               << panels << start << "0.2,0.5 0.4,0.5 0.6,1 0.8,0.5";
    QTest::newRow("D.x typed") << Action([](winCurveEditor *w) {
        typeInto(w->ControlPointD()->tfX(), "0");
    }) << "Change Point D.x" << point
                               << panels << start << "0.2,0.5 0.4,0.5 0.6,0.5 0,0.5";
    // The empty text is read as 0, so B.x goes from 0.4 to 0.
    QTest::newRow("B.x cleared reads 0")
        << Action([](winCurveEditor *w) { typeInto(w->ControlPointB()->tfX(), "<clear>"); })
        << "Change Point B.x" << point << panels << start << "0.2,0.5 0,0.5 0.6,0.5 0.8,0.5";
    // The panel handler is called directly with both coordinates changed and an id of -1; the
    // point still goes to A. The controls probe returns empty, so edits() skips comparing the
    // panels for this row.
    QTest::newRow("A, both coordinates") << Action([](winCurveEditor *w) {
        w->ControlPointA_PointChanged(w->ControlPointA(), Point(0.3, 0.6, -1));
    }) << "Change Point A" << point << Probe([](const winCurveEditor *w) {
        // The panel reported the point; the panel's own fields are not written back.
        Q_UNUSED(w);
        return QString();
    }) << start << "0.3,0.6 0.4,0.5 0.6,0.5 0.8,0.5";
    // One unit spans 100 grid steps, so moving 20 grid steps up raises the point by 0.2: B goes
    // from (0.4, 0.5) to (0.4, 0.7). The mouse Y shrinks because the canvas's Y grows downward.
    QTest::newRow("B dragged") << Action([](winCurveEditor *w) {
        ctlCurveEditor *e = w->editor();
        const QPoint from = onCanvas(e, *e->curve->controlPoint[1]);
        QTest::mousePress(e, Qt::LeftButton, {}, from);
        QTest::mouseMove(e, from + QPoint(0, -e->gridSzY * 20));
        QTest::mouseRelease(e, Qt::LeftButton, {}, from + QPoint(0, -e->gridSzY * 20));
    }) << "Move Point B" << point
                               << panels << start << "0.2,0.5 0.4,0.7 0.6,0.5 0.8,0.5";
    // Typing alone stores nothing; the click on the sidebar takes the focus from the field and
    // that commits the number.
    QTest::newRow("number typed") << Action([](winCurveEditor *w) {
        typeInto(w->tfCurveNumber(), "42");
        clickSidebar(w);
    }) << "Change Curve ID Number" << Probe([](const winCurveEditor *w) {
        return QString::number(w->editor()->curve->id);
    }) << Probe([](const winCurveEditor *w) { return w->tfCurveNumber()->text(); })
                                  << "7"
                                  << "42";
    // Tab leaves the field and commits. Only the letter case differs from the stored "fade", and
    // that alone is still recorded.
    QTest::newRow("label typed, letter case only")
        << Action([](winCurveEditor *w) {
               typeInto(w->tfCurveName(), "Fade");
               QTest::keyClick(w->tfCurveName(), Qt::Key_Tab);
           })
        << "Change Label"
        << Probe([](const winCurveEditor *w) { return w->editor()->curve->label; })
        << Probe([](const winCurveEditor *w) { return w->tfCurveName()->text(); }) << "fade"
        << "Fade";
}

void TestDocumentEditing::edits()
{
    QFETCH(Action, action);
    QFETCH(QString, label);
    QFETCH(Probe, curve);
    QFETCH(Probe, controls);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // Every row starts from the same saved four-point curve, so "before" is the same known state
    // each time.
    winCurveEditor *w = savedWindow();
    ctlCurveEditor *e = w->editor();
    // The saved window must start unmodified, or the checks of the mark below would prove nothing.
    QVERIFY(!w->ContentsChanged());
    QCOMPARE(curve(w), before);

    action(w);

    QCOMPARE(curve(w), after);
    // Exactly one step per row, whatever the edit, so each row's action must be a single change as
    // the user makes it.
    QCOMPARE(e->undo.size(), size_t(1));
    QCOMPARE(e->undo.back().description, label);
    QVERIFY(e->redo.empty());
    // The modified mark follows the edit without waiting for a repaint or a commit elsewhere.
    QVERIFY(w->ContentsChanged()); // at once, whatever the edit
    // The Edit menu offers the document's history with the focus where the edit left it.
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"),
             qMakePair(QStringLiteral("Undo ") + label, true));

    // Undo through the window's keys must restore the curve and, where the probe reads them, the
    // controls too.
    undoKey(w);
    QCOMPARE(curve(w), before);
    if (!controls(w).isEmpty())
        QCOMPARE(controls(w), before);
    QVERIFY(e->undo.empty());
    QCOMPARE(e->redo.size(), size_t(1));
    QCOMPARE(e->redo.back().description, label);
    // Back at the saved state, the mark clears even though a redo step remains.
    QVERIFY(!w->ContentsChanged());
    // The menu is not open here, so the bar is refreshed by hand before its Redo caption is read.
    app.bar->refresh();
    QCOMPARE(app.bar->item(QStringLiteral("EditRedo"))->text(), QStringLiteral("Redo ") + label);

    // Redo must restore the same state and move the step back, leaving the redo list empty.
    redoKey(w);
    QCOMPARE(curve(w), after);
    if (!controls(w).isEmpty())
        QCOMPARE(controls(w), after);
    QCOMPARE(e->undo.size(), size_t(1));
    QCOMPARE(e->undo.back().description, label);
    QVERIFY(e->redo.empty());
    QVERIFY(w->ContentsChanged());
}

// ---------------------------------------------------------------------------------------------
// Curve kind

void TestDocumentEditing::sameKindRecordsNothing()
{
    winCurveEditor *w = savedWindow();
    ctlCurveEditor *e = w->editor();
    // Index 2 is the three-point kind, a change from the saved four points, so one step is
    // recorded.
    w->mEditorMode()->setCurrentIndex(2);
    // Undo goes back to four points and leaves that one step in the redo list.
    undoKey(w);
    QCOMPARE(e->redo.size(), size_t(1));
    // The handler run again for the kind the curve has: nothing recorded, redo kept.
    w->mEditorMode_Change();
    QVERIFY(e->undo.empty());
    QCOMPARE(e->redo.size(), size_t(1));
    // Automation chosen twice records once.
    w->mEditorMode()->setCurrentIndex(4);
    w->mEditorMode_Change();
    QCOMPARE(e->undo.size(), size_t(1));
    QCOMPARE(e->undo.back().description, QStringLiteral("Change to Acel/Decel Mode"));
}

void TestDocumentEditing::kindSwitchKeepsThePoints()
{
    winCurveEditor *w = savedWindow();
    // Each typeInto replaces the selected text with one value, giving B, C and D distinct heights
    // that the switches below must keep.
    typeInto(w->ControlPointB()->tfY(), "0.1");
    typeInto(w->ControlPointC()->tfY(), "0.2");
    typeInto(w->ControlPointD()->tfY(), "0.3");
    cCurve &c = *w->editor()->curve;
    // Copies of the calculated points and the acceleration, to show that switching kinds
    // recalculates none of them.
    const QList<Point> before = c.pointArray;
    const double acel = c.autoAcel;

    w->mEditorMode()->setFocus();
    // Home jumps to the one-point kind, so B's panel is hidden while its point stays in the curve.
    QTest::keyClick(w->mEditorMode(), Qt::Key_Home); // 4 -> 1
    QVERIFY(!w->ControlPointB()->isVisible());
    // End jumps to the last entry, automation.
    QTest::keyClick(w->mEditorMode(), Qt::Key_End); // -> automation
    QCOMPARE(c.ControlPoints, qint64(0));
    QCOMPARE(c.pointArray, before); // nothing recalculated by the switch
    QCOMPARE(c.autoAcel, acel);
    // Up from automation goes back to index 3, four points, and the hidden points reappear with
    // their typed heights.
    QTest::keyClick(w->mEditorMode(), Qt::Key_Up); // -> 4
    QCOMPARE(c.ControlPoints, qint64(4));
    QCOMPARE(c.controlPoint[1]->Y, 0.1);
    QCOMPARE(c.controlPoint[2]->Y, 0.2);
    QCOMPARE(c.controlPoint[3]->Y, 0.3);
    QVERIFY(w->ControlPointD()->isVisible());
    QCOMPARE(w->ControlPointD()->tfY()->text(), QStringLiteral("0.3"));
}

void TestDocumentEditing::kindEnablesViewOptions_data()
{
    // The starting state of the handle check, then which of the three view options should be
    // enabled after the switch.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("handlesChecked");
    QTest::addColumn<bool>("handles");
    QTest::addColumn<bool>("paths");
    QTest::addColumn<bool>("overlay");

    // For every Bézier kind, handles are enabled, handle paths only while handles are checked, and
    // the overlay never.
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("bezier %d, handles on", i + 1) << i << true << true << true << false;
        QTest::addRow("bezier %d, handles off", i + 1) << i << false << true << false << false;
    }
    // Automation disables the handle options and enables the overlay, whether handles are checked
    // or not.
    QTest::newRow("automation, handles on") << 4 << true << false << false << true;
    QTest::newRow("automation, handles off") << 4 << false << false << false << true;
}

void TestDocumentEditing::kindEnablesViewOptions()
{
    QFETCH(int, index);
    QFETCH(bool, handlesChecked);
    // The window starts at a kind other than the target so that setting the index is a real
    // switch: index 0 is the one-point kind, so it starts at two points; every other index targets
    // a kind other than 1, so it starts at one.
    winCurveEditor *w = savedWindow(index == 0 ? 2 : 1);
    ccViewOptions *v = w->viewOpts();
    if (!handlesChecked)
        QTest::mouseClick(v->cbBezierHandles(), Qt::LeftButton, {}, QPoint(8, 10));
    QCOMPARE(v->BezierHandles(), handlesChecked);
    w->mEditorMode()->setCurrentIndex(index);
    QTEST(v->cbBezierHandles()->isEnabled(), "handles");
    QTEST(v->cbHandlePaths()->isEnabled(), "paths");
    QTEST(v->cbAcelDecelOverlay()->isEnabled(), "overlay");
    // savedWindow loads no guide curve, so that option stays disabled for every kind.
    QVERIFY(!v->cbGuideCurve()->isEnabled()); // no guide curve
    // Only the enabling changes: checks and the editor's flags stay.
    QCOMPARE(v->BezierHandles(), handlesChecked);
    QCOMPARE(w->editor()->DrawHandles, handlesChecked);
    // The overlay stays checked and drawn in every row; only its enabled state depends on the
    // kind.
    QVERIFY(v->AcelDecelOverlay() && w->editor()->DrawAcelDecel);
}

void TestDocumentEditing::kindSwitchRepaintsWhateverTheGuard()
{
    winCurveEditor *w = savedWindow();
    // Counting starts before the switch, so any paint it causes is counted.
    PaintCounter count(w->editor());
    // SkipInvalidate is set around the switch; the kind change must repaint the editor anyway.
    w->SkipInvalidate = true;
    w->mEditorMode()->setCurrentIndex(0);
    w->SkipInvalidate = false;
    // QTRY_VERIFY keeps processing events until the check passes or times out, since a repaint may
    // arrive later.
    QTRY_VERIFY(count.paints > 0);
}

// ---------------------------------------------------------------------------------------------
// Number and label

void TestDocumentEditing::numberField_data()
{
    // The number the curve starts with, the keys typed, then the stored number, whether a step was
    // recorded, and the field's text after leaving it.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("keys"); // empty: the focus only passes through
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("shown");

    // A click into the field and out again commits nothing when the text was not changed.
    QTest::newRow("focus passing records nothing") << qint64(7) << "" << qint64(7) << false << "7";
    QTest::newRow("cleared: number 0, field stays empty")
        << qint64(5) << "<clear>" << qint64(0) << true << "";
    // "007" reads as 7, equal to the stored number: nothing recorded, and the field keeps the text
    // as typed.
    QTest::newRow("007 on 7 records nothing and stays typed")
        << qint64(7) << "007" << qint64(7) << false << "007";
    QTest::newRow("42 on 7") << qint64(7) << "42" << qint64(42) << true << "42";
    // Keys beyond the fourth digit are refused, so "123456" leaves 1234.
    QTest::newRow("the field takes four digits")
        << qint64(7) << "123456" << qint64(1234) << true << "1234";
    // The x is refused while the digits around it are taken, giving 42.
    QTest::newRow("letters are refused") << qint64(7) << "4x2" << qint64(42) << true << "42";
    // Numbers a file can hold that the field could never be typed with are shown whole and kept
    // while the user does not edit them.
    QTest::newRow("five digits from a file kept when the focus passes")
        << qint64(12345) << "" << qint64(12345) << false << "12345";
    QTest::newRow("a negative number from a file kept when the focus passes")
        << qint64(-5) << "" << qint64(-5) << false << "-5";
    QTest::newRow("six digits from a file kept when the focus passes")
        << qint64(123456) << "" << qint64(123456) << false << "123456";
    // A key that would leave another text the field could not be typed with is refused: the
    // number stays as the curve holds it.
    QTest::newRow("a lone minus is no number")
        << qint64(-3) << "<end>\b" << qint64(-3) << false << "-3";
    // Backspace on "-35" is refused as well, so the number stays -35 and nothing is recorded.
    QTest::newRow("a digit of a negative number from a file is kept")
        << qint64(-35) << "<end>\b" << qint64(-35) << false << "-35";
}

void TestDocumentEditing::numberField()
{
    QFETCH(qint64, start);
    QFETCH(QString, keys);
    QFETCH(bool, recorded);

    winCurveEditor *w = savedWindow();
    // The starting number is saved with the curve so it counts as unmodified, and then shown in
    // the field.
    w->editor()->curve->id = start;
    w->LastSaveData = *Json::text(w->editor()->curve->AsJSON());
    w->UpdateUIFromCurve();
    QLineEdit *f = w->tfCurveNumber();
    // Shown from its first digit: scrolled to its end, 123456 would read as 23456.
    QCOMPARE(f->cursorPosition(), 0);
    if (keys.isEmpty())
        QTest::mouseClick(f, Qt::LeftButton);
    else
        typeInto(f, keys);
    // Being in the field is tracked by the window itself; the commit below depends on that flag.
    QVERIFY(w->tfHasFocusNumber);
    QVERIFY(w->editor()->undo.empty()); // nothing while typing
    // The sidebar click ends the edit: the flag clears and the focus moves to Rectangle1.
    clickSidebar(w);
    QVERIFY(!w->tfHasFocusNumber);
    QCOMPARE(QApplication::focusWidget(), w->Rectangle1());

    QTEST(w->editor()->curve->id, "id");
    QCOMPARE(w->editor()->undo.size(), size_t(recorded ? 1 : 0));
    if (recorded)
        QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Curve ID Number"));
    QTEST(f->text(), "shown");
    // The mark is set exactly when a step was recorded, since every recorded change here differs
    // from the saved text.
    QCOMPARE(w->ContentsChanged(), recorded);
}

void TestDocumentEditing::labelField_data()
{
    // The label the curve starts with, the keys typed, whether Tab or a sidebar click commits, the
    // stored label after, and whether a step was recorded.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys"); // empty: the focus only passes through
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("focus passing records nothing") << "fade"
                                                   << "" << false << "fade" << false;
    // The label's text is compared exactly: blanks around an unchanged label are no change, a
    // change of letter case is one.
    QTest::newRow("blanks around the same label record nothing")
        << "fade"
        << "  fade  " << false << "fade" << false;
    QTest::newRow("letter case alone is a change") << "fade"
                                                   << "Fade" << true << "Fade" << true;
    // The trailing blanks are dropped: "Up  " is stored as "Up" and recorded.
    QTest::newRow("stored without its blanks") << "fade"
                                               << "Up  " << false << "Up" << true;
    QTest::newRow("may become empty") << "fade"
                                      << "<clear>" << true << "" << true;
    // Blanks already in the stored label survive when the field is only entered and left, since
    // nothing is trimmed without typing.
    QTest::newRow("blanks from a file kept when the focus passes")
        << "  x  "
        << "" << false << "  x  " << false;
    // No length limit: a long label is shown whole and an edit of it keeps all of it.
    const QString longLabel = QString(40000, QLatin1Char('x'));
    // QLineEdit's default limit is 32767 characters, so this row passes only if the field shows
    // all 40000 and keeps them when one more is added.
    QTest::newRow("a label longer than 32767 characters, added to")
        << longLabel << "<end>!" << false << longLabel + QLatin1Char('!') << true;
}

void TestDocumentEditing::labelField()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(bool, byTab);
    QFETCH(QString, label);
    QFETCH(bool, recorded);

    winCurveEditor *w = savedWindow();
    // The starting label is saved with the curve, so the window counts as unmodified before
    // typing.
    w->editor()->curve->label = start;
    w->LastSaveData = *Json::text(w->editor()->curve->AsJSON());
    w->UpdateUIFromCurve();
    QLineEdit *f = w->tfCurveName();
    QCOMPARE(f->text(), start);
    QCOMPARE(f->cursorPosition(), 0);
    if (keys.isEmpty())
        QTest::mouseClick(f, Qt::LeftButton);
    else
        typeInto(f, keys);
    QVERIFY(w->tfHasFocusName);
    // Until the field is left, the curve keeps the old label whatever has been typed.
    QCOMPARE(w->editor()->curve->label, start); // typing alone changes nothing
    if (byTab)
        QTest::keyClick(f, Qt::Key_Tab);
    else
        clickSidebar(w);
    QVERIFY(!w->tfHasFocusName);

    QCOMPARE(w->editor()->curve->label, label);
    // After the commit the field shows the stored text, so trimmed blanks vanish from it too.
    QCOMPARE(f->text(), label); // the field shows what is stored
    QCOMPARE(w->editor()->undo.size(), size_t(recorded ? 1 : 0));
    if (recorded)
        QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Label"));
    QCOMPARE(w->ContentsChanged(), recorded);
}

void TestDocumentEditing::commitEmptiesRedo()
{
    winCurveEditor *w = savedWindow();
    // A first step is recorded and undone so that the redo list holds something to be emptied.
    typeInto(w->ControlPointA()->tfX(), "1");
    undoKey(w);
    QCOMPARE(w->editor()->redo.size(), size_t(1));
    // Committing a label is a new step, and recording it empties the redo list.
    typeInto(w->tfCurveName(), "other");
    clickSidebar(w);
    QVERIFY(w->editor()->redo.empty());
    // Undo takes back the label step, leaving a redo to be emptied again by a committed number.
    undoKey(w);
    typeInto(w->tfCurveNumber(), "9");
    clickSidebar(w);
    QVERIFY(w->editor()->redo.empty());
}

void TestDocumentEditing::menuAndInactiveWindowLeaveTheEditOpen()
{
    winCurveEditor *w = savedWindow();
    QLineEdit *f = w->tfCurveName();
    // Typed but not committed: the window still counts the field as being edited.
    typeInto(f, "Half typed");
    QVERIFY(w->tfHasFocusName);

    // A menu pops up over the field: the edit goes on.
    QMenu *edit = app.bar->menu(QStringLiteral("EditMenu"));
    // A pop-up menu takes the keyboard while it is open; that alone must not end the edit or
    // commit the label.
    edit->popup(w->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(edit->isVisible());
    QVERIFY(w->tfHasFocusName);
    QCOMPARE(w->editor()->curve->label, QStringLiteral("fade"));
    QVERIFY(w->editor()->undo.empty());
    edit->close();
    QTRY_VERIFY(!edit->isVisible());
    QVERIFY(w->tfHasFocusName);

    // Another window comes to the front and goes again: the edit goes on.
    winCurveEditor *other = app.openWindow();
    QVERIFY(other->isActiveWindow());
    QVERIFY(w->tfHasFocusName);
    QVERIFY(w->editor()->undo.empty());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Back in front, the focus returns to the field with the typing still there, ready to go on.
    QCOMPARE(QApplication::focusWidget(), f);
    QCOMPARE(f->text(), QStringLiteral("Half typed"));

    // Only leaving the field inside its own window commits, as one step with the text typed before
    // the menu and the other window.
    clickSidebar(w);
    QVERIFY(!w->tfHasFocusName);
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Half typed"));
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

// ---------------------------------------------------------------------------------------------
// Control points

void TestDocumentEditing::typedPointNotFinite_data()
{
    // Texts whose value is no finite double: too large, infinite, not a number, 400 nines, and an
    // exponent too long for any integer.
    QTest::addColumn<QString>("text");
    QTest::newRow("too large for a double") << "1e999";
    QTest::newRow("negative, too large") << "-1e400";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("not a number") << "nan";
    QTest::newRow("many digits") << QString(400, QLatin1Char('9'));
    QTest::newRow("exponent beyond any integer") << "1e99999999999999999999";
}

void TestDocumentEditing::typedPointNotFinite()
{
    QFETCH(QString, text);
    winCurveEditor *w = savedWindow();
    // The field's own rule refuses such typing; a text put there by other means is refused here.
    w->ControlPointA()->tfX()->setText(text);
    // The curve keeps A.x at 0.2 and the field is set back to the stored value, with nothing
    // recorded and no mark.
    QCOMPARE(w->editor()->curve->controlPoint[0]->X, 0.2);
    QCOMPARE(w->ControlPointA()->tfX()->text(), QStringLiteral("0.2"));
    QCOMPARE(w->ControlPointA()->tfY()->text(), QStringLiteral("0.5"));
    QVERIFY(w->editor()->undo.empty());
    QVERIFY(!w->ContentsChanged());
    // Whatever is typed next, the curve can be saved.
    QVERIFY(Json::text(w->editor()->curve->AsJSON()).has_value());
}

void TestDocumentEditing::typedPointTooSmallIsZero()
{
    winCurveEditor *w = savedWindow();
    // An underflowing value becomes 0: a real change from 0.2, so A.x is recorded.
    w->ControlPointA()->tfX()->setText(QStringLiteral("1e-999"));
    QCOMPARE(w->editor()->curve->controlPoint[0]->X, 0.0);
    QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Point A.x"));
    // A zero mantissa stays 0 however large the exponent, so this text is not refused as too
    // large.
    w->ControlPointA()->tfX()->setText(QStringLiteral("0.000e99999999999999999999"));
    QCOMPARE(w->editor()->curve->controlPoint[0]->X, 0.0);
}

void TestDocumentEditing::pointEqualToTheStoredOneStillRecords()
{
    winCurveEditor *w = savedWindow();
    // The point object held before, to show that the edit swaps in a new one.
    const std::shared_ptr<Point> old = w->editor()->curve->controlPoint[2];
    // Same values as the stored C: a step is still recorded, named without a coordinate since
    // neither coordinate differs.
    w->ControlPointC_PointChanged(w->ControlPointC(), Point(0.6, 0.5, -1));
    QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Point C"));
    QVERIFY(w->editor()->curve->controlPoint[2] != old); // a point of its own now
    // The new point takes its index in the curve as its id.
    QCOMPARE(w->editor()->curve->controlPoint[2]->id, qint64(2));
    // The values equal the saved ones, so the mark stays off despite the recorded step.
    QVERIFY(!w->ContentsChanged());
    // A panel's point goes where the panel's id says, the label keeps the handler's letter.
    w->ControlPointD_PointChanged(w->ControlPointB(), Point(0.1, 0.5, -1));
    QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Point D.x"));
    QCOMPARE(w->editor()->curve->controlPoint[1]->X, 0.1);
}

void TestDocumentEditing::dragShowsInPanel()
{
    // A fresh window rather than a saved one: A starts at its default place.
    winCurveEditor *w = app.openWindow();
    ctlCurveEditor *e = w->editor();
    // A grid size above 0 proves the editor was painted, without which onCanvas could not find the
    // point.
    QVERIFY(e->gridSzX > 0);
    const std::shared_ptr<Point> A = e->curve->controlPoint[0];
    const QPoint onA = onCanvas(e, *A);
    QTest::mousePress(e, Qt::LeftButton, {}, onA);
    // The button is still down: the panel must follow the drag while it goes on, not only when it
    // ends.
    QTest::mouseMove(e, onA + QPoint(37, -23));
    // Compared with == rather than QCOMPARE's fuzzy check, so the panel shows exactly the dragged
    // value, not a rounded one.
    QVERIFY(w->ControlPointA()->X() == A->X); // exact: the panel shows the point as it is
    QVERIFY(w->ControlPointA()->Y() == A->Y);
    QCOMPARE(w->ControlPointA()->tfX()->text(), NumberToText(A->X));
    QVERIFY(!w->SkipInvalidate);
    // Only the release ends the drag and records it.
    QTest::mouseRelease(e, Qt::LeftButton, {}, onA + QPoint(37, -23));
    // The panel's echo of the drag records nothing of its own.
    QCOMPARE(e->undo.size(), size_t(1));
    QCOMPARE(e->undo.back().description, QStringLiteral("Move Point A"));
    QVERIFY(app.bar->item(QStringLiteral("EditUndo"))->isEnabled());
    QCOMPARE(app.bar->item(QStringLiteral("EditUndo"))->text(),
             QStringLiteral("Undo Move Point A"));
    // A dragged point of no panel changes none.
    w->editor_PointChanged(Point(0.9, 0.9, 7));
    QVERIFY(!w->SkipInvalidate);
    QCOMPARE(w->ControlPointA()->X(), A->X);
}

void TestDocumentEditing::typingMovesPoint()
{
    winCurveEditor *w = app.openWindow();
    ctlCurveEditor *e = w->editor();
    // A fresh window, with A at (0.2, 0.5).
    QLineEdit *y = w->ControlPointA()->tfY();
    typeInto(y, QStringLiteral("0.9"));
    QCOMPARE(e->curve->controlPoint[0]->Y, 0.9);
    QCOMPARE(e->curve->controlPoint[0]->X, 0.2);
    QCOMPARE(e->curve->controlPoint[0]->id, qint64(0));
    // Every keystroke is an edit of its own: "0", "0." (the same point), "0.9".
    QCOMPARE(e->undo.size(), size_t(3));
    QCOMPARE(e->undo[0].description, QStringLiteral("Change Point A.y"));
    QCOMPARE(e->undo[1].description, QStringLiteral("Change Point A"));
    QCOMPARE(e->undo[2].description, QStringLiteral("Change Point A.y"));
}

void TestDocumentEditing::undoThroughMenuRefreshesPanels()
{
    winCurveEditor *w = app.openWindow();
    ctlCurveEditor *e = w->editor();
    // setText fires the field's change without typing; the window records that as A.x.
    w->ControlPointA()->tfX()->setText(QStringLiteral("0.7"));
    QCOMPARE(e->curve->controlPoint[0]->X, 0.7);
    undoKey(w);
    // Undo through the keys restores the curve and the panel both.
    QCOMPARE(e->curve->controlPoint[0]->X, 0.2);
    QCOMPARE(w->ControlPointA()->X(), 0.2);
    // Undo filled the panel's field again, and that refill must not record a new step.
    QVERIFY(e->undo.empty()); // the panel's refresh recorded nothing
    app.bar->refresh();
    QCOMPARE(app.bar->item(QStringLiteral("EditRedo"))->text(),
             QStringLiteral("Redo Change Point A.x"));
}

void TestDocumentEditing::undoRightAfterEscapingTheEditMenu_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("opened with a click") << false;
    QTest::newRow("opened with Alt+E") << true;
}

void TestDocumentEditing::undoRightAfterEscapingTheEditMenu()
{
    QFETCH(bool, byKeyboard);
    winCurveEditor *w = app.openWindow();
    const auto item = [this](const char *name) { return app.bar->item(QLatin1String(name)); };

    // Everything goes through the window, as the window system delivers it.
    QWindow *win = w->windowHandle();
    ctlCurveEditor *e = w->editor();
    const std::shared_ptr<Point> A = e->curve->controlPoint[0];
    // The point is mapped from the editor's coordinates to the window's, since the events below
    // are sent to the whole window.
    const QPoint onA = e->mapTo(w, onCanvas(e, *A));
    // A full press, move and release through the window, as the window system delivers a drag.
    QTest::mousePress(win, Qt::LeftButton, {}, onA);
    QTest::mouseMove(win, onA + QPoint(40, -40));
    QTest::mouseRelease(win, Qt::LeftButton, {}, onA + QPoint(40, -40));
    QVERIFY(A->X > 0.2);
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));

    QMenu *edit = app.bar->menu(QStringLiteral("EditMenu"));
    if (byKeyboard) {
        QTest::keyClick(win, Qt::Key_E, Qt::AltModifier);
    } else {
        QMenuBar *menuBar = w->menuBar();
        // A click on the Edit menu's title in the window's own menu bar, found through the action
        // that opens it.
        QTest::mouseClick(win, Qt::LeftButton, {},
                          menuBar->mapTo(w, menuBar->actionGeometry(edit->menuAction()).center()));
    }
    QTRY_VERIFY(edit->isVisible());
    // Lets any handler that runs as the menu opens finish before the Undo item is read.
    QCoreApplication::processEvents();
    QVERIFY(item("EditUndo")->isEnabled());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));

    // Escape closes the menu without choosing anything; the Undo item must still be enabled for
    // the next key.
    QTest::keyClick(win, Qt::Key_Escape);
    QTRY_VERIFY(!edit->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(item("EditUndo")->isEnabled());

    // The first Ctrl+Z after the menu closed undoes the drag.
    QTest::keyClick(win, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->curve->controlPoint[0]->X, 0.2);
    QCOMPARE(e->curve->controlPoint[0]->Y, 0.5);
    QCOMPARE(w->ControlPointA()->X(), 0.2);
    // With the history empty, Undo is disabled and its caption carries no step name.
    QVERIFY(!item("EditUndo")->isEnabled());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo"));
    QCOMPARE(item("EditRedo")->text(), QStringLiteral("Redo Move Point A"));
}

void TestDocumentEditing::undoWhereverTheFocusIs_data()
{
    // The edit, where the focus is moved afterward, the caption of the edit's step, a probe of
    // what it changed, and the probe's text before and after.
    QTest::addColumn<Action>("edit");
    QTest::addColumn<Action>("focus");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const Action typeAx = [](winCurveEditor *w) { typeInto(w->ControlPointA()->tfX(), "1"); };
    const Action kindUp = [](winCurveEditor *w) {
        // The focus is given as if by Tab, then the key goes through the window to the pop-up, as
        // the user's would.
        w->mEditorMode()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->windowHandle(), Qt::Key_Up);
    };
    const Action kindAutomation = [](winCurveEditor *w) {
        w->mEditorMode()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->windowHandle(), Qt::Key_Down);
    };
    const Probe ax = [](const winCurveEditor *w) {
        return NumberToText(w->editor()->curve->controlPoint[0]->X);
    };
    const Probe kind = [](const winCurveEditor *w) {
        return QString::number(w->editor()->curve->ControlPoints);
    };
    // Builds an action pressing one key, with optional modifiers, through the window to wherever
    // its focus is.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        return Action([k, m](winCurveEditor *w) { QTest::keyClick(w->windowHandle(), k, m); });
    };
    // Leaves the focus where the edit left it.
    const Action stay = [](winCurveEditor *) {};
    // Builds an action clicking the field that the given getter of the window returns.
    const auto click = [](QLineEdit *(winCurveEditor::*field)() const) {
        return Action(
            [field](winCurveEditor *w) { QTest::mouseClick((w->*field)(), Qt::LeftButton); });
    };

    // A typed coordinate, then the focus wherever the user takes it.
    const char *const pointX = "Change Point A.x";
    // Each row types A.x, then takes the focus elsewhere; undo and redo must then work the same
    // from there.
    QTest::newRow("point typed, focus stays in the field")
        << typeAx << stay << pointX << ax << "0.2"
        << "1";
    QTest::newRow("point typed, Tab to its Y")
        << typeAx << key(Qt::Key_Tab) << pointX << ax << "0.2"
        << "1";
    QTest::newRow("point typed, Shift+Tab to the mode pop-up")
        << typeAx << key(Qt::Key_Backtab, Qt::ShiftModifier) << pointX << ax << "0.2"
        << "1";
    QTest::newRow("point typed, sidebar clicked")
        << typeAx << Action(clickSidebar) << pointX << ax << "0.2"
        << "1";
    // Clicking into the label or number field without typing must not take the document's undo
    // away.
    QTest::newRow("point typed, label clicked, nothing typed there")
        << typeAx << click(&winCurveEditor::tfCurveName) << pointX << ax << "0.2"
        << "1";
    QTest::newRow("point typed, number clicked, nothing typed there")
        << typeAx << click(&winCurveEditor::tfCurveNumber) << pointX << ax << "0.2"
        << "1";
    QTest::newRow("point typed, a view option focused") << typeAx << Action([](winCurveEditor *w) {
        w->viewOpts()->cbHDGrid()->setFocus(Qt::TabFocusReason);
    }) << pointX << ax << "0.2"
                                                        << "1";
    QTest::newRow("point typed, canvas clicked") << typeAx << Action([](winCurveEditor *w) {
        QTest::mouseClick(w->editor(), Qt::LeftButton, {}, QPoint(3, 3));
    }) << pointX << ax << "0.2"
                                                 << "1";
    // A kind chosen with the keyboard in "Editor Mode:".
    QTest::newRow("kind chosen, focus stays in the pop-up")
        << kindUp << stay << "Change to Quartic Curve" << kind << "4"
        << "3";
    QTest::newRow("kind chosen, Tab to the first field")
        << kindUp << key(Qt::Key_Tab) << "Change to Quartic Curve" << kind << "4"
        << "3";
    // After switching to automation, the automation panel's fields are where the focus goes.
    QTest::newRow("automation chosen, acceleration field clicked")
        << kindAutomation << Action([](winCurveEditor *w) {
               QTest::mouseClick(w->AutomationTrack()->tfAcel(), Qt::LeftButton);
           })
        << "Change to Acel/Decel Mode" << kind << "4"
        << "0";
    QTest::newRow("automation chosen, distance field clicked")
        << kindAutomation << Action([](winCurveEditor *w) {
               QTest::mouseClick(w->AutomationTrack()->tfDistance(), Qt::LeftButton);
           })
        << "Change to Acel/Decel Mode" << kind << "4"
        << "0";
}

void TestDocumentEditing::undoWhereverTheFocusIs()
{
    QFETCH(Action, edit);
    QFETCH(Action, focus);
    QFETCH(QString, label);
    QFETCH(Probe, probe);
    QFETCH(QString, before);
    QFETCH(QString, after);

    winCurveEditor *w = savedWindow();
    QCOMPARE(probe(w), before);
    // The edit then the focus move: the step must already be recorded when the focus leaves.
    edit(w);
    focus(w);
    QCOMPARE(probe(w), after);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QWidget *focused = QApplication::focusWidget();
    // The focus must still be inside this window, so the keys below reach it.
    QVERIFY(focused && focused->window() == w);

    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"),
             qMakePair(QStringLiteral("Undo ") + label, true));
    QCOMPARE(editMenuShows(app.bar, w, "EditRedo"), qMakePair(QStringLiteral("Redo"), false));
    // Opening and closing the menu twice in editMenuShows must hand the focus back to the very
    // same widget.
    QCOMPARE(QApplication::focusWidget(), focused);

    undoKey(w);
    QCOMPARE(probe(w), before);
    QVERIFY(w->editor()->undo.empty());
    // After undo, Undo is disabled and unnamed while Redo names the step.
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"), qMakePair(QStringLiteral("Undo"), false));
    QCOMPARE(editMenuShows(app.bar, w, "EditRedo"),
             qMakePair(QStringLiteral("Redo ") + label, true));

    redoKey(w);
    QCOMPARE(probe(w), after);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QVERIFY(w->editor()->redo.empty());
}

void TestDocumentEditing::typedTextUndoesItsOwnTyping_data()
{
    QTest::addColumn<bool>("number"); // else the label
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("step");

    QTest::newRow("label") << false << "Intro"
                           << "fade"
                           << "Change Label";
    QTest::newRow("number") << true << "42"
                            << "7"
                            << "Change Curve ID Number";
}

void TestDocumentEditing::typedTextUndoesItsOwnTyping()
{
    QFETCH(bool, number);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, step);

    winCurveEditor *w = savedWindow();
    // Reads what the curve stores for the field under test: the number as text or the label.
    const auto storedNow = [w, number] {
        const cCurve &c = *w->editor()->curve;
        return number ? QString::number(c.id) : c.label;
    };
    // A step of the document first, which the typing must not reach.
    typeInto(w->ControlPointA()->tfX(), "1");
    QLineEdit *f = number ? w->tfCurveNumber() : w->tfCurveName();
    typeInto(f, typed);
    QCOMPARE(f->text(), typed);

    // Typed and not committed: Undo takes back the typing, not the document's step.
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"), qMakePair(QStringLiteral("Undo"), true));
    QCOMPARE(editMenuShows(app.bar, w, "EditRedo"), qMakePair(QStringLiteral("Redo"), false));
    // QLineEdit's own undo may take several presses to remove typing; the limit of 10 keeps the
    // loop from running forever if undo stops working.
    for (int i = 0; i < 10 && f->text() != stored; ++i)
        undoKey(w);
    QCOMPARE(f->text(), stored);
    QCOMPARE(QApplication::focusWidget(), f);
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"), qMakePair(QStringLiteral("Undo"), false));
    // The field has nothing left to undo, and the document's step is not taken in its place.
    undoKey(w); // nothing left of the typing: nothing happens
    QCOMPARE(f->text(), stored);
    QCOMPARE(w->editor()->curve->controlPoint[0]->X, 1.0);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QVERIFY(w->editor()->redo.empty());

    // Redo gives the typing back.
    QCOMPARE(editMenuShows(app.bar, w, "EditRedo"), qMakePair(QStringLiteral("Redo"), true));
    // Redo gives the typing back to the field without committing it; the curve still stores the
    // old value.
    for (int i = 0; i < 10 && f->text() != typed; ++i)
        redoKey(w);
    QCOMPARE(f->text(), typed);
    QCOMPARE(storedNow(), stored);

    // Committed, it is the document's: Undo reads and undoes the step, from the next field on.
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QCOMPARE(storedNow(), typed);
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"),
             qMakePair(QStringLiteral("Undo ") + step, true));
    // The first undo takes back the committed field and the second A.x, each one step.
    undoKey(w);
    QCOMPARE(storedNow(), stored);
    QCOMPARE(f->text(), stored);
    QCOMPARE(w->editor()->curve->controlPoint[0]->X, 1.0);
    undoKey(w);
    QCOMPARE(w->editor()->curve->controlPoint[0]->X, 0.2);
}

void TestDocumentEditing::editMenuShowsOnlyTheFrontWindow()
{
    winCurveEditor *edited = savedWindow();
    typeInto(edited->ControlPointA()->tfX(), "1");
    winCurveEditor *fresh = app.openWindow();
    // The fresh window's focus is put in a field with nothing typed, so it has no undo of its own.
    QTest::mouseClick(fresh->ControlPointB()->tfY(), Qt::LeftButton);

    // The other window's step is neither offered nor named here, and its keys do nothing here.
    QCOMPARE(editMenuShows(app.bar, fresh, "EditUndo"), qMakePair(QStringLiteral("Undo"), false));
    // Ctrl+Z in the front window does nothing to the window behind it.
    undoKey(fresh);
    QCOMPARE(edited->editor()->curve->controlPoint[0]->X, 1.0);

    edited->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(edited));
    QCOMPARE(editMenuShows(app.bar, edited, "EditUndo"),
             qMakePair(QStringLiteral("Undo Change Point A.x"), true));
    undoKey(edited);
    QCOMPARE(edited->editor()->curve->controlPoint[0]->X, 0.2);
}

void TestDocumentEditing::committedTypingIsNotTheFieldsToUndo()
{
    // An automation value is the curve's as soon as it is typed, with no step of its own: with
    // nothing in the history, Undo is off and the field keeps what was typed.
    winCurveEditor *w = savedWindow(0);
    QLineEdit *acel = w->AutomationTrack()->tfAcel();
    typeInto(acel, "5");
    QCOMPARE(w->editor()->curve->autoAcel, 5.0);
    // The field has its own typing to undo, yet the Edit menu offers nothing, since the value
    // entered the curve without a step.
    QVERIFY(acel->isUndoAvailable());
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"), qMakePair(QStringLiteral("Undo"), false));
    undoKey(w);
    // Ctrl+Z leaves the typed value in the field and in the curve.
    QCOMPARE(acel->text(), QStringLiteral("5"));
    QCOMPARE(w->editor()->curve->autoAcel, 5.0);

    // With a step in the history, Undo is the document's: the curve as it was before the step.
    w->mEditorMode()->setFocus(Qt::TabFocusReason);
    // Two steps: up to four points, then back to automation with setCurrentIndex.
    QTest::keyClick(w->windowHandle(), Qt::Key_Up); // to four points
    w->mEditorMode()->setCurrentIndex(4);           // and back to automation
    // With the focus back in the field, Undo reads the document's latest step rather than the
    // field's typing.
    QTest::mouseClick(acel, Qt::LeftButton);
    QCOMPARE(editMenuShows(app.bar, w, "EditUndo"),
             qMakePair(QStringLiteral("Undo Change to Acel/Decel Mode"), true));
    undoKey(w);
    QCOMPARE(w->editor()->curve->ControlPoints, qint64(4));
}

// ---------------------------------------------------------------------------------------------
// View options

void TestDocumentEditing::viewOptionSetsItsFlag_data()
{
    // The object name of the check box and the index of its flag in the list below.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("flag");
    // Flags by their order: DrawBezier, DrawEOSCurve, DrawHDGrid, DrawHandlePaths, DrawHandles,
    // DrawAcelDecel, Draw8BCurve, DrawGuideCurve.
    QTest::newRow("Full Resolution Bezier") << "cbFullResBezier" << 0;
    QTest::newRow("EOS Curve (0-100)") << "cbEosResolution" << 1;
    QTest::newRow("High Density Grid") << "cbHDGrid" << 2;
    QTest::newRow("Handle Paths") << "cbHandlePaths" << 3;
    QTest::newRow("Bezier Handles") << "cbBezierHandles" << 4;
    QTest::newRow("Acel/Decel Overlay") << "cbAcelDecelOverlay" << 5;
    QTest::newRow("8 Bit Curve (0-255)") << "cb8BitResolution" << 6;
    QTest::newRow("Guide Curve") << "cbGuideCurve" << 7;
}

void TestDocumentEditing::viewOptionSetsItsFlag()
{
    QFETCH(QString, box);
    QFETCH(int, flag);
    winCurveEditor *w = savedWindow();
    ctlCurveEditor *e = w->editor();
    // The overlay option is enabled only for automation, and the guide curve option only with a
    // guide curve loaded.
    if (flag == 5)
        w->mEditorMode()->setCurrentIndex(4); // the overlay belongs to automation curves
    if (flag == 7) {
        e->guideCurve = std::make_shared<cCurve>();
        w->UpdateUIFromCurve();
    }
    // The kind switch or guide curve above must not count: history and saved text are taken
    // afresh, then the mark is updated.
    e->ClearUndoRedo();
    w->LastSaveData = *Json::text(e->curve->AsJSON());
    w->UpdateContentIndicator();
    // Pointers to the eight flags in the order the data rows number them, so each row names its
    // flag by index.
    bool *const flags[] = {&e->DrawBezier,  &e->DrawEOSCurve,  &e->DrawHDGrid,  &e->DrawHandlePaths,
                           &e->DrawHandles, &e->DrawAcelDecel, &e->Draw8BCurve, &e->DrawGuideCurve};
    bool before[8];
    for (int i = 0; i < 8; ++i)
        before[i] = *flags[i];
    // The document's text before the click, to show the view option leaves it as it was.
    const QString text = *Json::text(e->curve->AsJSON());

    auto *cb = w->viewOpts()->findChild<QCheckBox *>(box);
    QVERIFY(cb && cb->isEnabled());
    // Flushes pending paints so the counter below sees only those caused by the click.
    QCoreApplication::processEvents();
    PaintCounter count(e);
    QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(8, 10));

    // Exactly one flag flips and every other stays.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(*flags[i], i == flag ? !before[i] : before[i]);
    QCOMPARE(*flags[flag], cb->isChecked());
    QTRY_VERIFY(count.paints > 0);
    // A view option is no edit of the document: no step, same text, no mark.
    QVERIFY(e->undo.empty());
    QCOMPARE(*Json::text(e->curve->AsJSON()), text);
    QVERIFY(!w->ContentsChanged());
}

void TestDocumentEditing::viewOptionUnderTheGuardDoesNotRepaint()
{
    winCurveEditor *w = savedWindow();
    ctlCurveEditor *e = w->editor();
    // Pending paints are flushed so the count starts at zero.
    QCoreApplication::processEvents();
    PaintCounter count(e);
    w->SkipInvalidate = true;
    // The flag changes while SkipInvalidate is set; a repaint then must not follow.
    w->viewOpts()->setHDGrid(false);
    w->SkipInvalidate = false;
    QVERIFY(!e->DrawHDGrid);
    // 50 ms for any late paint to arrive, which must not come.
    QTest::qWait(50);
    QCOMPARE(count.paints, 0);
}

// ---------------------------------------------------------------------------------------------
// Automation panel

void TestDocumentEditing::automationEdits()
{
    winCurveEditor *w = savedWindow(0);
    ctlCurveEditor *e = w->editor();
    cCurve &c = *e->curve;
    QVERIFY(w->AutomationTrack()->isVisible());
    QVERIFY(!w->ContentsChanged());
    // The calculated points and the saved text before any typing, to compare with after returning.
    const QList<Point> before = c.pointArray;
    const QString saved = w->LastSaveData;

    // The acceleration entered at once recalculates the curve: velocity 24, deceleration time 1, a
    // new point array.
    typeInto(w->AutomationTrack()->tfAcel(), "3");
    QCOMPARE(c.autoAcel, 3.0);
    QCOMPARE(c.autoVelocity, 24.0);
    QVERIFY(c.pointArray != before);
    QCOMPARE(c.timeDecel, 1.0);
    // Automation values enter the curve with no step, yet the mark is set immediately.
    QVERIFY(e->undo.empty());
    QVERIFY(w->ContentsChanged()); // at once
    PaintCounter count(e);
    // Typing 6 back returns to the saved value; the editor must repaint for it.
    typeInto(w->AutomationTrack()->tfAcel(), "6");
    QTRY_VERIFY(count.paints > 0);
    QCOMPARE(c.pointArray, before);
    // The points and text equal the saved ones again, so the mark clears with no history to undo:
    // it compares contents.
    QCOMPARE(*Json::text(c.AsJSON()), saved);
    QVERIFY(!w->ContentsChanged());
}

void TestDocumentEditing::failedCalculationKeepsTypedValues()
{
    winCurveEditor *w = savedWindow(0);
    cCurve &c = *w->editor()->curve;
    // A velocity of 0 makes the calculation fail.
    typeInto(w->AutomationTrack()->tfVelocity(), "0");
    // The failed calculation leaves a straight line from (0, 0) to (1, 1) and zero times, while
    // the typed values stay as typed.
    QCOMPARE(c.pointArray, (QList<Point>{Point(0, 0, -1), Point(1, 1, -1)}));
    QCOMPARE(c.timeAcel, 0.0);
    QCOMPARE(c.timeTravel, 0.0);
    QCOMPARE(c.timeDecel, 0.0);
    QCOMPARE(c.autoAcel, 6.0);
    QCOMPARE(c.autoVelocity, 0.0);
    QCOMPARE(c.autoDecel, 6.0);
    QCOMPARE(c.autoDistance, 480.0);
    // The curve holds values of its own: changing them leaves the panel's fallback alone.
    c.pointArray[0].X = 0.5;
    QCOMPARE(w->AutomationTrack()->LamePoints.first().X, 0.0);
}

void TestDocumentEditing::unitLabels_data()
{
    // Distance and time as stored, then the velocity and acceleration captions expected from them.
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<QString>("acel");

    // Inches and feet are shortened to their first letter, then joined with P to the time unit in
    // lower case; acceleration adds P and the time unit once more.
    QTest::newRow("in, s") << "in"
                           << "s"
                           << "iPs"
                           << "iPsPs";
    QTest::newRow("ft, h") << "ft"
                           << "h"
                           << "fPh"
                           << "fPhPh";
    // Codes are compared ignoring letter case: "IN" reads as inches and "S" as seconds.
    QTest::newRow("IN in capitals") << "IN"
                                    << "s"
                                    << "iPs"
                                    << "iPsPs";
    QTest::newRow("In mixed") << "In"
                              << "m"
                              << "iPm"
                              << "iPmPm";
    QTest::newRow("CM, S from a file") << "CM"
                                       << "S"
                                       << "cmPs"
                                       << "cmPsPs";
    // Other distance codes are kept whole in lower case, such as m, mm, pc and cm.
    QTest::newRow("m after m") << "m"
                               << "m"
                               << "mPm"
                               << "mPmPm";
    QTest::newRow("mm, h") << "mm"
                           << "h"
                           << "mmPh"
                           << "mmPhPh";
    QTest::newRow("pc, s") << "pc"
                           << "s"
                           << "pcPs"
                           << "pcPsPs";
    // Empty codes still give the P separators: "P" and "PP".
    QTest::newRow("empty codes") << ""
                                 << ""
                                 << "P"
                                 << "PP";
}

void TestDocumentEditing::unitLabels()
{
    QFETCH(QString, distance);
    QFETCH(QString, time);
    QFETCH(QString, velocity);
    QFETCH(QString, acel);
    winCurveEditor *w = savedWindow(0);
    cCurve &c = *w->editor()->curve;
    c.unitsDistance = distance;
    c.unitsTime = time;
    // The unit captions are refreshed from the curve's stored codes.
    w->UpdateUnits();
    ccAutomationTrack *t = w->AutomationTrack();
    // The distance and time captions show the codes as stored, capitals kept.
    QCOMPARE(t->unitsDistance()->text(), distance);
    QCOMPARE(t->unitsTime()->text(), time);
    QCOMPARE(t->unitsVelocity()->text(), velocity);
    QCOMPARE(t->unitsAcel()->text(), acel);
    // Deceleration carries the same caption as acceleration.
    QCOMPARE(t->unitsDecel()->text(), acel);
    // The units are saved with an automation curve: the mark follows them at once.
    QCOMPARE(w->ContentsChanged(), distance != QStringLiteral("in") || time != QStringLiteral("s"));
}

// Creates the QApplication and runs every slot of the class in order.
QTEST_MAIN(TestDocumentEditing)
#include "tst_documentediting.moc"
