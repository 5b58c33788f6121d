// The editor picture: twelve layers drawn in backing pixels, each over the ones before it. The
// layers pass their drawing settings on without saving or restoring them (the axis titles draw
// in the font and colour the SD grid left).

#include "editor/ctlCurveEditor.h"

#include "editor/CurveRendering.h"
#include "ui/Graphics.h"

#include "core/AppCore.h"
#include "model/cCurve.h"

#include <cstring>

namespace {

// A preferred editor colour. Before start-up has registered the application and set up its
// preference store (a preview made early, a test) the start-up default is shown instead of
// black.
quint32 EditorColour(const char *keyPrefix)
{
    const AppCore *app = App();
    if (app && app->prefs)
        return app->EditorColor(QLatin1String(keyPrefix));
    for (const EditorColorLayer &layer : AppCore::EditorColorLayers())
        if (std::strcmp(layer.keyPrefix, keyPrefix) == 0)
            return layer.defaultColor;
    return 0;
}

// An opaque background covers every pixel of the picture, and an opaque picture is put on the
// canvas by a copy instead of a blend.
QImage::Format PictureFormat(quint32 background)
{
    return (background >> 24) == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

} // namespace

ctlCurveEditor::Colours ctlCurveEditor::ReadColours()
{
    return {EditorColour("ColorBG"),       EditorColour("ColorHDGrid"),
            EditorColour("ColorSDGrid"),   EditorColour("ColorGuideCurve"),
            EditorColour("ColorBezier"),   EditorColour("ColorEOSCurve"),
            EditorColour("Color8BitCurve")};
}

PlotFrame ctlCurveEditor::LayOutFrame(int width, int height)
{
    // Layer 1: the plot frame, kept for the mouse code until the next paint.
    const PlotFrame f = CurveRendering::LayoutPlotFrame(width, height, BackingScale());
    EdgeBufferRight = f.right;
    edgeBufferTop = f.top;
    edgeBufferLeft = f.left;
    EdgeBufferBottom = f.bottom;
    gridSzX = f.gridX;
    gridSzY = f.gridY;
    return f;
}

ctlCurveEditor::TracedShape ctlCurveEditor::ShapeOf(const cCurve &c)
{
    TracedShape shape;
    shape.controlPoints = c.ControlPoints;
    for (size_t i = 0; i < 4; ++i) {
        shape.controlPoint[2 * i] = c.controlPoint[i]->X;
        shape.controlPoint[2 * i + 1] = c.controlPoint[i]->Y;
    }
    if (c.ControlPoints == 0) {
        shape.points.reserve(c.pointArray.size());
        for (const Point &p : c.pointArray)
            shape.points.append({p.X, p.Y});
    }
    return shape;
}

void ctlCurveEditor::DrawLayersBelowCurve(Graphics &g, const PlotFrame &f, const Colours &c) const
{
    using namespace CurveRendering;

    // Layers 2 and 3: background and plot rectangle.
    DrawBackground(g, f, c.background);
    DrawPlotRectangle(g, f);

    // Layers 4 and 5: grids and scale labels.
    if (DrawHDGrid)
        CurveRendering::DrawHDGrid(g, f, c.hdGrid);
    if (DrawSDGrid)
        CurveRendering::DrawSDGrid(g, f, c.sdGrid);

    // Layer 6: axis titles, always.
    DrawAxisTitles(g, f);

    // Layer 7: the zones of an automation curve.
    if (DrawAcelDecel && curve->ControlPoints <= 0)
        DrawAcelDecelZones(g, f, curve->timeAcel, curve->timeTravel);

    // Layer 8: the guide curve.
    if (DrawGuideCurve && guideCurve)
        TraceCurve(g, f, *guideCurve, c.guide);
}

void ctlCurveEditor::DrawCurveLayers(Graphics &g, const PlotFrame &f, const Colours &c) const
{
    using namespace CurveRendering;

    // Layer 9: the edited curve at full resolution.
    if (DrawBezier)
        TraceCurve(g, f, *curve, c.bezier);

    // Layers 10 and 11: the levels the console export (0-100) and the ASCII export (0-255) store,
    // sampled exactly as they do.
    if (DrawEOSCurve)
        DrawEOSSamples(g, f, curve->GetRawCurveData(100, 10), c.eos);
    if (Draw8BCurve)
        Draw8BitSamples(g, f, curve->GetRawCurveData(255, 10), c.eightBit);

    // Layer 12: handle paths, then handles.
    if (DrawHandles)
        CurveRendering::DrawHandles(g, f, *curve, DrawHandlePaths);
}

void ctlCurveEditor::DrawCurve(Graphics &g)
{
    const Colours c = ReadColours();
    const PlotFrame f = LayOutFrame(g.Width(), g.Height());
    if (&g != m_pictureGraphics) {
        DrawLayersBelowCurve(g, f, c);
        DrawCurveLayers(g, f, c);
        return;
    }
    // The paint's own picture takes the layers below the curve from their cache, and where it
    // already holds them from the last paint, only the areas that paint drew over.
    const QImage &below = LayersBelowCurve(g.Width(), g.Height(), f, c);
    if (!m_pictureOverBelow)
        m_pictureGraphics->CopyImage(below);
    else if (!m_pictureOverBelow->empty())
        m_pictureGraphics->CopyImage(below, *m_pictureOverBelow);
    m_pictureOverBelow.reset();
    m_belowCopiedAt = m_pictureGraphics->Touched().size();
    DrawCurveLayers(g, f, c);
}

const QImage &ctlCurveEditor::LayersBelowCurve(int width, int height, const PlotFrame &f,
                                               const Colours &c)
{
    BelowKey key;
    key.width = width;
    key.height = height;
    key.frame = f;
    key.background = c.background;
    key.hdGrid = DrawHDGrid ? c.hdGrid : 0;
    key.sdGrid = DrawSDGrid ? c.sdGrid : 0;
    key.drawHDGrid = DrawHDGrid;
    key.drawSDGrid = DrawSDGrid;
    key.zones = DrawAcelDecel && curve->ControlPoints <= 0;
    if (key.zones) {
        key.timeAcel = curve->timeAcel;
        key.timeTravel = curve->timeTravel;
    }
    key.guide = DrawGuideCurve && guideCurve;
    if (key.guide) {
        key.guideColour = c.guide;
        key.guideShape = ShapeOf(*guideCurve);
    }
    key.applicationFont = QFont();
    if (m_belowKey != key) {
        m_belowKey.reset(); // until the drawing below has finished
        m_pictureOverBelow.reset();
        m_below = QImage(width, height, PictureFormat(c.background));
        m_below.fill(Qt::transparent);
        PainterGraphics g(&m_below);
        DrawLayersBelowCurve(g, f, c);
        g.End();
        m_belowKey = std::move(key);
    }
    return m_below;
}

const QImage &ctlCurveEditor::PaintPicture(int width, int height)
{
    const QImage::Format format = PictureFormat(EditorColour("ColorBG"));
    if (m_picture.size() != QSize(width, height) || m_picture.format() != format) {
        m_picture = QImage(width, height, format);
        m_picture.fill(Qt::transparent);
        m_pictureOverBelow.reset();
    }
    PainterGraphics g(&m_picture);
    m_pictureGraphics = &g;
    m_belowCopiedAt.reset();
    try {
        DrawCurve(g);
        m_pictureGraphics = nullptr;
        // Ended first: the line still being drawn (the last layer's, often the curve's own
        // trace) counts as touched only once it is closed.
        g.End();
        // What the next paint must restore: everything drawn over the copied layers.
        if (m_belowCopiedAt) {
            const std::vector<QRect> &touched = g.Touched();
            m_pictureOverBelow.emplace(touched.begin() + qsizetype(*m_belowCopiedAt),
                                       touched.end());
        } else {
            m_pictureOverBelow.reset();
        }
    } catch (...) {
        // The picture holds an unknown part of a drawing: the next paint copies it all.
        m_pictureGraphics = nullptr;
        m_pictureOverBelow.reset();
        throw;
    }
    return m_picture;
}
