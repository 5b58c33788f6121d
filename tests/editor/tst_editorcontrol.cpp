// The editor canvas: its paint through an off-screen picture, dragging control points with the
// mouse, and the undo and redo history.

#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "ui/Graphics.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// An editor whose picture is a known pattern and whose plot frame is fixed, so the mouse tests do
// not depend on the drawing. Layer 1 of the real picture is covered by the rendering tests and by
// realFrameDrivesTheMouse below.
class FixedFrameEditor : public ctlCurveEditor
{
public:
    qint64 L = 40, T = 7, gx = 5, gy = 4;
    int paints = 0;
    QSize lastPicture;

    // Runs on every paint and copies L, T, gx and gy into the editor's frame fields before
    // drawing. Mouse events convert positions through those fields, so a test that changes L, T,
    // gx or gy has to repaint before it presses.
    void DrawCurve(Graphics &g) override
    {
        // The paint count lets tests tell whether an action caused a redraw. The size records the
        // picture the editor handed in, which paintPictureSize compares with the canvas size times
        // the backing scale.
        ++paints;
        lastPicture = QSize(g.Width(), g.Height());
        edgeBufferLeft = L;
        edgeBufferTop = T;
        gridSzX = gx;
        gridSzY = gy;
        // Left half red, right half blue, so the draw-back's scaling shows in the canvas.
        g.SetForeColor(0xFF0000);
        g.FillRect(0, 0, g.Width() / 2, g.Height());
        g.SetForeColor(0x0000FF);
        // The right half starts at Width / 2 and spans Width - Width / 2 columns, so odd widths
        // are fully covered; a 551-wide picture splits 275 | 276.
        g.FillRect(g.Width() / 2, 0, g.Width() - g.Width() / 2, g.Height());
    }
};

struct Shown
{
    // Sets the backing scale before resizing and showing so the first paint already uses it.
    // Waiting for exposure and then processing events lets at least one paint run, so the frame
    // fields hold L, T, gx and gy before any mouse event.
    explicit Shown(double scale, QSize size = QSize(550, 440))
    {
        editor.setBackingScaleForTesting(scale);
        editor.resize(size);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCoreApplication::processEvents();
    }
    FixedFrameEditor editor;
};

// Expects a plot 100 * gridSzX backing pixels wide and 100 * gridSzY tall, with Y growing upward,
// offset by the left and top buffers, then divided by the scale. With the default frame at scale
// 1, A (0.2, 0.5) gives x = 40 + 500 * 0.2 = 140 and y = 7 + 400 - 200 = 207.
QPoint toCanvas(const ctlCurveEditor &e, double X, double Y, double s)
{
    // Where a curve point lies, in canvas points (exact for the frames used here).
    const double px = (e.edgeBufferLeft + 100 * e.gridSzX * X) / s;
    const double py = (e.edgeBufferTop + 100 * e.gridSzY - 100 * e.gridSzY * Y) / s;
    return QPoint(int(std::lround(px)), int(std::lround(py)));
}

Json::Object snapshot(const ctlCurveEditor &e)
{
    // Comparing these JSON objects by value is how the tests check that undo and redo bring back
    // exactly the earlier curve.
    return e.curve->AsJSON();
}

} // namespace

class TestEditorControl : public QObject
{
    Q_OBJECT

private slots:
    void newEditor();
    void paintPictureSize_data();
    void paintPictureSize();
    void paintDrawsBackScaled();
    void paintSmallRegionRedrawsAll();

    void dragFollowsMouse_data();
    void dragFollowsMouse();
    void hitTolerance_data();
    void hitTolerance();
    void lowerIndexWinsAndHiddenPointsAreNotPicked();
    void automationCurveOffersNothing();
    void missClaimsNothing();
    void otherButtonsDoNothing();
    void clickWithoutMoveRecordsStep();
    void grabOffsetSnapsUnderMouse();
    void dragBeyondPlotIsNotClamped();
    void dragBeforeFirstPaintMovesNothing();
    void realFrameDrivesTheMouse();

    void menuStatesFollowStacks();
    void undoRedoRestoreExactSnapshots();
    void newEditClearsRedo();
    void undoAcrossKindChange();
    void emptyStacksChangeNothing();
    void clearAndNoClearRedo();
    void thousandStepsUndoNewestFirst();
    void menuBarReachesTheEditorOfTheFrontWindow();
};

