/*
 * Turns a picture size and scale into a PlotFrame, then draws each editor layer from that frame
 * into a Graphics object, every coordinate truncated through Px. LayoutPlotFrame comes first; the
 * draw functions only read the frame. They share the pen state of the Graphics object, and only
 * some put transparency back to 0. A later layer therefore starts from what an earlier one left,
 * as the axis titles do with the SD grid's font and colour.
 */
#include "editor/CurveRendering.h"

#include "model/cCurve.h"
#include "ui/Graphics.h"

#include <QString>

#include <cmath>

namespace CurveRendering {

namespace {

// Integer frame values reach the drawing calls through the same saturating conversion as the
// computed ones (exact for anything a picture can hold).
int Px(qint64 v)
{
    return SaturatingTrunc(static_cast<double>(v));
}

int Px(double v)
{
    return SaturatingTrunc(v);
}

const QString kArial = QStringLiteral("Arial");

} // namespace

// Example at scale 1 for 800 by 600: margins start at 15, 7, 30 and 30; gridX is floor(755 / 100)
// = 7 and gridY floor(563 / 100) = 5; left becomes 30 + (800 - 700 - 30) / 2 = 65, right 35 and
// bottom 93, so the spare height all goes below.
PlotFrame LayoutPlotFrame(qint64 width, qint64 height, double scale)
{
    PlotFrame f;
    f.scale = scale;
    f.right = Px(15.0 * scale);
    f.top = Px(7.0 * scale);
    f.left = f.bottom = Px(30.0 * scale);
    // A picture narrower than the least margins gives a negative quotient, e.g. width 40 at scale
    // 1 floors -0.05 to -1, so PlotWidth is -100.
    f.gridX = Px(std::floor(static_cast<double>(width - f.left - f.right) / 100.0));
    f.gridY = Px(std::floor(static_cast<double>(height - f.top - f.bottom) / 100.0));
    // The width left over beyond the least left margin is split: the left half (rounded down)
    // goes to the left margin, the rest stays on the right.
    f.left =
        Px(static_cast<double>(f.left) + static_cast<double>(width - 100 * f.gridX - f.left) * 0.5);
    // Recomputed from the final grid, so left, plot width and right add up to width exactly, and
    // top, plot height and bottom add up to height.
    f.right = width - 100 * f.gridX - f.left;
    f.bottom = height - 100 * f.gridY - f.top;
    return f;
}

void DrawBackground(Graphics &g, const PlotFrame &, quint32 background)
{
    g.SetTransparency(0);
    g.SetForeColor(background);
    g.FillRect(0, 0, g.Width(), g.Height());
}

void DrawPlotRectangle(Graphics &g, const PlotFrame &f)
{
    g.SetTransparency(90);
    g.SetForeColor(0xFFFFFF);
    g.FillRect(Px(f.left), Px(f.top), Px(f.PlotWidth()), Px(f.PlotHeight()));
    g.SetTransparency(0);
}

void DrawHDGrid(Graphics &g, const PlotFrame &f, quint32 colour)
{
    const qint64 L = f.left, T = f.top, B = f.PlotBottom();
    g.SetForeColor(colour);
    // Inclusive bounds give 101 lines each way, so both plot edges get one.
    for (qint64 i = 0; i <= 100; ++i)
        g.DrawLine(Px(L + i * f.gridX), Px(T), Px(L + i * f.gridX), Px(B));
    for (qint64 j = 0; j <= 100; ++j)
        g.DrawLine(Px(L), Px(T + j * f.gridY), Px(L + 100 * f.gridX), Px(T + j * f.gridY));
}

void DrawSDGrid(Graphics &g, const PlotFrame &f, quint32 colour)
{
    const qint64 L = f.left, T = f.top, B = f.PlotBottom();
    g.SetTextSize(static_cast<float>(9.0 * f.scale));
    g.SetTextFont(kArial);
    g.SetForeColor(colour);

    // Eleven verticals at steps of 10; each label's baseline sits its measured height plus 8
    // pixels below the plot bottom.
    for (qint64 i = 0; i <= 100; i += 10) {
        const qint64 x = L + i * f.gridX;
        g.DrawLine(Px(x), Px(T), Px(x), Px(B));
        const QString label = i == 100 ? QStringLiteral("FL") : QString::number(i);
        const double w = g.TextWidth(label);
        const qint64 h = g.TextHeight(label, 1000);
        const qint64 baseline = B + h + 8;
        // "0" ends 8 pixels left of the plot; the others are centred under their lines.
        const int left =
            i == 0 ? Px(static_cast<double>(L) - w - 8.0) : Px(static_cast<double>(x) - 0.5 * w);
        g.DrawText(label, left, Px(baseline));
    }

    // k counts down as j counts up, so row j is labelled 100 - j: the top row gets FL, the next
    // 90, and so on.
    qint64 k = 100;
    for (qint64 j = 0; j <= 100; j += 10, k -= 10) {
        const qint64 y = T + j * f.gridY;
        g.DrawLine(Px(L), Px(y), Px(L + 100 * f.gridX), Px(y));
        if (j != 0 && k <= 0)
            continue; // the bottom line shares the "0" of the input axis
        const QString label = j == 0 ? QStringLiteral("FL") : QString::number(k);
        const double w = g.TextWidth(label);
        const qint64 h = g.TextHeight(label, 1000);
        // The baseline lies half the label's height below the line, so the text sits about centred
        // on it.
        g.DrawText(label, Px(static_cast<double>(L) - w - 8.0),
                   Px(static_cast<double>(y) + 0.5 * static_cast<double>(h)));
    }
}

void DrawAxisTitles(Graphics &g, const PlotFrame &f)
{
    const qint64 L = f.left, T = f.top;
    const double s = f.scale;
    g.SetTextSize(static_cast<float>(10.0 * s));
    g.SetBold(true);

    const QString input = QStringLiteral("CONTROL INPUT");
    const double w = g.TextWidth(input);
    // Centred at 50 percent input, with its baseline 30 * scale below the plot bottom.
    g.DrawText(input, Px(static_cast<double>(L + 50 * f.gridX) - 0.5 * w),
               Px(static_cast<double>(T + 100 * f.gridY) + 30.0 * s));

    TextShape output;
    output.text = QStringLiteral("OUTPUT");
    output.font = kArial;
    output.size = 10.0 * s;
    output.bold = true;
    output.fillColor = g.ForeColor();
    // In radians, near -pi/2; DrawTextShape turns it into about -90 degrees, so the text runs
    // upward.
    output.rotation = -1.570795;
    output.horizontalAlignment = TextShape::AlignCenter;
    output.x = static_cast<double>(L) + (-23.0 * s);
    output.y = static_cast<double>(T + 50 * f.gridY);
    g.DrawTextShape(output, 0, 0);
}

void DrawAcelDecelZones(Graphics &g, const PlotFrame &f, double timeAcel, double timeTravel)
{
    const double L = static_cast<double>(f.left);
    const int T = Px(f.top);
    const int M = Px(f.PlotHeight());
    const double N = static_cast<double>(f.PlotWidth());
    // Example: a plot 700 wide with timeAcel 0.2 and timeTravel 0.8 gives a = 140 and t = 560, so
    // zones 140, 420 and 140 wide fill the plot width.
    const double a = N * timeAcel;
    const double t = N * timeTravel;

    g.SetTransparency(85);
    g.SetForeColor(0x006600);
    g.FillRect(Px(f.left), T, Px(a), M);
    g.SetForeColor(0x666600);
    g.FillRect(Px(L + a), T, Px(t - a), M);
    g.SetForeColor(0x660000);
    g.FillRect(Px(L + t), T, Px(N - t), M);
    g.SetTransparency(0);
}

void TraceCurve(Graphics &g, const PlotFrame &f, const cCurve &curve, quint32 colour)
{
    g.SetForeColor(colour);
    g.SetTransparency(75);
    g.SetPenWidth(Px(2.0 * f.scale));

    const qint64 N = f.PlotWidth();
    const qint64 M = f.PlotHeight();
    const double L = static_cast<double>(f.left);
    const double B = static_cast<double>(f.top + M);
    const double n = static_cast<double>(N);
    const double m = static_cast<double>(M);

    double x = 0.0, y = 0.0;
    double prevX = -1.0, prevY = -1.0;
    // A segment is drawn only from a previous point with no negative coordinate; the start
    // value -1 keeps the first step from drawing, and NaN fails the test too.
    const auto lineTo = [&]() {
        if (prevX >= 0.0 && prevY >= 0.0)
            g.DrawLine(Px(prevX), Px(prevY), Px(x), Px(y));
        prevX = x;
        prevY = y;
    };

    // Without control points the point array is drawn: X and Y are fractions of the plot, with y
    // measured up from its bottom, e.g. (0.5, 0.25) on a 700 by 500 plot lands at L + 350, B -
    // 125.
    if (curve.ControlPoints == 0) {
        for (const Point &p : curve.pointArray) {
            x = L + p.X * n;
            y = B - p.Y * m;
            lineTo();
        }
        return;
    }
    // A negative plot width, as LayoutPlotFrame gives for a tiny picture, or a count outside 1-4
    // draws nothing.
    if (N < 0 || curve.ControlPoints < 1 || curve.ControlPoints > 4)
        return;

    const auto cpx = [&](int k) { return L + curve.controlPoint[k]->X * n; };
    const auto cpy = [&](int k) { return B - curve.controlPoint[k]->Y * m; };
    // The Bezier runs from the plot's bottom-left corner to its top-right one; the curve supplies
    // only the points between.
    const double sx = L, sy = B;
    const double ex = L + n, ey = static_cast<double>(f.top);
    // Mapped once: the generators read only their arguments.
    const double c0x = cpx(0), c0y = cpy(0);
    const double c1x = curve.ControlPoints > 1 ? cpx(1) : 0.0,
                 c1y = curve.ControlPoints > 1 ? cpy(1) : 0.0;
    const double c2x = curve.ControlPoints > 2 ? cpx(2) : 0.0,
                 c2y = curve.ControlPoints > 2 ? cpy(2) : 0.0;
    const double c3x = curve.ControlPoints > 3 ? cpx(3) : 0.0,
                 c3y = curve.ControlPoints > 3 ? cpy(3) : 0.0;

    // N + 1 values of t from 0 to 1 give N segments, e.g. 0, 1/700, ..., 1 for a plot 700 wide.
    for (qint64 i = 0; i <= N; ++i) {
        const double t = static_cast<double>(i)
            / n; // 0/0 for a plot of no width: a first step that draws nothing
        // One control point gives a quadratic, two a cubic, three a quartic; four, the only count
        // left, gives a quintic.
        switch (curve.ControlPoints) {
        case 1:
            curve.GenerateQuadraticCurve(x, y, t, sx, sy, c0x, c0y, ex, ey);
            break;
        case 2:
            curve.GenerateCubicCurve(x, y, t, sx, sy, c0x, c0y, c1x, c1y, ex, ey);
            break;
        case 3:
            curve.GenerateQuarticCurve(x, y, t, sx, sy, c0x, c0y, c1x, c1y, c2x, c2y, ex, ey);
            break;
        default:
            curve.GenerateQuinticCurve(x, y, t, sx, sy, c0x, c0y, c1x, c1y, c2x, c2y, c3x, c3y, ex,
                                       ey);
            break;
        }
        lineTo();
    }
}

namespace {

// Joins each sample to the one before, so fewer than two samples draw nothing.
template <typename MapX, typename MapY>
void DrawSamples(Graphics &g, const PlotFrame &f, const QList<Point> &samples, quint32 colour,
                 MapX mapX, MapY mapY)
{
    g.SetForeColor(colour);
    g.SetTransparency(25);
    g.SetPenWidth(Px(2.0 * f.scale));
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Point &p = samples[i - 1];
        const Point &q = samples[i];
        g.DrawLine(Px(mapX(p.X)), Px(mapY(p.Y)), Px(mapX(q.X)), Px(mapY(q.Y)));
    }
}

} // namespace

