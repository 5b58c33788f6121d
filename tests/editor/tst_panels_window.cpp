// The editor with its panels in the plain window the program opens: drags show in the panels,
// typing moves the point, the view options switch the editor's layers.

#include "editor/EditorScratchWindow.h"
#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/Numbers.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

// Every test runs on a fresh menu bar and window, built in init and deleted in cleanup, so no test
// sees another test's undo history or flags.
class TestPanelsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openState();
    void dragShowsInPanel();
    void typingMovesPoint();
    void viewOptionsSetFlags();
    void undoThroughMenuRefreshesPanels();
    void undoRightAfterEscapingTheEditMenu_data();
    void undoRightAfterEscapingTheEditMenu();

private:
    // Looks up a menu action by its name, e.g. "EditUndo".
    QAction *item(const char *name) { return bar->item(QString::fromLatin1(name)); }

    MainMenuBar *bar = nullptr;
    // Built from *bar, so it must be deleted before bar.
    EditorScratchWindow *w = nullptr;
};

void TestPanelsWindow::init()
{
    bar = new MainMenuBar;
    w = new EditorScratchWindow(*bar);
    // Fixes the backing scale that the editor computes its frame with.
    w->editor->setBackingScaleForTesting(1.0);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The margins and grid steps are set by a paint. repaint paints now, so gridSzX is known
    // before the tests map points to pixels, and a positive value shows there was room for a plot.
    w->editor->repaint();
    QVERIFY(w->editor->gridSzX > 0);
}

void TestPanelsWindow::cleanup()
{
    // w goes first, since it was built from *bar.
    delete w;
    w = nullptr;
    delete bar;
    bar = nullptr;
}

// The window opens with every layer on except the 8-bit curve, point A at (0.2, 0.5) and nothing
// to undo. The panels' ids follow their index, checked for the first and the last.
void TestPanelsWindow::openState()
{
    ctlCurveEditor *e = w->editor;
    QVERIFY(e->DrawHDGrid && e->DrawSDGrid && e->DrawBezier && e->DrawEOSCurve && e->DrawHandles
            && e->DrawHandlePaths && e->DrawAcelDecel && e->DrawGuideCurve);
    QVERIFY(!e->Draw8BCurve);
    QCOMPARE(w->controlPoints[0]->Title(), QStringLiteral("CONTROL POINT A"));
    QCOMPARE(w->controlPoints[0]->P(), Point(0.2, 0.5, -1));
    QCOMPARE(w->controlPoints[0]->id, qint64(0));
    QCOMPARE(w->controlPoints[3]->id, qint64(3));
    QVERIFY(e->undo.empty());
    QVERIFY(!item("EditUndo")->isEnabled());
}

void TestPanelsWindow::dragShowsInPanel()
{
    ctlCurveEditor *e = w->editor;
    const std::shared_ptr<Point> A = e->curve->controlPoint[0];
    // Maps A to editor pixels: x = left + 100 gx X and y = top + 100 gy (1 - Y), with Y growing
    // upward. With left 40, top 7, gx 5 and gy 4, A (0.2, 0.5) lies at (140, 207).
    const QPoint onA(int(e->edgeBufferLeft + 100 * e->gridSzX * A->X),
                     int(e->edgeBufferTop + 100 * e->gridSzY * (1 - A->Y)));
    QTest::mousePress(e, Qt::LeftButton, {}, onA);
    // While the button is still down, the panel must already hold A's current coordinates.
    QTest::mouseMove(e, onA + QPoint(37, -23));
    QVERIFY(w->controlPoints[0]->X() == A->X); // exact: the panel shows the point as it is
    QVERIFY(w->controlPoints[0]->Y() == A->Y);
    // NumberToText gives the text the panel shows for a number.
    QCOMPARE(w->controlPoints[0]->tfX()->text(), NumberToText(A->X));
    QTest::mouseRelease(e, Qt::LeftButton, {}, onA + QPoint(37, -23));
    // The panel's echo of the drag records nothing of its own.
    QCOMPARE(e->undo.size(), size_t(1));
    QCOMPARE(e->undo.back().description, QStringLiteral("Move Point A"));
    QVERIFY(item("EditUndo")->isEnabled());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));
}

// After selectAll, typing "0.9" replaces Y's text. Only Y of point A changes, its X and id stay,
// and the last undo entry names the coordinate.
void TestPanelsWindow::typingMovesPoint()
{
    ctlCurveEditor *e = w->editor;
    QLineEdit *y = w->controlPoints[0]->tfY();
    y->setFocus();
    y->selectAll();
    QTest::keyClicks(y, QStringLiteral("0.9"));
    QCOMPARE(e->curve->controlPoint[0]->Y, 0.9);
    QCOMPARE(e->curve->controlPoint[0]->X, 0.2);
    QCOMPARE(e->curve->controlPoint[0]->id, qint64(0));
    QVERIFY(!e->undo.empty());
    QCOMPARE(e->undo.back().description, QStringLiteral("Change Point A.y"));
}

