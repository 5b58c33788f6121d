#include "editor/ctlCurveEditor.h"

#include "ui/Graphics.h"

#include "menus/MainMenuBar.h"

#include <QAction>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <exception>

namespace {

// Off-screen pictures measure 1 to 32767 pixels a side; outside that there is nothing to paint.
constexpr double kMaxPictureSide = 32767.0;

int mouseCoordinate(double v)
{
    return int(std::floor(v));
}

} // namespace

ctlCurveEditor::ctlCurveEditor(QWidget *parent) : QWidget(parent), curve(std::make_shared<cCurve>())
{
    setFocusPolicy(Qt::ClickFocus);
}

ctlCurveEditor::~ctlCurveEditor() = default;

double ctlCurveEditor::BackingScale() const
{
    return m_backingScaleOverride > 0.0 ? m_backingScaleOverride : devicePixelRatioF();
}

void ctlCurveEditor::setBackingScaleForTesting(double scale)
{
    m_backingScaleOverride = scale;
}

double ctlCurveEditor::ScaleFactor()
{
    return window()->devicePixelRatioF();
}

void ctlCurveEditor::Event_Open() { }

void ctlCurveEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

// ---------------------------------------------------------------------------------------------
// Paint

void ctlCurveEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Nothing thrown may leave a paint event. A picture that failed half way is not shown; the
    // next paint starts afresh.
    try {
        Event_Paint(painter);
    } catch (const std::exception &ex) {
        reportPaintFailure(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
        reportPaintFailure(QString());
    }
}

void ctlCurveEditor::reportPaintFailure(const QString &what)
{
    // Reported once for each kind of failure: a fault that recurs does so at every paint, many
    // times a second during a drag. The kinds are few; the bound only guards the set.
    constexpr qsizetype kMaxKinds = 64;
    if (m_paintFailuresReported.contains(what) || m_paintFailuresReported.size() >= kMaxKinds)
        return;
    m_paintFailuresReported.insert(what);
    if (what.isEmpty())
        qWarning("Painting the curve editor failed");
    else
        qWarning("Painting the curve editor failed: %s", qPrintable(what));
}

void ctlCurveEditor::Event_Paint(QPainter &g)
{
    const double s = BackingScale();
    const int W = width();
    const int H = height();
    const double pw = std::trunc(W * s);
    const double ph = std::trunc(H * s);
    if (!(pw >= 1.0 && pw <= kMaxPictureSide && ph >= 1.0 && ph <= kMaxPictureSide))
        return;

    // Every paint draws the whole picture at the backing resolution, then scales it by 1/s so
    // that each picture pixel falls on one device pixel.
    const QImage &picture = PaintPicture(int(pw), int(ph));
    const QRect source(0, 0, int(std::trunc(W * s)), int(std::trunc(H * s)));
    g.drawImage(QRect(0, 0, W, H), picture, source);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void ctlCurveEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    m_mouseClaimed = Event_MouseDown(mouseCoordinate(p.x()), mouseCoordinate(p.y()));
}

void ctlCurveEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mouseClaimed) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    Event_MouseDrag(mouseCoordinate(p.x()), mouseCoordinate(p.y()));
}

void ctlCurveEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_mouseClaimed) {
        event->ignore();
        return;
    }
    m_mouseClaimed = false;
    const QPointF p = event->position();
    Event_MouseUp(mouseCoordinate(p.x()), mouseCoordinate(p.y()));
}

std::shared_ptr<Point> ctlCurveEditor::FindPoint(int x, int y)
{
    const double s = BackingScale();
    const double mx = x * s;
    const double my = y * s;
    // The count is read again before each pass; the array never holds more than four points.
    for (qint64 i = 0; i <= curve->ControlPoints - 1 && i < qint64(curve->controlPoint.size());
         ++i) {
        const std::shared_ptr<Point> &P = curve->controlPoint[size_t(i)];
        if (!P)
            continue;
        const qint64 N = 100 * gridSzX;
        const qint64 M = 100 * gridSzY;
        const qint64 B = edgeBufferTop + M;
        const double px = edgeBufferLeft + N * P->X;
        const double py = B - M * P->Y;
        // Inclusive on all four sides; a NaN anywhere makes every comparison false: a miss.
        if (px - 10 <= mx && mx <= px + 10 && py - 10 <= my && my <= py + 10)
            return P;
    }
    return nullptr;
}

