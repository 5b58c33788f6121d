#pragma once

#include "editor/CurveRendering.h"
#include "model/Point.h"
#include "model/cCurve.h"

#include <QFont>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Graphics;
class PainterGraphics;
class MainMenuBar;
class QAction;
class QPainter;

// The canvas on which a curve is shown and edited. It owns the edited curve and an optional guide
// curve, paints the whole editor picture at the screen's backing resolution on every paint, lets
// the user drag the curve's control points with the left mouse button, and keeps the curve's undo
// and redo history.
//
// The layers below the edited curve (background, plot rectangle, grids, labels, titles, the
// zones of an automation curve and the guide curve) are kept in an image between paints and
// drawn again only when something they show has changed: the size, the backing scale, the frame,
// their colours, their flags, the zones, the guide or the application's font. A drag then paints
// only the edited curve's own layers. The colours are read from the preferences at every paint,
// so an edit there shows at the next one.
//
// The frame fields are in backing pixels and are rewritten by every DrawCurve; the mouse code reads
// what the last paint left there. The layer flags are only ever written by the window that embeds
// the editor.
class ctlCurveEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ctlCurveEditor(QWidget *parent = nullptr);
    ~ctlCurveEditor() override;

    qint64 gridSzX = 0; // backing pixels per percent of input
    qint64 gridSzY = 0; // backing pixels per percent of output
    bool DrawHDGrid = true;
    bool DrawSDGrid = true;
    qint64 edgeBufferTop = 10;   // y of the plot's top edge
    qint64 edgeBufferLeft = 100; // x of the plot's left edge
    bool DrawBezier = false;
    bool DrawEOSCurve = true;
    // The point being dragged: the curve's own object, never a copy; null while idle.
    std::shared_ptr<Point> dragPoint;
    qint64 EdgeBufferRight = 10;
    qint64 EdgeBufferBottom = 100;
    bool DrawHandles = false;
    bool DrawHandlePaths = false;
    bool DrawAcelDecel = false;
    bool Draw8BCurve = false;
    // The edited curve. Never null and never replaced: whoever needs to show another curve loads
    // it into this object (cCurve::setAsJSON), so dragPoint and the undo history stay valid.
    const std::shared_ptr<cCurve> curve;
    std::shared_ptr<cCurve> guideCurve; // null when there is none
    bool DrawGuideCurve = true;
    std::vector<UndoStep> undo; // top = last element
    std::vector<UndoStep> redo; // top = last element

    // The canvas's own handlers. Event_Paint draws the whole picture through an off-screen image of
    // the canvas's size in backing pixels; the mouse handlers take canvas coordinates in points.
    virtual void Event_Paint(QPainter &g);
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_Open();

    // Menu state of the Edit menu's Undo and Redo items for the current stacks.
    struct MenuItemState
    {
        bool enabled = false;
        QString caption;
    };
    MenuItemState UndoMenuState() const;
    MenuItemState RedoMenuState() const;
    // Writes those states into the two items; a null item is skipped.
    void Event_EnableMenuItems(QAction *editUndo, QAction *editRedo);
    // The same for the menu bar's items named "EditUndo" and "EditRedo"; the editor's enabling
    // hook once BindMenuHandlers has run.
    virtual void Event_EnableMenuItems(MainMenuBar &bar);
    // Handlers of "EditUndo" and "EditRedo": true when a step was undone (redone), false when the
    // stack was empty (then nothing changes).
    virtual bool _EditUndo_Action();
    virtual bool _EditRedo_Action();
    // For the window that embeds the editor: binds "EditUndo" and "EditRedo" to the two handlers
    // above and the editor's enabling hook, on the editor itself, so the commands reach it while
    // its window is in front, whichever of the window's controls holds the keyboard focus.
    void BindMenuHandlers(MainMenuBar &bar);

    // The first active control point whose position lies within 10 backing pixels of (x, y) on
    // both axes, or null.
    virtual std::shared_ptr<Point> FindPoint(int x, int y);
    // Draws the whole editor picture into g, in backing pixels; writes the frame fields first.
    virtual void DrawCurve(Graphics &g);
    // The picture as the paint puts it on the canvas: the whole picture for a canvas of width x
    // height backing pixels (1 to 32767 each), drawn by DrawCurve into the editor's own
    // off-screen image, with the layers below the edited curve taken from their cache. Valid
    // until the next call.
    const QImage &PaintPicture(int width, int height);
    // Backing pixels per point of the window that holds the editor.
    virtual double ScaleFactor();
    // Empties both stacks.
    virtual void ClearUndoRedo();
    // Records the curve as it is now under the description, before the caller changes it.
    virtual void SaveUndoState(const QString &description, bool clearRedo);

    // Backing pixels per point of the canvas itself; what painting and the mouse code use.
    double BackingScale() const;
    // Makes BackingScale return `scale` (0 goes back to the screen's); for tests that need a
    // high-density canvas offscreen.
    void setBackingScaleForTesting(double scale);