void TestEditorControl::newEditor()
{
    ctlCurveEditor e;
    QVERIFY(e.curve);
    QCOMPARE(e.curve->ControlPoints, qint64(1));
    QCOMPARE(e.curve->controlPoint[0]->X, 0.2);
    QCOMPARE(e.curve->controlPoint[3]->X, 0.8);
    QCOMPARE(e.curve->label, QStringLiteral("Untitled Curve"));
    QVERIFY(!e.guideCurve);
    QVERIFY(!e.dragPoint);
    QVERIFY(e.undo.empty());
    QVERIFY(e.redo.empty());
    QCOMPARE(e.gridSzX, qint64(0));
    QCOMPARE(e.gridSzY, qint64(0));
    QCOMPARE(e.edgeBufferTop, qint64(10));
    QCOMPARE(e.edgeBufferLeft, qint64(100));
    QCOMPARE(e.EdgeBufferRight, qint64(10));
    QCOMPARE(e.EdgeBufferBottom, qint64(100));
    // Read in the order of the expected array below; only the HD and SD grids, the EOS curve and
    // the guide curve start on.
    const bool flags[] = {e.DrawHDGrid,    e.DrawSDGrid,  e.DrawBezier,
                          e.DrawEOSCurve,  e.DrawHandles, e.DrawHandlePaths,
                          e.DrawAcelDecel, e.Draw8BCurve, e.DrawGuideCurve};
    const bool expected[] = {true, true, false, true, false, false, false, false, true};
    for (size_t i = 0; i < std::size(flags); ++i)
        QCOMPARE(flags[i], expected[i]);
}

void TestEditorControl::paintPictureSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("picture");
    // Each row gives the canvas size, the backing scale and the picture size DrawCurve must
    // receive, which is the canvas size times the scale.
    QTest::newRow("standard screen") << 1.0 << QSize(550, 440) << QSize(550, 440);
    QTest::newRow("high density") << 2.0 << QSize(550, 440) << QSize(1100, 880);
    // 551 * 1.5 = 826.5 and 441 * 1.5 = 661.5, so the picture size is truncated, not rounded.
    QTest::newRow("1.5 truncates") << 1.5 << QSize(551, 441) << QSize(826, 661);
}

void TestEditorControl::paintPictureSize()
{
    QFETCH(double, scale);
    QFETCH(QSize, canvas);
    QFETCH(QSize, picture);
    Shown s(scale, canvas);
    // A positive count proves DrawCurve ran during show, not only the base class.
    QVERIFY(s.editor.paints > 0);
    QCOMPARE(s.editor.lastPicture, picture);
}

void TestEditorControl::paintDrawsBackScaled()
{
    // At scale 2 the picture is 1100 wide; its left half (550 pixels) must land on the left
    // 275 points of the canvas.
    Shown s(2.0);
    // The grab comes back at the canvas size, 550 x 440, even though the picture was 1100 x 880.
    const QImage shot = s.editor.grab().toImage();
    QCOMPARE(shot.size(), QSize(550, 440));
    QCOMPARE(QColor(shot.pixel(10, 200)), QColor(Qt::red));
    // Columns 272 and 278 sit a few points either side of the seam at 275, so smoothing at the
    // seam cannot change the result.
    QCOMPARE(QColor(shot.pixel(272, 200)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(278, 200)), QColor(Qt::blue));
    QCOMPARE(QColor(shot.pixel(549, 439)), QColor(Qt::blue));
}

void TestEditorControl::paintSmallRegionRedrawsAll()
{
    Shown s(1.0);
    const int before = s.editor.paints;
    // Even a 2 x 2 update region makes exactly one call to DrawCurve with the whole 550 x 440
    // picture.
    s.editor.repaint(QRect(3, 3, 2, 2));
    QCOMPARE(s.editor.paints, before + 1);
    QCOMPARE(s.editor.lastPicture, QSize(550, 440));
}

void TestEditorControl::dragFollowsMouse_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<qint64>("L");
    QTest::addColumn<qint64>("T");
    QTest::addColumn<qint64>("gx");
    QTest::addColumn<qint64>("gy");
    // The frame values are in backing pixels. The 1.5 row uses L 67 and T 10, which the scale does
    // not divide evenly, so L / s is not a whole number.
    QTest::newRow("scale 1") << 1.0 << qint64(40) << qint64(7) << qint64(5) << qint64(4);
    QTest::newRow("scale 2") << 2.0 << qint64(80) << qint64(14) << qint64(10) << qint64(8);
    QTest::newRow("scale 1.5") << 1.5 << qint64(67) << qint64(10) << qint64(7) << qint64(6);
}

