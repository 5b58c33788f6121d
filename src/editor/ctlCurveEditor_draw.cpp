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
    if (&g != pictureGraphics_) {
        DrawLayersBelowCurve(g, f, c);
        DrawCurveLayers(g, f, c);
        return;
    }
    // The paint's own picture takes the layers below the curve from their cache, and where it
    // already holds them from the last paint, only the areas that paint drew over.
    const QImage &below = LayersBelowCurve(g.Width(), g.Height(), f, c);
    if (!pictureOverBelow_)
        pictureGraphics_->CopyImage(below);
    else if (!pictureOverBelow_->empty())
        pictureGraphics_->CopyImage(below, *pictureOverBelow_);
    pictureOverBelow_.reset();
    belowCopiedAt_ = pictureGraphics_->Touched().size();
    DrawCurveLayers(g, f, c);
}

const QImage &ctlCurveEditor::LayersBelowCurve(int width, int height, const PlotFrame &f,
                                               const Colours &c)
{
    BelowKey key;
    key.width = width;
    key.height = height;
    key.scale = f.scale;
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
    if (belowKey_ != key) {
        belowKey_.reset(); // until the drawing below has finished
        pictureOverBelow_.reset();
        below_ = QImage(width, height, PictureFormat(c.background));
        below_.fill(Qt::transparent);
        PainterGraphics g(&below_);
        DrawLayersBelowCurve(g, f, c);
        g.End();
        belowKey_ = std::move(key);
    }
    return below_;
}

const QImage &ctlCurveEditor::PaintPicture(int width, int height)
{
    const QImage::Format format = PictureFormat(EditorColour("ColorBG"));
    if (picture_.size() != QSize(width, height) || picture_.format() != format) {
        picture_ = QImage(width, height, format);
        picture_.fill(Qt::transparent);
        pictureOverBelow_.reset();
    }
    PainterGraphics g(&picture_);
    pictureGraphics_ = &g;
    belowCopiedAt_.reset();
    try {
        DrawCurve(g);
        pictureGraphics_ = nullptr;
        // What the next paint must restore: everything drawn over the copied layers.
        if (belowCopiedAt_) {
            const std::vector<QRect> &touched = g.Touched();
            pictureOverBelow_.emplace(touched.begin() + qsizetype(*belowCopiedAt_), touched.end());
        } else {
            pictureOverBelow_.reset();
        }
        g.End();
    } catch (...) {
        // The picture holds an unknown part of a drawing: the next paint copies it all.
        pictureGraphics_ = nullptr;
        pictureOverBelow_.reset();
        throw;
    }
    return picture_;
}