signals:
    void PointChanged(const std::shared_ptr<Point> &p);
    void EOSOutputChanged();
    void UpdateUI();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The seven preferred colours of the picture, read at every paint.
    struct Colours
    {
        quint32 background, hdGrid, sdGrid, guide, bezier, eos, eightBit;
    };
    // The shape of a traced curve, as the picture shows it.
    struct TracedShape
    {
        qint64 controlPoints = 0;
        std::array<double, 8> controlPoint{}; // X and Y of A to D
        QList<std::pair<double, double>> points;
        bool operator==(const TracedShape &) const = default;
    };
    // What the cached layers show; they are drawn again when any of it changes.
    struct BelowKey
    {
        int width = 0, height = 0;
        PlotFrame frame; // the backing scale included
        quint32 background = 0, hdGrid = 0, sdGrid = 0;
        bool drawHDGrid = false, drawSDGrid = false;
        bool zones = false;
        double timeAcel = 0.0, timeTravel = 0.0;
        bool guide = false;
        quint32 guideColour = 0;
        TracedShape guideShape;
        // The application's font, which a text set in no family is drawn in; the desktop may
        // change it while the program runs.
        QFont applicationFont;
        bool operator==(const BelowKey &) const = default;
    };

    static Colours ReadColours();
    static TracedShape ShapeOf(const cCurve &c);
    // Layer 1: the frame for a picture of width x height, stored in the frame fields.
    PlotFrame LayOutFrame(int width, int height);
    // Layers 2 to 8, everything below the edited curve: background, plot rectangle, grids,
    // labels, titles, the zones of an automation curve and the guide curve.
    void DrawLayersBelowCurve(Graphics &g, const PlotFrame &f, const Colours &c) const;
    // Layers 9 to 12, which follow the edited curve: its trace, its samples and its handles.
    void DrawCurveLayers(Graphics &g, const PlotFrame &f, const Colours &c) const;
    // Layers 2 to 8 for a picture of width x height, from the cache, drawn again first when
    // something they show has changed.
    const QImage &LayersBelowCurve(int width, int height, const PlotFrame &f, const Colours &c);
    void reportPaintFailure(const QString &what);

    bool restore(std::vector<UndoStep> &from, std::vector<UndoStep> &to);

    QImage m_below;
    std::optional<BelowKey> m_belowKey; // empty while m_below holds no finished drawing
    QImage m_picture;
    PainterGraphics *m_pictureGraphics = nullptr; // the context of m_picture while it is drawn
    // Where the last picture differs from m_below: the areas drawn over it. Empty while that is
    // not known (no picture yet, a failed one, m_below drawn again since).
    std::optional<std::vector<QRect>> m_pictureOverBelow;
    std::optional<size_t> m_belowCopiedAt; // Touched() of m_pictureGraphics when m_below was copied
    QSet<QString> m_paintFailuresReported;

    double m_backingScaleOverride = 0.0;
    bool m_mouseClaimed = false;
    bool m_opened = false;
};