void TestEditorControl::dragFollowsMouse()
{
    QFETCH(double, scale);
    QFETCH(qint64, L);
    QFETCH(qint64, T);
    QFETCH(qint64, gx);
    QFETCH(qint64, gy);
    Shown s(scale);
    FixedFrameEditor &e = s.editor;
    // The repaint is what copies these values into edgeBufferLeft, edgeBufferTop and the grid
    // sizes; without it the frame from the first paint would stay in force.
    e.L = L, e.T = T, e.gx = gx, e.gy = gy;
    e.repaint();
    // With three control points B is shown and can be picked.
    e.curve->ControlPoints = 3;
    // Keeping the shared_ptr lets the test check that the editor moves the curve's own object, and
    // that the array still holds it after release.
    const std::shared_ptr<Point> B = e.curve->controlPoint[1];
    const Json::Object before = snapshot(e);

    QList<std::shared_ptr<Point>> changed;
    QList<Point> valuesAtEvent;
    // The lambda copies the point's value when the signal fires. Comparing these copies with the
    // expected values shows each PointChanged goes out after that move has been applied to B.
    connect(&e, &ctlCurveEditor::PointChanged, this, [&](const std::shared_ptr<Point> &p) {
        changed.append(p);
        valuesAtEvent.append(*p);
    });
    QSignalSpy ended(&e, &ctlCurveEditor::EOSOutputChanged);

    const QPoint start = toCanvas(e, B->X, B->Y, scale);
    // The press alone sets dragPoint, pushes one undo step holding the JSON from before the drag,
    // and takes keyboard focus.
    QTest::mousePress(&e, Qt::LeftButton, {}, start);
    QCOMPARE(e.dragPoint, B);
    QCOMPARE(e.undo.size(), size_t(1));
    QCOMPARE(e.undo.back().description, QStringLiteral("Move Point B"));
    QCOMPARE(*e.undo.back().json, before);
    QVERIFY(e.hasFocus());

    // QCOMPARE on doubles is fuzzy; the conversion must give these very bits. At scale 1.5,
    // (321, 61) and (54, 54) come out one unit in the last place off when the conversion is
    // simplified to (x * s - L) / (100 * gx).
    const QList<QPoint> path = {QPoint(200, 150), QPoint(320, 60), QPoint(321, 61), QPoint(54, 54)};
    for (const QPoint &m : path) {
        QTest::mouseMove(&e, m);
        // Canvas position minus the buffer in points, divided by the plot size in backing pixels,
        // times the scale. At scale 1 with L 40 and gx 5, mouse x 200 gives (200 - 40) / 500 =
        // 0.32. With T 7 and gy 4, mouse y 150 gives 1 - 143 / 400 = 0.6425.
        const double X = ((double(m.x()) - double(L) / scale) / double(gx * 100)) * scale;
        const double Y = 1.0 - ((double(m.y()) - double(T) / scale) / double(gy * 100)) * scale;
        QVERIFY2(B->X == X, qPrintable(QString::number(B->X - X)));
        QVERIFY2(B->Y == Y, qPrintable(QString::number(B->Y - Y)));
    }
    // One PointChanged per mouse move, so four.
    QCOMPARE(changed.size(), path.size());
    for (int i = 0; i < changed.size(); ++i) {
        QCOMPARE(changed[i], B); // the curve's own object, every time
        QVERIFY(valuesAtEvent[i].X
                == ((double(path[i].x()) - double(L) / scale) / double(gx * 100)) * scale);
        QVERIFY(valuesAtEvent[i].Y
                == 1.0 - ((double(path[i].y()) - double(T) / scale) / double(gy * 100)) * scale);
    }
    // EOSOutputChanged stays silent while dragging and goes out only on release.
    QCOMPARE(ended.count(), 0);
    bool draggingAtEnd = true;
    // Records whether dragPoint was still set at the moment EOSOutputChanged was emitted.
    connect(&e, &ctlCurveEditor::EOSOutputChanged, this,
            [&] { draggingAtEnd = e.dragPoint != nullptr; });
    QTest::mouseRelease(&e, Qt::LeftButton, {}, path.last());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!draggingAtEnd); // the drag is over before the event goes out
    QVERIFY(!e.dragPoint);
    QCOMPARE(e.curve->controlPoint[1], B);

    // Moving after the release drags nothing.
    const Point after = *B;
    QTest::mouseMove(&e, QPoint(100, 100));
    QCOMPARE(*B, after);
    QCOMPARE(changed.size(), path.size());
}

void TestEditorControl::hitTolerance_data()
{
    // Point A sits at backing x = L + 500 * X; with X = 0.201 and L = 40 that is 140.5, so whole
    // mouse positions at scale 1 are 9.5 or 10.5 backing pixels away.
    QTest::addColumn<double>("scale");
    // Each row sets A's X, presses at one canvas point and says whether A should be picked; Y
    // stays 0.5.
    QTest::addColumn<double>("X");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<bool>("hit");
    // Y = 0.5 puts A at backing y 207 (frame T 7, gy 4) at scale 1, and 207 at scale 2 too
    // (T 7, gy 4, 1.0 * 2 per point => point y 103.5).
    QTest::newRow("exactly 10 right and below") << 1.0 << 0.2 << QPoint(150, 217) << true;
    // With X 0.2, A lies at backing (140, 207). Offsets of 10 on both axes still hit, and 11 on
    // either axis misses, so the pick area is an inclusive box of 10 pixels each way.
    QTest::newRow("exactly 10 left and above") << 1.0 << 0.2 << QPoint(130, 197) << true;
    QTest::newRow("11 right") << 1.0 << 0.2 << QPoint(151, 207) << false;
    QTest::newRow("11 above") << 1.0 << 0.2 << QPoint(140, 196) << false;
    QTest::newRow("9.5 right") << 1.0 << 0.201 << QPoint(150, 207) << true;
    QTest::newRow("10.5 right") << 1.0 << 0.201 << QPoint(151, 207) << false;
    QTest::newRow("10.5 left") << 1.0 << 0.201 << QPoint(130, 207) << false;
    // At scale 2, canvas x 75 is backing 150, 10 from A, and hits; canvas x 76 is backing 152 and
    // misses. The tolerance is therefore counted in backing pixels, not canvas points.
    QTest::newRow("scale 2: 5 points") << 2.0 << 0.2 << QPoint(75, 104) << true;
    QTest::newRow("scale 2: 6 points") << 2.0 << 0.2 << QPoint(76, 104) << false;
}

