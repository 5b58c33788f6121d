// make_aboutbox OUT.png: draws the about window's picture, 600 x 300 logical pixels at twice
// that resolution, and writes it as a PNG. The picture in the source tree (AboutBox.png beside
// this file) was made with it; build the target flex_make_aboutbox and run it again after a
// change here:
//
//   cmake --build build --target flex_make_aboutbox
//   build/src/windows/flex_make_aboutbox src/windows/art/AboutBox.png
//
// The window lays its version label (291, 51, 292 x 20) and its two link areas (356, 150,
// 179 x 23 and 294, 268, 157 x 19) over the picture, so the texts under those areas are drawn
// here at exactly those places.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int Width = 600;
constexpr int Height = 300;
constexpr int Scale = 2;

// The plot on the left: a square of curve space 0..1 on both axes.
const QRectF Plot(38, 34, 226, 226);

QPointF toPlot(double x, double y)
{
    return {Plot.left() + x * Plot.width(), Plot.bottom() - y * Plot.height()};
}

// A cubic Bezier from (0,0) to (1,1) through two control points, at parameter t.
QPointF bezier(const QPointF &a, const QPointF &b, double t)
{
    const double u = 1.0 - t;
    const double x = 3 * u * u * t * a.x() + 3 * u * t * t * b.x() + t * t * t;
    const double y = 3 * u * u * t * a.y() + 3 * u * t * t * b.y() + t * t * t;
    return {x, y};
}

// The curve's output at input x, found by bisection on t (x grows with t for these points).
double outputAt(const QPointF &a, const QPointF &b, double x)
{
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (bezier(a, b, mid).x() < x)
            lo = mid;
        else
            hi = mid;
    }
    return bezier(a, b, (lo + hi) / 2).y();
}

void drawBackground(QPainter &p)
{
    QLinearGradient sky(0, 0, Width, Height);
    sky.setColorAt(0.0, QColor(0x24, 0x30, 0x3e));
    sky.setColorAt(0.55, QColor(0x16, 0x1e, 0x28));
    sky.setColorAt(1.0, QColor(0x0c, 0x11, 0x17));
    p.fillRect(QRectF(0, 0, Width, Height), sky);

    // A soft light behind the title.
    QRadialGradient glow(QPointF(437, 40), 190);
    glow.setColorAt(0.0, QColor(0x3d, 0x6f, 0x9e, 70));
    glow.setColorAt(1.0, QColor(0x3d, 0x6f, 0x9e, 0));
    p.fillRect(QRectF(0, 0, Width, Height), glow);
}

