#pragma once

// The layers of the editor picture, one function each, over a plot frame in backing pixels.
// ctlCurveEditor::DrawCurve decides which layers run and reads the colours; these functions only
// draw, so each can be tried on its own frame.
//
// Positions are computed in double precision from the integer frame and truncated toward zero
// at each drawing call, every value by itself, through SaturatingTrunc.

#include "model/Point.h"

#include <QList>
#include <QtGlobal>

class Graphics;
class cCurve;

// The plot rectangle and its margins, in backing pixels. The plot spans x from left to
// left + 100 * gridX and y from top to top + 100 * gridY.
struct PlotFrame
{
    qint64 right = 0;   // space right of the plot
    qint64 top = 0;     // y of the plot's top edge
    qint64 left = 0;    // x of the plot's left edge
    qint64 bottom = 0;  // space below the plot
    qint64 gridX = 0;   // backing pixels per percent of input
    qint64 gridY = 0;   // backing pixels per percent of output
    double scale = 1.0; // backing pixels per point

    qint64 PlotWidth() const { return 100 * gridX; }
    qint64 PlotHeight() const { return 100 * gridY; }
    qint64 PlotBottom() const { return top + 100 * gridY; }
    bool operator==(const PlotFrame &) const = default;
};

namespace CurveRendering {

// The largest whole number of percent cells that fits a picture of width x height backing pixels
// inside the least margins (15, 7, 30 and 30 points, right, top, left and bottom), centred
// horizontally and hung from the top margin.
PlotFrame LayoutPlotFrame(qint64 width, qint64 height, double scale);

// The whole picture in the background colour, then the plot rectangle in white at
// transparency 90; leaves transparency 0.
void DrawBackground(Graphics &g, const PlotFrame &f, quint32 background);
void DrawPlotRectangle(Graphics &g, const PlotFrame &f);

// A line at every percent, verticals first.
void DrawHDGrid(Graphics &g, const PlotFrame &f, quint32 colour);
// A line at every tenth percent with the scale labels "0" to "90" and "FL" below and left of
// the plot, in Arial at 9 points.
void DrawSDGrid(Graphics &g, const PlotFrame &f, quint32 colour);
// "CONTROL INPUT" below the plot and "OUTPUT" reading upward left of it, bold at 10 points, in
// the font and colour the SD grid left.
void DrawAxisTitles(Graphics &g, const PlotFrame &f);
// The acceleration, cruise and deceleration zones of an automation curve, as fractions of the
// plot width.
void DrawAcelDecelZones(Graphics &g, const PlotFrame &f, double timeAcel, double timeTravel);

// The curve as straight segments: a Bezier evaluated at one more step than the plot is wide, an
// automation curve through its point array. Pen: colour, transparency 75, width trunc(2 * scale).
void TraceCurve(Graphics &g, const PlotFrame &f, const cCurve &curve, quint32 colour);

// Sampled levels joined by straight segments; samples at levels 0-100 (EOS) or 0-255 (8-bit).
// Pen: colour, transparency 25, width trunc(2 * scale).
void DrawEOSSamples(Graphics &g, const PlotFrame &f, const QList<Point> &samples, quint32 colour);
void Draw8BitSamples(Graphics &g, const PlotFrame &f, const QList<Point> &samples, quint32 colour);

// The handles of the active control points (A red, B green, C blue, D purple, each in a
// half-transparent black ring) and, with withPaths, the legs of the control polygon before them.
void DrawHandles(Graphics &g, const PlotFrame &f, const cCurve &curve, bool withPaths);

} // namespace CurveRendering