void TestEditorControl::hitTolerance()
{
    QFETCH(double, scale);
    QFETCH(double, X);
    QFETCH(QPoint, mouse);
    QFETCH(bool, hit);
    Shown s(scale);
    s.editor.curve->controlPoint[0]->X = X;
    // FindPoint and Event_MouseDown must agree. A press that picks a point returns true and
    // records one undo step; a miss returns false and records none.
    QCOMPARE(s.editor.FindPoint(mouse.x(), mouse.y()) != nullptr, hit);
    QCOMPARE(s.editor.Event_MouseDown(mouse.x(), mouse.y()), hit);
    QCOMPARE(s.editor.undo.size(), size_t(hit ? 1 : 0));
}

void TestEditorControl::lowerIndexWinsAndHiddenPointsAreNotPicked()
{
    Shown s(1.0);
    ctlCurveEditor &e = s.editor;
    // C sits at backing x 40 + 250 = 290 and D at 292.5, both at y 207.
    e.curve->ControlPoints = 4;
    *e.curve->controlPoint[2] = Point(0.5, 0.5, 2);
    *e.curve->controlPoint[3] = Point(0.505, 0.5, 3);
    // This rounds to canvas 293, which is within 10 of both C and D, so the point with the lower
    // index, C, must be returned.
    const QPoint onD = toCanvas(e, 0.505, 0.5, 1.0);
    QCOMPARE(e.FindPoint(onD.x(), onD.y()), e.curve->controlPoint[2]);

    // A quadratic curve keeps B, C and D hidden: pressing exactly on them picks nothing.
    e.curve->ControlPoints = 1;
    // D's own position now picks nothing, even though C also lies within 10 pixels of it: every
    // hidden point is skipped.
    QVERIFY(!e.FindPoint(onD.x(), onD.y()));
    const QPoint onB = toCanvas(e, e.curve->controlPoint[1]->X, e.curve->controlPoint[1]->Y, 1.0);
    QVERIFY(!e.FindPoint(onB.x(), onB.y()));
    const QPoint onA = toCanvas(e, 0.2, 0.5, 1.0);
    QCOMPARE(e.FindPoint(onA.x(), onA.y()), e.curve->controlPoint[0]);
}

void TestEditorControl::automationCurveOffersNothing()
{
    Shown s(1.0);
    // With zero control points, A itself cannot be picked.
    s.editor.curve->ControlPoints = 0;
    const QPoint onA = toCanvas(s.editor, 0.2, 0.5, 1.0);
    QVERIFY(!s.editor.Event_MouseDown(onA.x(), onA.y()));
    QVERIFY(s.editor.undo.empty());
}

void TestEditorControl::missClaimsNothing()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    // Saving and then undoing leaves one redo step, so the test can show that a missed press does
    // not clear redo.
    e.SaveUndoState(QStringLiteral("Change Label"), true);
    e._EditUndo_Action();
    QCOMPARE(e.redo.size(), size_t(1));
    QSignalSpy changed(&e, &ctlCurveEditor::PointChanged);
    QSignalSpy ended(&e, &ctlCurveEditor::EOSOutputChanged);
    const Json::Object before = snapshot(e);
    QCoreApplication::processEvents();
    const int paints = e.paints;

    // (500, 20) is far from every shown point.
    QTest::mousePress(&e, Qt::LeftButton, {}, QPoint(500, 20));
    QVERIFY(!e.dragPoint);
    QVERIFY(e.undo.empty());
    QCOMPARE(e.redo.size(), size_t(1));
    QVERIFY(e.hasFocus());
    QCoreApplication::processEvents();
    // The editor still takes focus and redraws after a press that picks nothing.
    QVERIFY(e.paints > paints); // redrawn after a miss too

    // Moving and releasing after a miss emits no signals and leaves the curve as it was.
    QTest::mouseMove(&e, QPoint(300, 300));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(snapshot(e), before);
}

