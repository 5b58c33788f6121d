/*
 * Draws a motion profile's velocity against time into a Graphics surface, over a grey background
 * with axes 10 pixels in from the left and bottom edges. DrawVelocityGraph chooses between two
 * pictures using VelocityGraphMessage. When there is an error message, the message appears over a
 * faint sketch of the fault from DrawSketch. Otherwise DrawPlot draws the acceleration, cruise and
 * deceleration parts as shaded shapes. All of them use the colour constants below.
 */
#include "automation/VelocityGraph.h"

#include "ui/Graphics.h"

#include <QList>
#include <QPoint>

namespace {

constexpr quint32 kBackground = 0xBBBBBB;
constexpr quint32 kAxes = 0x555555;
constexpr quint32 kError = 0x990000;
constexpr quint32 kAcel = 0x006600;
constexpr quint32 kCruise = 0x888800;
constexpr quint32 kDecel = 0x880000;

// Draws with the pen the caller last set. None, TooManySteps and ZeroTotalTime have no shape and
// draw nothing. Overlap draws both slanted lines, which cross in an X; with H=90 the rising line
// goes from y=76 up to y=30.
void DrawSketch(Graphics &g, CalculationError error)
{
    const int W = g.Width();
    const int H = g.Height();
    const auto tooMuchAcel = [&] { g.DrawLine(2, H - 14, W - 2, SaturatingTrunc(H / 3.0)); };
    const auto tooMuchDecel = [&] { g.DrawLine(2, SaturatingTrunc(H / 3.0), W - 2, H - 14); };
    switch (error) {
    case CalculationError::AcelNotPositive:
        g.DrawLine(2, H - 14, W - 2, H - 14);
        break;
    case CalculationError::VelocityNotPositive:
        g.DrawLine(2, SaturatingTrunc(H * 0.5), W - 2, SaturatingTrunc(H * 0.5));
        break;
    case CalculationError::DecelNotPositive:
        g.DrawLine(2, 4, W - 2, 4);
        break;
    case CalculationError::TooMuchAcel:
        tooMuchAcel();
        break;
    case CalculationError::TooMuchDecel:
        tooMuchDecel();
        break;
    case CalculationError::AcelDecelOverlap:
        tooMuchAcel();
        tooMuchDecel();
        break;
    default:
        break;
    }
}

// One part of the plot: filled faintly, then edged.
template <typename Fill>
void DrawPart(Graphics &g, quint32 colour, Fill fill, QPoint edgeFrom, QPoint edgeTo)
{
    // Each part is filled with a thin pen at transparency 70, then edged opaque at width 2. The
    // colour is set again before the edge.
    g.SetForeColor(colour);
    g.SetPenWidth(1);
    g.SetTransparency(70);
    fill();
    g.SetForeColor(colour);
    g.SetPenWidth(2);
    g.SetTransparency(0);
    g.DrawLine(edgeFrom.x(), edgeFrom.y(), edgeTo.x(), edgeTo.y());
}

void DrawPlot(Graphics &g, const MotionProfile &p)
{
    const int W = g.Width();
    const int H = g.Height();
    const double T = p.endDecelT;
    const double V = p.endAcelV;
    // X maps 0..T onto 10..W-2 and Y maps 0..V onto H-10..2, so the plot sits right of and above
    // the axes. With W=112, t=T/2 gives x=60. Both divide by T or V, which DrawVelocityGraph
    // checks first.
    const auto X = [&](double t) { return double(W - 12) * (t / T) + 10; };
    const auto Y = [&](double v) { return double(H - 10) - double(H - 12) * (v / V); };
    const auto at = [](double x, double y) {
        return QPoint(SaturatingTrunc(x), SaturatingTrunc(y));
    };

    const QPoint origin(10, H - 10);
    const QPoint acelTop = at(X(p.endAcelT), Y(p.endAcelV));
    const QPoint acelFoot = at(X(p.endAcelT), H - 10);
    DrawPart(
        g, kAcel,
        [&] {
            g.FillPolygon({origin, acelTop, acelFoot});
        },
        origin, acelTop);

    const QPoint travelEnd = at(X(p.endTravelT), Y(p.endTravelV));
    DrawPart(
        g, kCruise,
        [&] {
            // The cruise rectangle spans from the end of acceleration to the end of travel, and
            // from the top speed down to the axis at H-10.
            g.FillRect(SaturatingTrunc(X(p.endAcelT)), SaturatingTrunc(Y(p.endAcelV)),
                       SaturatingTrunc(X(p.endTravelT) - X(p.endAcelT)),
                       SaturatingTrunc(H - Y(p.endAcelV) - 10));
        },
        acelTop, travelEnd);

    const QPoint decelEnd = at(X(p.endDecelT), Y(p.endDecelV));
    // The corner below the end of travel, at the final speed, closes the deceleration triangle.
    const QPoint decelCorner = at(X(p.endTravelT), Y(p.endDecelV));
    DrawPart(
        g, kDecel,
        [&] {
            g.FillPolygon({travelEnd, decelEnd, decelCorner});
        },
        travelEnd, decelEnd);
}

} // namespace