void drawPlot(QPainter &p)
{
    p.fillRect(Plot, QColor(0x0f, 0x16, 0x1e));

    // Fine grid every 5 %, coarse every 25 %.
    for (int i = 0; i <= 20; ++i) {
        const double f = i / 20.0;
        const bool coarse = i % 5 == 0;
        p.setPen(
            QPen(coarse ? QColor(0x3a, 0x4a, 0x5c) : QColor(0x22, 0x2d, 0x39), coarse ? 1.0 : 0.6));
        p.drawLine(toPlot(f, 0), toPlot(f, 1));
        p.drawLine(toPlot(0, f), toPlot(1, f));
    }

    const QPointF a(0.12, 0.62);
    const QPointF b(0.58, 0.08);

    // Acceleration and deceleration zones, faintly, at the two ends.
    p.fillRect(QRectF(toPlot(0, 1), toPlot(0.18, 0)), QColor(0x49, 0x8b, 0x5a, 28));
    p.fillRect(QRectF(toPlot(0.82, 1), toPlot(1, 0)), QColor(0xb0, 0x5a, 0x3c, 28));

    // Handle paths and handles.
    p.setPen(QPen(QColor(0x8c, 0x99, 0xa6, 150), 1.0, Qt::DashLine));
    p.drawLine(toPlot(0, 0), toPlot(a.x(), a.y()));
    p.drawLine(toPlot(1, 1), toPlot(b.x(), b.y()));

    // The curve at full resolution, with a glow under it.
    QPainterPath curve;
    curve.moveTo(toPlot(0, 0));
    for (int i = 1; i <= 200; ++i) {
        const QPointF c = bezier(a, b, i / 200.0);
        curve.lineTo(toPlot(c.x(), c.y()));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4f, 0xb3, 0xff, 60), 7.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(curve);
    p.setPen(QPen(QColor(0x7c, 0xc8, 0xff), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(curve);

    // What a console stores: one output per input step, drawn as coarse steps of 4 levels
    // that follow the curve through the middle of each step.
    QPainterPath steps;
    steps.moveTo(toPlot(0, 0));
    for (int level = 0; level < 100; level += 4) {
        const double x = level / 100.0;
        const double y = outputAt(a, b, x + 0.02);
        steps.lineTo(toPlot(x, y));
        steps.lineTo(toPlot(x + 0.04, y));
    }
    steps.lineTo(toPlot(1, 1));
    p.setPen(QPen(QColor(0xf0, 0x8a, 0x3c, 210), 1.3));
    p.drawPath(steps);

    // Control-point handles.
    for (const QPointF &c : {a, b}) {
        p.setPen(QPen(QColor(0xff, 0xff, 0xff, 220), 1.2));
        p.setBrush(QColor(0xe0, 0x3a, 0x2f));
        p.drawEllipse(toPlot(c.x(), c.y()), 4.5, 4.5);
    }

    // Frame and axis words.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x5a, 0x6b, 0x7d), 1.0));
    p.drawRect(Plot);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(8);
    small.setBold(true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(small);
    p.setPen(QColor(0x6f, 0x80, 0x92));
    p.drawText(QRectF(Plot.left(), Plot.bottom() + 5, Plot.width(), 12), Qt::AlignCenter,
               QStringLiteral("CONTROL INPUT"));
    p.save();
    p.translate(Plot.left() - 9, Plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-Plot.height() / 2, -6, Plot.height(), 12), Qt::AlignCenter,
               QStringLiteral("OUTPUT"));
    p.restore();
}

void drawText(QPainter &p)
{
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(40);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(title);
    p.setPen(QColor(0xf4, 0xf7, 0xfa));
    p.drawText(QRectF(291, 6, 292, 44), Qt::AlignCenter, QStringLiteral("Flexigraph"));

    p.setPen(QPen(QColor(0x3f, 0x51, 0x64), 1.0));
    p.drawLine(QPointF(321, 84.5), QPointF(553, 84.5));

    QFont body(QStringLiteral("Arial"));
    body.setPixelSize(13);
    p.setFont(body);
    p.setPen(QColor(0xaa, 0xb7, 0xc4));
    p.drawText(QRectF(291, 92, 292, 18), Qt::AlignCenter,
               QStringLiteral("Response curves for lighting consoles"));

    QFont note(QStringLiteral("Arial"));
    note.setPixelSize(11);
    p.setFont(note);
    p.setPen(QColor(0x84, 0x93, 0xa2));
    p.drawText(QRectF(356, 132, 179, 16), Qt::AlignCenter, QStringLiteral("Written by"));

    QFont link(QStringLiteral("Arial"));
    link.setPixelSize(15);
    link.setUnderline(true);
    p.setFont(link);
    p.setPen(QColor(0x6f, 0xb8, 0xff));
    p.drawText(QRectF(356, 150, 179, 23), Qt::AlignCenter, QStringLiteral("the author's page"));

    p.setFont(note);
    p.setPen(QColor(0x84, 0x93, 0xa2));
    p.drawText(QRectF(291, 196, 292, 16), Qt::AlignCenter,
               QStringLiteral("Bezier and acceleration curves,"));
    p.drawText(QRectF(291, 211, 292, 16), Qt::AlignCenter,
               QStringLiteral("typed into the console over OSC."));
    p.drawText(QRectF(294, 251, 157, 16), Qt::AlignCenter, QStringLiteral("Made by"));

    QFont maker(QStringLiteral("Arial"));
    maker.setPixelSize(13);
    maker.setUnderline(true);
    p.setFont(maker);
    p.setPen(QColor(0x6f, 0xb8, 0xff));
    p.drawText(QRectF(294, 268, 157, 19), Qt::AlignCenter, QStringLiteral("flexigraph.org"));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QImage image(Width * Scale, Height * Scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(Scale, Scale);
    drawBackground(p);
    drawPlot(p);
    drawText(p);
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