void TestEditorControl::otherButtonsDoNothing()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    QSignalSpy changed(&e, &ctlCurveEditor::PointChanged);
    QSignalSpy ended(&e, &ctlCurveEditor::EOSOutputChanged);
    const QPoint onA = toCanvas(e, 0.2, 0.5, 1.0);
    // A right-button press on A picks nothing: no undo step, no movement, no signals.
    QTest::mousePress(&e, Qt::RightButton, {}, onA);
    QTest::mouseMove(&e, QPoint(300, 300));
    QTest::mouseRelease(&e, Qt::RightButton, {}, QPoint(300, 300));
    QVERIFY(e.undo.empty());
    QCOMPARE(e.curve->controlPoint[0]->X, 0.2);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(ended.count(), 0);
}

void TestEditorControl::clickWithoutMoveRecordsStep()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    e.SaveUndoState(QStringLiteral("Change Label"), true);
    e._EditUndo_Action();
    QSignalSpy ended(&e, &ctlCurveEditor::EOSOutputChanged);
    const Json::Object before = snapshot(e);
    // A press and release on A with no movement in between.
    QTest::mouseClick(&e, Qt::LeftButton, {}, toCanvas(e, 0.2, 0.5, 1.0));
    // The step is recorded anyway and clears redo, and EOSOutputChanged fires once, although the
    // curve is unchanged. An undo step can therefore hold the same state as the current one.
    QCOMPARE(e.undo.size(), size_t(1));
    QCOMPARE(e.undo.back().description, QStringLiteral("Move Point A"));
    QVERIFY(e.redo.empty());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(snapshot(e), before);
}

void TestEditorControl::grabOffsetSnapsUnderMouse()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    const QPoint onA = toCanvas(e, 0.2, 0.5, 1.0);
    // The grab is 8 points right of A's centre, inside the 10-pixel tolerance.
    const QPoint grab = onA + QPoint(8, 0);
    QTest::mousePress(&e, Qt::LeftButton, {}, grab);
    // The press alone does not move the point.
    QCOMPARE(e.curve->controlPoint[0]->X, 0.2);
    e.Event_MouseDrag(grab.x(), grab.y()); // a drag step without movement
    // The first drag step puts the point under the mouse without keeping the grab offset: X = (148
    // - 40) / 500 = 0.216. Y stays 0.5 because y 207 maps back to 0.5.
    QCOMPARE(e.curve->controlPoint[0]->X, (148.0 - 40.0) / 500.0);
    QCOMPARE(e.curve->controlPoint[0]->Y, 0.5);
    QTest::mouseRelease(&e, Qt::LeftButton, {}, grab);
}

void TestEditorControl::dragBeyondPlotIsNotClamped()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    QTest::mousePress(&e, Qt::LeftButton, {}, toCanvas(e, 0.2, 0.5, 1.0));
    QTest::mouseMove(&e, QPoint(5, 430));
    // (5 - 40) / 500 = -0.07 and 1 - 423 / 400 = -0.0575. Both values lie outside 0 to 1, and the
    // editor keeps them as they are.
    QCOMPARE(e.curve->controlPoint[0]->X, (5.0 - 40.0) / 500.0);
    QCOMPARE(e.curve->controlPoint[0]->Y, 1.0 - (430.0 - 7.0) / 400.0);
    QVERIFY(e.curve->controlPoint[0]->X < 0);
    QVERIFY(e.curve->controlPoint[0]->Y < 0);
    QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(5, 430));
}

void TestEditorControl::dragBeforeFirstPaintMovesNothing()
{
    // Never shown, never painted: both grid sizes are 0 and every point sits at (100, 10).
    ctlCurveEditor e;
    e.setBackingScaleForTesting(1.0);
    QSignalSpy changed(&e, &ctlCurveEditor::PointChanged);
    // The default buffers, 100 and 10, put A at (100, 10), so the press picks A and records a
    // step.
    QVERIFY(e.Event_MouseDown(100, 10));
    QCOMPARE(e.undo.back().description, QStringLiteral("Move Point A"));
    // Both grid sizes are 0, so the conversion's divisor 100 * gridSz is 0. The tests below expect
    // A to keep its values, stay finite, and emit no PointChanged.
    e.Event_MouseDrag(150, 60);
    QCOMPARE(e.curve->controlPoint[0]->X, 0.2);
    QCOMPARE(e.curve->controlPoint[0]->Y, 0.5);
    QCOMPARE(changed.count(), 0);
    QVERIFY(std::isfinite(e.curve->controlPoint[0]->X));
    // The release still ends the drag.
    e.Event_MouseUp(150, 60);
    QVERIFY(!e.dragPoint);
}