void DrawEOSSamples(Graphics &g, const PlotFrame &f, const QList<Point> &samples, quint32 colour)
{
    const double L = static_cast<double>(f.left), T = static_cast<double>(f.top);
    const double gx = static_cast<double>(f.gridX), gy = static_cast<double>(f.gridY);
    // Y is flipped so level 100 lands on the top edge, e.g. gridY 5 and Y 40 give T + 300.
    DrawSamples(
        g, f, samples, colour, [&](double X) { return L + gx * X; },
        [&](double Y) { return T + (100.0 - Y) * gy; });
}

void Draw8BitSamples(Graphics &g, const PlotFrame &f, const QList<Point> &samples, quint32 colour)
{
    const double L = static_cast<double>(f.left), T = static_cast<double>(f.top);
    const double gx = static_cast<double>(f.gridX), gy = static_cast<double>(f.gridY);
    // Divide by 255 first, as the export does: an inner level can land a pixel short.
    DrawSamples(
        g, f, samples, colour, [&](double X) { return L + ((X / 255.0) * gx) * 100.0; },
        [&](double Y) { return T + (((255.0 - Y) / 255.0) * gy) * 100.0; });
}

void DrawHandles(Graphics &g, const PlotFrame &f, const cCurve &curve, bool withPaths)
{
    const double s = f.scale;
    const qint64 n = curve.ControlPoints;
    const qint64 width = 100 * f.gridX;
    const qint64 height = 100 * f.gridY;
    const double L = static_cast<double>(f.left);
    const double B = static_cast<double>(f.top + height);

    const auto cx = [&](qint64 k) {
        return L + static_cast<double>(width) * curve.controlPoint[k]->X;
    };
    const auto cy = [&](qint64 k) {
        return B - static_cast<double>(height) * curve.controlPoint[k]->Y;
    };

    if (withPaths && n >= 1 && n <= 4) {
        const int startX = Px(f.left), startY = Px(f.top + height);
        const int endX = Px(f.left + width), endY = Px(f.top);
        const auto join = [&](int x1, int y1, qint64 k) {
            g.DrawLine(x1, y1, Px(cx(k)), Px(cy(k)));
        };
        g.SetTransparency(75);
        g.SetForeColor(0x000000);
        g.SetPenWidth(Px(s + s));
        // Start joins A and end joins the last active handle: one handle gets both legs, two get
        // start-A and end-B, three add A-B and C-B, four add D-C too.
        join(startX, startY, 0);
        join(endX, endY, n - 1);
        if (n > 2) {
            join(Px(cx(0)), Px(cy(0)), 1); // A to B
            join(Px(cx(2)), Px(cy(2)), 1); // C to B
        }
        if (n > 3)
            join(Px(cx(3)), Px(cy(3)), 2); // D to C
    }

    static constexpr quint32 kHandleColour[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xAA00AA};
    for (qint64 i = 0; i < 4; ++i) {
        if (n <= i)
            continue;
        const double x = cx(i), y = cy(i);
        g.SetTransparency(50);
        g.SetForeColor(0x000000);
        // At scale 1 the black disc spans x - 5 to x + 5 and the coloured one x - 4 to x + 4,
        // leaving a one-pixel ring.
        g.FillOval(Px(x - 5.0 * s), Px(y - 5.0 * s), Px(10.0 * s), Px(10.0 * s));
        g.SetTransparency(0);
        g.SetForeColor(kHandleColour[i]);
        g.FillOval(Px(x - 4.0 * s), Px(y - 4.0 * s), Px(8.0 * s), Px(8.0 * s));
    }
}

} // namespace CurveRendering
