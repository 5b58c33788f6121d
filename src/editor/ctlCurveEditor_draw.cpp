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

} // namespace

void ctlCurveEditor::DrawCurve(Graphics &g)
{
    using namespace CurveRendering;

    const double s = BackingScale();

    // Layer 1: the plot frame, kept for the mouse code until the next paint.
    PlotFrame f = LayoutPlotFrame(g.Width(), g.Height(), s);
    EdgeBufferRight = f.right;
    edgeBufferTop = f.top;
    edgeBufferLeft = f.left;
    EdgeBufferBottom = f.bottom;
    gridSzX = f.gridX;
    gridSzY = f.gridY;

    // Layers 2 and 3: background and plot rectangle.
    DrawBackground(g, f, EditorColour("ColorBG"));
    DrawPlotRectangle(g, f);

    // Layers 4 and 5: grids and scale labels.
    if (DrawHDGrid)
        CurveRendering::DrawHDGrid(g, f, EditorColour("ColorHDGrid"));
    if (DrawSDGrid)
        CurveRendering::DrawSDGrid(g, f, EditorColour("ColorSDGrid"));

    // Layer 6: axis titles, always.
    DrawAxisTitles(g, f);

    // Layer 7: the zones of an automation curve.
    if (DrawAcelDecel && curve->ControlPoints <= 0)
        DrawAcelDecelZones(g, f, curve->timeAcel, curve->timeTravel);

    // Layers 8 and 9: guide curve, then the edited curve at full resolution.
    if (DrawGuideCurve && guideCurve)
        TraceCurve(g, f, *guideCurve, EditorColour("ColorGuideCurve"));
    if (DrawBezier)
        TraceCurve(g, f, *curve, EditorColour("ColorBezier"));

    // Layers 10 and 11: the levels the console export (0-100) and the ASCII export (0-255) store,
    // sampled exactly as they do.
    if (DrawEOSCurve) {
        const QList<Point> samples = curve->GetRawCurveData(100, 10);
        DrawEOSSamples(g, f, samples, EditorColour("ColorEOSCurve"));
    }
    if (Draw8BCurve) {
        const QList<Point> samples = curve->GetRawCurveData(255, 10);
        Draw8BitSamples(g, f, samples, EditorColour("Color8BitCurve"));
    }

    // Layer 12: handle paths, then handles.
    if (DrawHandles)
        CurveRendering::DrawHandles(g, f, *curve, DrawHandlePaths);
}