void TestEditorControl::realFrameDrivesTheMouse()
{
    // With the real picture, layer 1 lays out a 550 x 440 canvas at scale 1 as L 40, T 7, grid 5
    // by 4; point A (0.2, 0.5) is then at (140, 207).
    ctlCurveEditor e;
    e.setBackingScaleForTesting(1.0);
    e.resize(550, 440);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // A synchronous repaint makes the real DrawCurve set the frame fields before they are checked.
    e.repaint();
    QCOMPARE(e.edgeBufferLeft, qint64(40));
    QCOMPARE(e.edgeBufferTop, qint64(7));
    QCOMPARE(e.gridSzX, qint64(5));
    QCOMPARE(e.gridSzY, qint64(4));
    QTest::mousePress(&e, Qt::LeftButton, {}, QPoint(140, 207));
    // (290 - 40) / 500 = 0.5 and 1 - (107 - 7) / 400 = 0.75.
    QTest::mouseMove(&e, QPoint(290, 107));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(290, 107));
    QCOMPARE(e.curve->controlPoint[0]->X, 0.5);
    QCOMPARE(e.curve->controlPoint[0]->Y, 0.75);
}

// ---------------------------------------------------------------------------------------------

void TestEditorControl::menuStatesFollowStacks()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    // The undo item starts as "&Undo"; with nothing to undo, Event_EnableMenuItems sets its text
    // to plain "Undo" and disables it.
    QAction undoItem(QStringLiteral("&Undo"));
    QAction redoItem(QStringLiteral("Redo"));
    e.Event_EnableMenuItems(&undoItem, &redoItem);
    QVERIFY(!undoItem.isEnabled());
    QCOMPARE(undoItem.text(), QStringLiteral("Undo"));
    QVERIFY(!redoItem.isEnabled());
    QCOMPARE(redoItem.text(), QStringLiteral("Redo"));

    // Two control points make B visible at (0.4, 0.5).
    e.curve->ControlPoints = 2;
    const QPoint onB = toCanvas(e, 0.4, 0.5, 1.0);
    QTest::mousePress(&e, Qt::LeftButton, {}, onB);
    QTest::mouseMove(&e, onB + QPoint(30, -40));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, onB + QPoint(30, -40));
    e.Event_EnableMenuItems(&undoItem, &redoItem);
    QVERIFY(undoItem.isEnabled());
    // Each caption is the verb followed by the description of the newest step on that stack.
    QCOMPARE(undoItem.text(), QStringLiteral("Undo Move Point B"));
    QVERIFY(!redoItem.isEnabled());

    QVERIFY(e._EditUndo_Action());
    e.Event_EnableMenuItems(&undoItem, &redoItem);
    QVERIFY(!undoItem.isEnabled());
    QCOMPARE(undoItem.text(), QStringLiteral("Undo"));
    QVERIFY(redoItem.isEnabled());
    QCOMPARE(redoItem.text(), QStringLiteral("Redo Move Point B"));

    // A null item is skipped.
    e.Event_EnableMenuItems(nullptr, &redoItem);
    // Passing a null undo item does not stop the call; the redo caption is read back through
    // RedoMenuState.
    QCOMPARE(e.RedoMenuState().caption, QStringLiteral("Redo Move Point B"));

    // Both stacks empty, so both items are disabled and their captions lose the description.
    e.ClearUndoRedo(); // as after a save
    e.Event_EnableMenuItems(&undoItem, &redoItem);
    QVERIFY(!undoItem.isEnabled());
    QVERIFY(!redoItem.isEnabled());
    QCOMPARE(redoItem.text(), QStringLiteral("Redo"));
}