// Clicks and setters on the view options set the editor's matching Draw flags. BezierHandles off
// turns DrawHandles off but leaves DrawHandlePaths on while its box is disabled.
void TestPanelsWindow::viewOptionsSetFlags()
{
    ctlCurveEditor *e = w->editor;
    ccViewOptions *v = w->viewOpts;
    QTest::mouseClick(v->cbHDGrid(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!e->DrawHDGrid);
    QTest::mouseClick(v->cb8BitResolution(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(e->Draw8BCurve);
    QTest::mouseClick(v->cbBezierHandles(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!e->DrawHandles);
    QVERIFY(e->DrawHandlePaths);
    QVERIFY(!v->cbHandlePaths()->isEnabled());
    v->setFullResBezier(false);
    QVERIFY(!e->DrawBezier);
    v->setEOSResolution(false);
    QVERIFY(!e->DrawEOSCurve);
}

void TestPanelsWindow::undoThroughMenuRefreshesPanels()
{
    ctlCurveEditor *e = w->editor;
    // setText on the X field reports as typing does, so it moves A and records an undo entry.
    w->controlPoints[0]->tfX()->setText(QStringLiteral("0.7"));
    QCOMPARE(e->curve->controlPoint[0]->X, 0.7);
    e->setFocus(); // Undo reaches the editor while it holds the focus
    // Brings the Edit menu's items up to date before the Undo item is checked.
    w->RefreshEditMenu();
    QVERIFY(item("EditUndo")->isEnabled());
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->curve->controlPoint[0]->X, 0.2);
    // Undo puts the point back, and the panel follows it.
    QCOMPARE(w->controlPoints[0]->X(), 0.2);
    QCOMPARE(item("EditRedo")->text(), QStringLiteral("Redo Change Point A.x"));
}

void TestPanelsWindow::undoRightAfterEscapingTheEditMenu_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("opened with a click") << false;
    QTest::newRow("opened with Alt+E") << true;
}

// After a drag, opening the Edit menu and closing it with Escape must leave Undo enabled and
// naming the drag, and the next Ctrl+Z must undo the drag.
void TestPanelsWindow::undoRightAfterEscapingTheEditMenu()
{
    QFETCH(bool, byKeyboard);

    // Everything goes through the window, as the window system delivers it.
    QWindow *win = w->windowHandle();
    ctlCurveEditor *e = w->editor;
    const std::shared_ptr<Point> A = e->curve->controlPoint[0];
    // The press point is A's pixel in the editor, mapped into window coordinates because the
    // events go to the QWindow.
    const QPoint onA = e->mapTo(w,
                                QPoint(int(e->edgeBufferLeft + 100 * e->gridSzX * A->X),
                                       int(e->edgeBufferTop + 100 * e->gridSzY * (1 - A->Y))));
    QTest::mousePress(win, Qt::LeftButton, {}, onA);
    QTest::mouseMove(win, onA + QPoint(40, -40));
    QTest::mouseRelease(win, Qt::LeftButton, {}, onA + QPoint(40, -40));
    // The drag of 40 pixels to the right takes A past its starting 0.2.
    QVERIFY(A->X > 0.2);
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));

    QMenu *edit = bar->menu(QStringLiteral("EditMenu"));
    // The menu opens either by Alt+E or by a click on the centre of the Edit menu's title, mapped
    // from the menu bar into the window.
    if (byKeyboard) {
        QTest::keyClick(win, Qt::Key_E, Qt::AltModifier);
    } else {
        QMenuBar *menuBar = w->menuBar();
        QTest::mouseClick(win, Qt::LeftButton, {},
                          menuBar->mapTo(w, menuBar->actionGeometry(edit->menuAction()).center()));
    }
    // QTRY_VERIFY polls until the popup shows or its time runs out; processEvents then runs
    // whatever the opening queued before the items are read.
    QTRY_VERIFY(edit->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(item("EditUndo")->isEnabled());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));

    QTest::keyClick(win, Qt::Key_Escape);
    QTRY_VERIFY(!edit->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(item("EditUndo")->isEnabled());

    // The first Ctrl+Z after the menu closed undoes the drag.
    QTest::keyClick(win, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->curve->controlPoint[0]->X, 0.2);
    QCOMPARE(e->curve->controlPoint[0]->Y, 0.5);
    QCOMPARE(w->controlPoints[0]->X(), 0.2);
    // With the drag undone, nothing is left to undo: the item goes back to a plain, disabled
    // "Undo", and Redo names the drag.
    QVERIFY(!item("EditUndo")->isEnabled());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo"));
    QCOMPARE(item("EditRedo")->text(), QStringLiteral("Redo Move Point A"));
}

QTEST_MAIN(TestPanelsWindow)
#include "tst_panels_window.moc"