QString VelocityGraphMessage(CalculationError error, bool outputEmpty)
{
    switch (error) {
    case CalculationError::None:
        // No error but no output is still reported as "Unknown Error (1)". An empty string means
        // there is nothing to report.
        return outputEmpty ? QStringLiteral("Unknown Error (1)") : QString();
    case CalculationError::AcelNotPositive:
        return QStringLiteral("Acel must be > 0");
    case CalculationError::VelocityNotPositive:
        return QStringLiteral("Velocity must be > 0");
    case CalculationError::DecelNotPositive:
        return QStringLiteral("Decel must be > 0");
    case CalculationError::TooMuchAcel:
        return QStringLiteral("Too much Acel");
    case CalculationError::TooMuchDecel:
        return QStringLiteral("Too much Decel");
    case CalculationError::AcelDecelOverlap:
        return QStringLiteral("Acel and Decel Overlap");
    case CalculationError::TooManySteps:
        return QStringLiteral("Too many steps");
    case CalculationError::ZeroTotalTime:
        return QStringLiteral("Total time is 0");
    }
    // Reached only for a value outside the named cases.
    return QStringLiteral("Unknown Error (2)");
}

bool DrawVelocityGraph(Graphics &g, const MotionProfile &profile, double s)
{
    const int W = g.Width();
    const int H = g.Height();

    g.SetForeColor(kBackground);
    g.FillRect(0, 0, W, H);

    g.SetForeColor(kAxes);
    g.SetPenWidth(3);
    g.DrawLine(2, H - 10, W - 2, H - 10);
    g.DrawLine(10, 2, 10, H - 2);

    // DrawSketch draws with the error colour, pen width 2 and transparency 50 set here.
    g.SetForeColor(kError);
    g.SetTextFont(QStringLiteral("Arial"));
    g.SetTextSize(float(12 * s));
    g.SetBold(false);
    g.SetPenWidth(2);
    g.SetTransparency(50);

    const QString message = VelocityGraphMessage(profile.error, profile.output.isEmpty());
    DrawSketch(g, profile.error);

    if (!message.isEmpty()) {
        // Still in the error colour, this fill veils the axes and sketch. The message is then
        // centred across the width at 15*s from the top, where s also scales the text size.
        g.SetTransparency(90);
        g.FillRect(0, 0, W, H);
        g.SetTransparency(0);
        const double tw = g.TextWidth(message);
        g.SetForeColor(kError);
        g.DrawText(message, SaturatingTrunc(W * 0.5 - tw * 0.5), SaturatingTrunc(15 * s));
        return true;
    }

    g.SetTransparency(0);
    // Returns false with only the background and axes drawn when T or V is zero, since X and Y
    // divide by them.
    if (profile.endDecelT == 0 || profile.endAcelV == 0)
        return false;
    DrawPlot(g, profile);
    return true;
}