void TestEditorControl::undoRedoRestoreExactSnapshots()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    e.curve->ControlPoints = 2;
    const std::shared_ptr<Point> B = e.curve->controlPoint[1];
    const Json::Object before = snapshot(e);
    const QPoint onB = toCanvas(e, 0.4, 0.5, 1.0);
    QTest::mousePress(&e, Qt::LeftButton, {}, onB);
    QTest::mouseMove(&e, QPoint(333, 77));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(333, 77));
    const Json::Object after = snapshot(e);
    // The drag must have changed the curve, or the undo and redo checks below would prove nothing.
    QVERIFY(!(after == before));

    QSignalSpy updated(&e, &ctlCurveEditor::UpdateUI);
    // The window refreshes from the curve in its UpdateUI handler: by then the curve is restored
    // and the current state already sits on the other stack.
    QList<Json::Object> curveAtUpdate;
    // Records the size of the stack the step has just moved to, as seen from inside the UpdateUI
    // handler.
    QList<size_t> otherStackAtUpdate;
    bool undoing = true;
    connect(&e, &ctlCurveEditor::UpdateUI, this, [&] {
        curveAtUpdate.append(snapshot(e));
        otherStackAtUpdate.append(undoing ? e.redo.size() : e.undo.size());
    });
    QCoreApplication::processEvents();
    const int paints = e.paints;
    // Undo restores the earlier JSON, moves the current state with the same description onto redo,
    // emits UpdateUI once, and schedules a repaint.
    QVERIFY(e._EditUndo_Action());
    QCOMPARE(snapshot(e), before);
    QCOMPARE(curveAtUpdate.size(), 1);
    QCOMPARE(curveAtUpdate[0], before);
    QCOMPARE(otherStackAtUpdate[0], size_t(1));
    // The values are written into the existing point objects, so a shared_ptr held elsewhere still
    // points at the curve's point.
    QCOMPARE(e.curve->controlPoint[1], B); // restored in place
    QCOMPARE(updated.count(), 1);
    QVERIFY(e.undo.empty());
    QCOMPARE(e.redo.size(), size_t(1));
    QCOMPARE(*e.redo.back().json, after);
    QCOMPARE(e.redo.back().description, QStringLiteral("Move Point B"));
    QCoreApplication::processEvents();
    QVERIFY(e.paints > paints);

    undoing = false;
    // Redo mirrors undo: it restores the later state and pushes the earlier one back onto undo.
    QVERIFY(e._EditRedo_Action());
    QCOMPARE(snapshot(e), after);
    QCOMPARE(updated.count(), 2);
    QCOMPARE(curveAtUpdate[1], after);
    QCOMPARE(otherStackAtUpdate[1], size_t(1));
    QVERIFY(e.redo.empty());
    QCOMPARE(e.undo.size(), size_t(1));
    QCOMPARE(e.undo.back().description, QStringLiteral("Move Point B"));
    QCOMPARE(*e.undo.back().json, before);

    // And back and forth again: the description travels with the step.
    QVERIFY(e._EditUndo_Action());
    QVERIFY(e._EditRedo_Action());
    QCOMPARE(snapshot(e), after);
    QCOMPARE(e.UndoMenuState().caption, QStringLiteral("Undo Move Point B"));
}

void TestEditorControl::newEditClearsRedo()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    // Three drags, each moving A 10 points right and down from wherever it is, give three undo
    // steps.
    for (int i = 0; i < 3; ++i) {
        const QPoint onA =
            toCanvas(e, e.curve->controlPoint[0]->X, e.curve->controlPoint[0]->Y, 1.0);
        QTest::mousePress(&e, Qt::LeftButton, {}, onA);
        QTest::mouseMove(&e, onA + QPoint(10, 10));
        QTest::mouseRelease(&e, Qt::LeftButton, {}, onA + QPoint(10, 10));
    }
    QCOMPARE(e.undo.size(), size_t(3));
    QVERIFY(e._EditUndo_Action());
    QVERIFY(e._EditUndo_Action());
    QCOMPARE(e.undo.size(), size_t(1));
    QCOMPARE(e.redo.size(), size_t(2));

    const QPoint onA = toCanvas(e, e.curve->controlPoint[0]->X, e.curve->controlPoint[0]->Y, 1.0);
    // The press alone already clears both redo steps, before any release.
    QTest::mousePress(&e, Qt::LeftButton, {}, onA);
    QVERIFY(e.redo.empty());
    QTest::mouseRelease(&e, Qt::LeftButton, {}, onA);
    QCOMPARE(e.undo.size(), size_t(2));
    QVERIFY(!e.RedoMenuState().enabled);
}

void TestEditorControl::undoAcrossKindChange()
{
    // No window and no paint are needed for undo and redo.
    ctlCurveEditor e;
    e.curve->ControlPoints = 2;
    *e.curve->controlPoint[0] = Point(0.1, 0.2, 0);
    *e.curve->controlPoint[1] = Point(0.3, 0.4, 1);
    // The saved step holds two control points; the four-point edit below comes after it.
    e.SaveUndoState(QStringLiteral("Change to Quintic Curve"), true);
    e.curve->ControlPoints = 4;
    *e.curve->controlPoint[0] = Point(0.11, 0.22, 0);
    *e.curve->controlPoint[2] = Point(0.7, 0.9, 2);
    *e.curve->controlPoint[3] = Point(0.95, 0.05, 3);
    const Point *A = e.curve->controlPoint[0].get();

    QVERIFY(e._EditUndo_Action());
    QCOMPARE(e.curve->ControlPoints, qint64(2));
    QCOMPARE(*e.curve->controlPoint[0], Point(0.1, 0.2, 0));
    QCOMPARE(*e.curve->controlPoint[1], Point(0.3, 0.4, 1));
    // After undo, C and D still hold the values set after the save.
    QCOMPARE(*e.curve->controlPoint[2], Point(0.7, 0.9, 2)); // hidden, kept
    QCOMPARE(*e.curve->controlPoint[3], Point(0.95, 0.05, 3));
    // A is restored into the same object, not replaced.
    QCOMPARE(e.curve->controlPoint[0].get(), A);

    QVERIFY(e._EditRedo_Action());
    QCOMPARE(e.curve->ControlPoints, qint64(4));
    QCOMPARE(*e.curve->controlPoint[0], Point(0.11, 0.22, 0));
}