bool ctlCurveEditor::Event_MouseDown(int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    dragPoint = FindPoint(x, y);
    if (dragPoint) {
        static const char *const names[] = {"Move Point A", "Move Point B", "Move Point C",
                                            "Move Point D"};
        if (dragPoint->id >= 0 && dragPoint->id <= 3)
            SaveUndoState(QString::fromLatin1(names[dragPoint->id]), true);
    }
    update();
    return dragPoint != nullptr;
}

void ctlCurveEditor::Event_MouseDrag(int x, int y)
{
    if (!dragPoint)
        return;
    // Before the first paint (or on a canvas too small for one percent cell) there is no plot to
    // map the mouse into: dividing by a zero grid would store infinities no file can hold.
    if (gridSzX == 0 || gridSzY == 0)
        return;
    const double s = BackingScale();
    dragPoint->X = ((double(x) - double(edgeBufferLeft) / s) / double(gridSzX * 100)) * s;
    dragPoint->Y = 1.0 - ((double(y) - double(edgeBufferTop) / s) / double(gridSzY * 100)) * s;
    const std::shared_ptr<Point> p = dragPoint;
    emit PointChanged(p);
    update();
}

void ctlCurveEditor::Event_MouseUp(int, int)
{
    dragPoint.reset();
    emit EOSOutputChanged();
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

void ctlCurveEditor::SaveUndoState(const QString &description, bool clearRedo)
{
    undo.emplace_back(std::make_shared<Json::Object>(curve->AsJSON()), description);
    if (clearRedo)
        redo.clear();
}

void ctlCurveEditor::ClearUndoRedo()
{
    undo.clear();
    redo.clear();
}

bool ctlCurveEditor::restore(std::vector<UndoStep> &from, std::vector<UndoStep> &to)
{
    if (from.empty())
        return false;
    const UndoStep step = from.back();
    from.pop_back();
    to.emplace_back(std::make_shared<Json::Object>(curve->AsJSON()), step.description);
    curve->setAsJSON(*step.json);
    update();
    emit UpdateUI();
    return true;
}

bool ctlCurveEditor::_EditUndo_Action()
{
    return restore(undo, redo);
}

bool ctlCurveEditor::_EditRedo_Action()
{
    return restore(redo, undo);
}

ctlCurveEditor::MenuItemState ctlCurveEditor::UndoMenuState() const
{
    if (undo.empty())
        return {false, QStringLiteral("Undo")};
    return {true, QStringLiteral("Undo ") + undo.back().description};
}

ctlCurveEditor::MenuItemState ctlCurveEditor::RedoMenuState() const
{
    if (redo.empty())
        return {false, QStringLiteral("Redo")};
    return {true, QStringLiteral("Redo ") + redo.back().description};
}

void ctlCurveEditor::Event_EnableMenuItems(QAction *editUndo, QAction *editRedo)
{
    if (editUndo) {
        const MenuItemState st = UndoMenuState();
        editUndo->setEnabled(st.enabled);
        MainMenuBar::setCaption(editUndo, st.caption);
    }
    if (editRedo) {
        const MenuItemState st = RedoMenuState();
        editRedo->setEnabled(st.enabled);
        MainMenuBar::setCaption(editRedo, st.caption);
    }
}

void ctlCurveEditor::Event_EnableMenuItems(MainMenuBar &bar)
{
    Event_EnableMenuItems(bar.item(QStringLiteral("EditUndo")),
                          bar.item(QStringLiteral("EditRedo")));
}

void ctlCurveEditor::BindMenuHandlers(MainMenuBar &bar)
{
    // The history is the document's: Undo and Redo reach it wherever the window's focus is.
    MenuHandlerTarget &target = bar.handlersOfWholeWindow(this);
    target.addMenuHandler(QStringLiteral("EditUndo"), [this] { return _EditUndo_Action(); });
    target.addMenuHandler(QStringLiteral("EditRedo"), [this] { return _EditRedo_Action(); });
    target.setEnableMenuItems([this](MainMenuBar &b) { Event_EnableMenuItems(b); });
}