void TestEditorControl::emptyStacksChangeNothing()
{
    Shown s(1.0);
    FixedFrameEditor &e = s.editor;
    QSignalSpy updated(&e, &ctlCurveEditor::UpdateUI);
    QCoreApplication::processEvents();
    const int paints = e.paints;
    const Json::Object before = snapshot(e);
    // Both calls return false on empty stacks, and emit no UpdateUI and cause no repaint.
    QVERIFY(!e._EditUndo_Action());
    QVERIFY(!e._EditRedo_Action());
    QCoreApplication::processEvents();
    QCOMPARE(updated.count(), 0);
    QCOMPARE(e.paints, paints);
    QCOMPARE(snapshot(e), before);
    QVERIFY(e.undo.empty());
    QVERIFY(e.redo.empty());
}

void TestEditorControl::clearAndNoClearRedo()
{
    ctlCurveEditor e;
    // The true argument clears redo when the step is saved.
    e.SaveUndoState(QStringLiteral("Change Label"), true);
    e.curve->label = QStringLiteral("Two");
    QVERIFY(e._EditUndo_Action());
    QCOMPARE(e.curve->label, QStringLiteral("Untitled Curve"));
    // With false, the redo step from the undo above survives beside the new undo step.
    e.SaveUndoState(QStringLiteral("Change Curve ID Number"), false);
    QCOMPARE(e.redo.size(), size_t(1));
    QCOMPARE(e.undo.size(), size_t(1));
    e.ClearUndoRedo();
    QVERIFY(e.undo.empty());
    QVERIFY(e.redo.empty());
}

void TestEditorControl::thousandStepsUndoNewestFirst()
{
    ctlCurveEditor e;
    // Each save records the id before the assignment, so after the loop the id is 1001.
    for (int i = 0; i < 1000; ++i) {
        e.SaveUndoState(QStringLiteral("Change Curve ID Number"), true);
        e.curve->id = i + 2;
    }
    QCOMPARE(e.curve->id, qint64(1001));
    // Undoing newest first brings back 1000, then 999, and so on down to the starting id of 1.
    for (int i = 999; i >= 0; --i) {
        QVERIFY(e._EditUndo_Action());
        QCOMPARE(e.curve->id, qint64(i + 1));
    }
    QVERIFY(!e._EditUndo_Action());
    // All 1000 steps are kept and all of them end up on redo.
    QCOMPARE(e.redo.size(), size_t(1000));
}

void TestEditorControl::menuBarReachesTheEditorOfTheFrontWindow()
{
    MainMenuBar bar;
    QWidget window;
    // The editor and the line edit share one window, so the test can move focus between them.
    auto *e = new ctlCurveEditor(&window);
    e->setGeometry(0, 0, 300, 200);
    auto *other = new QLineEdit(&window);
    other->setGeometry(0, 210, 100, 20);
    // Connects the bar's EditUndo and EditRedo items to this editor.
    e->BindMenuHandlers(bar);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    e->setFocus();

    QAction *undoItem = bar.item(QStringLiteral("EditUndo"));
    QAction *redoItem = bar.item(QStringLiteral("EditRedo"));
    QVERIFY(undoItem && redoItem);
    // With nothing recorded, both items are disabled after a refresh.
    bar.refresh();
    QVERIFY(!undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo"));
    QVERIFY(!redoItem->isEnabled());

    e->SaveUndoState(QStringLiteral("Paste Curve"), true);
    e->curve->label = QStringLiteral("Pasted");
    bar.refresh();
    QVERIFY(undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Paste Curve"));

    // Dispatching by item name runs the editor's undo and returns true because a handler took it.
    QVERIFY(bar.dispatch(QStringLiteral("EditUndo")));
    QCOMPARE(e->curve->label, QStringLiteral("Untitled Curve"));
    QVERIFY(!undoItem->isEnabled());
    QVERIFY(redoItem->isEnabled());
    QCOMPARE(redoItem->text(), QStringLiteral("Redo Paste Curve"));

    // The history is the window's: Undo and Redo reach the editor wherever the window's focus
    // is, a field of the window included.
    other->setFocus();
    bar.refresh();
    QVERIFY(redoItem->isEnabled());
    QCOMPARE(redoItem->text(), QStringLiteral("Redo Paste Curve"));
    QVERIFY(bar.dispatch(QStringLiteral("EditRedo")));
    QCOMPARE(e->curve->label, QStringLiteral("Pasted"));
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Paste Curve"));

    // Another window in front: the editor is out of reach and its steps show nowhere.
    QWidget second;
    second.show();
    second.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&second));
    bar.refresh();
    QVERIFY(!undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("&Undo"));
    QVERIFY(!bar.dispatch(QStringLiteral("EditUndo")));
    QCOMPARE(e->curve->label, QStringLiteral("Pasted"));
}

// Creates the QApplication that showing widgets and waiting for windows need, then runs every
// private slot as a test.
QTEST_MAIN(TestEditorControl)
#include "tst_editorcontrol.moc"
