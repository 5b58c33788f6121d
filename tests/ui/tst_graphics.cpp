#include "ui/Graphics.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

QImage Blank(int w, int h, QRgb fill = 0)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// Bounding box of the pixels that differ from the fill colour.
QRect Ink(const QImage &img, QRgb fill = 0)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != fill) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Qt's alpha of a colour whose alpha byte is transparency, under a transparency percentage.
QColor Paint(quint32 argb, double transparency)
{
    QColor c(QRgb(argb & 0xFFFFFF));
    c.setAlphaF(float((255 - (argb >> 24)) / 255.0 * (1.0 - transparency / 100.0)));
    return c;
}

// Largest difference of a channel between two pictures of one size, and the pixels that differ
// by more than `beyond`.
std::pair<int, int> Difference(const QImage &a, const QImage &b, int beyond)
{
    int worst = 0, count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                    qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
            worst = std::max(worst, d);
            if (d > beyond)
                ++count;
        }
    return {worst, count};
}

int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

class tst_Graphics : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs a process in which nothing has yet started Qt's pool threads.
    void paintingHandsNothingToThePool();
    void saturatingTrunc_data();
    void saturatingTrunc();
    void fillColourAndTransparency_data();
    void fillColourAndTransparency();
    void thinAndWideFillsBlendAlike_data();
    void thinAndWideFillsBlendAlike();
    void emptyBoxesDrawNothing_data();
    void emptyBoxesDrawNothing();
    void onePixelLineCoversItsPixels();
    void joinedSegmentsBlendOnce();
    void longChainsKeepTheirShape();
    void hugeCoordinatesAreClipped();
    void textSitsOnItsBaseline();
    void textMetricsFollowFont();
    void rotatedTextReadsUpward();
    void recordingKeepsCallsAndSettings();
    void fillsKeepTheirOrder_data();
    void fillsKeepTheirOrder();
    void textAndFillsKeepTheirOrder();
    void strokesAreQtsStrokes_data();
    void strokesAreQtsStrokes();
    void thinnedCurvesStayOnTheCurve_data();
    void thinnedCurvesStayOnTheCurve();
    void touchedHoldsEverythingDrawn();
    void copyImageReplacesItsAreas();
};

void tst_Graphics::paintingHandsNothingToThePool()
{
    // Qt 6.4's raster engine hands large blends made outside its global thread pool to that
    // pool, one task per 64 pixel runs, starting a thread for each up to the pool's limit. The
    // picture is painted as one task on a thread of the pool, which then blends in place: at
    // most that one thread may appear.
    if (!QDir(QStringLiteral("/proc/self/task")).exists())
        QSKIP("needs /proc/self/task");
    if (QThreadPool::globalInstance()->maxThreadCount() < 3)
        QSKIP("a pool this small cannot tell one task from a hand-off");
    const int before = ThreadCount();
    QImage img(1100, 880, QImage::Format_ARGB32_Premultiplied);
    img.fill(0);
    {
        PainterGraphics g(&img);
        g.SetForeColor(0x203040);
        g.FillRect(0, 0, 1100, 880);
        g.SetTransparency(90);
        g.SetForeColor(0xFFFFFF);
        g.FillRect(80, 14, 1000, 800);
        g.SetTransparency(75);
        g.SetPenWidth(4);
        for (int i = 0; i < 800; ++i)
            g.DrawLine(80 + i, 814 - i, 81 + i, 813 - i);
        g.DrawLine(80, 814, 1080, 14);
        g.SetTransparency(50);
        g.FillOval(500, 300, 200, 200);
        g.SetTextFont(QStringLiteral("Arial"));
        g.SetTextSize(60.0f);
        g.DrawText(QStringLiteral("CONTROL INPUT"), 100, 860);
        TextShape up;
        up.text = QStringLiteral("OUTPUT");
        up.size = 60.0;
        up.rotation = -1.570795;
        up.horizontalAlignment = TextShape::AlignCenter;
        up.x = 60.0;
        up.y = 400.0;
        g.DrawTextShape(up, 0, 0);
        g.End();
    }
    QVERIFY2(
        ThreadCount() <= before + 1,
        qPrintable(QStringLiteral("%1 threads before, %2 after").arg(before).arg(ThreadCount())));
    QVERIFY(img.pixel(540, 400) != img.pixel(2, 2));
}

void tst_Graphics::saturatingTrunc_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<int>("out");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("positive fraction") << 130.9 << 130;
    QTest::newRow("negative fraction toward zero") << -2.5 << -2;
    QTest::newRow("minus half") << -0.5 << 0;
    QTest::newRow("nan") << std::nan("") << 0;
    QTest::newRow("+inf") << inf << kGraphicsCoordLimit;
    QTest::newRow("-inf") << -inf << -kGraphicsCoordLimit;
    QTest::newRow("huge") << 1e300 << kGraphicsCoordLimit;
    QTest::newRow("-huge") << -1e300 << -kGraphicsCoordLimit;
    QTest::newRow("2^31") << 2147483648.0 << kGraphicsCoordLimit;
    QTest::newRow("just inside") << kGraphicsCoordLimit - 0.5 << kGraphicsCoordLimit - 1;
    QTest::newRow("-just inside") << -kGraphicsCoordLimit + 0.5 << -kGraphicsCoordLimit + 1;
}

void tst_Graphics::saturatingTrunc()
{
    QFETCH(double, in);
    QFETCH(int, out);
    QCOMPARE(SaturatingTrunc(in), out);
}

void tst_Graphics::fillColourAndTransparency_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<double>("transparency");
    QTest::addColumn<int>("alpha"); // Qt alpha of the painted pixel over a transparent picture
    QTest::newRow("opaque") << 0x00FF0000u << 0.0 << 255;
    QTest::newRow("colour alpha is transparency") << 0x80FF0000u << 0.0 << 127;
    QTest::newRow("invisible colour") << 0xFFFF0000u << 0.0 << 0;
    QTest::newRow("transparency 90") << 0x00FF0000u << 90.0 << 26;
    QTest::newRow("both combine") << 0x80FF0000u << 50.0 << 64;
    QTest::newRow("transparency 100") << 0x00FF0000u << 100.0 << 0;
    QTest::newRow("transparency above 100") << 0x00FF0000u << 250.0 << 0;
    QTest::newRow("negative transparency is opaque") << 0x00FF0000u << -20.0 << 255;
    QTest::newRow("nan transparency is opaque") << 0x00FF0000u << std::nan("") << 255;
}

void tst_Graphics::fillColourAndTransparency()
{
    QFETCH(uint, colour);
    QFETCH(double, transparency);
    QFETCH(int, alpha);
    QImage img = Blank(10, 10);
    {
        PainterGraphics g(&img);
        g.SetTransparency(transparency);
        g.SetForeColor(colour);
        g.FillRect(2, 3, 4, 5);
    }
    QVERIFY(qAbs(qAlpha(img.pixel(3, 4)) - alpha) <= 1);
    if (alpha > 0)
        QCOMPARE(qRed(img.pixel(3, 4)), 255);
    QCOMPARE(img.pixel(1, 4), 0u); // outside the rectangle
    QCOMPARE(img.pixel(6, 4), 0u);
    QCOMPARE(img.pixel(3, 8), 0u);
    if (alpha > 0)
        QCOMPARE(Ink(img), QRect(2, 3, 4, 5));
}

void tst_Graphics::thinAndWideFillsBlendAlike_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<double>("transparency");
    QTest::newRow("premultiplied, half")
        << QImage::Format_ARGB32_Premultiplied << 0x00336699u << 50.0;
    QTest::newRow("premultiplied, colour alpha")
        << QImage::Format_ARGB32_Premultiplied << 0xBBBBBBBBu << 0.0;
    QTest::newRow("premultiplied, opaque")
        << QImage::Format_ARGB32_Premultiplied << 0x00FF6600u << 0.0;
    QTest::newRow("rgb32, half") << QImage::Format_RGB32 << 0x00336699u << 50.0;
    QTest::newRow("argb32, half") << QImage::Format_ARGB32 << 0x00336699u << 50.0;
    QTest::newRow("rgb888, half") << QImage::Format_RGB888 << 0x00336699u << 75.0;
}

void tst_Graphics::thinAndWideFillsBlendAlike()
{
    // Thin fills and one-pixel lines take a path of their own; they must look like the wide
    // fills QPainter does, over an opaque and over a half-transparent background.
    QFETCH(QImage::Format, format);
    QFETCH(uint, colour);
    QFETCH(double, transparency);
    for (const QRgb background : {qRgba(200, 100, 50, 255), qRgba(40, 40, 40, 128)}) {
        QImage img(60, 40, format);
        img.fill(QColor::fromRgba(background));
        {
            PainterGraphics g(&img);
            g.SetTransparency(transparency);
            g.SetForeColor(colour);
            g.FillRect(0, 0, 3, 40);   // thin
            g.DrawLine(5, 0, 5, 39);   // a one-pixel column
            g.DrawLine(7, 38, 11, 38); // a one-pixel row
            g.FillRect(20, 0, 30, 30); // wide
        }
        const QRgb wide = img.pixel(30, 10);
        for (const QPoint p : {QPoint(1, 10), QPoint(5, 10), QPoint(5, 39), QPoint(9, 38)}) {
            const QRgb thin = img.pixel(p);
            QVERIFY2(qAbs(qRed(thin) - qRed(wide)) <= 1 && qAbs(qGreen(thin) - qGreen(wide)) <= 1
                         && qAbs(qBlue(thin) - qBlue(wide)) <= 1
                         && qAbs(qAlpha(thin) - qAlpha(wide)) <= 1,
                     qPrintable(QStringLiteral("%1 vs %2 at %3,%4")
                                    .arg(thin, 8, 16)
                                    .arg(wide, 8, 16)
                                    .arg(p.x())
                                    .arg(p.y())));
        }
        QCOMPARE(img.pixel(4, 10), img.pixel(55, 35)); // untouched between them
    }

    // A copy of the picture held elsewhere keeps its pixels; the painted one gets both kinds.
    QImage shared(20, 20, format);
    shared.fill(Qt::white);
    const QImage copy = shared;
    {
        PainterGraphics g(&shared);
        g.SetForeColor(0x000000);
        g.FillRect(0, 0, 2, 20);
        g.FillRect(10, 0, 10, 20);
    }
    QCOMPARE(copy.pixel(0, 5), qRgb(255, 255, 255));
    QCOMPARE(copy.pixel(15, 5), qRgb(255, 255, 255));
    QCOMPARE(shared.pixel(0, 5), qRgb(0, 0, 0));
    QCOMPARE(shared.pixel(15, 5), qRgb(0, 0, 0));
}

void tst_Graphics::emptyBoxesDrawNothing_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("zero width") << 0 << 10;
    QTest::newRow("zero height") << 10 << 0;
    QTest::newRow("negative width") << -100 << 10;
    QTest::newRow("negative both") << -5 << -5;
}

void tst_Graphics::emptyBoxesDrawNothing()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QImage img = Blank(40, 40);
    {
        PainterGraphics g(&img);
        g.SetPenWidth(3);
        g.FillRect(20, 20, w, h);
        g.DrawRect(20, 20, w, h);
        g.FillOval(20, 20, w, h);
        g.DrawOval(20, 20, w, h);
    }
    QCOMPARE(Ink(img), QRect());
}

void tst_Graphics::onePixelLineCoversItsPixels()
{
    QImage img = Blank(30, 30, 0xFFFFFFFF);
    {
        PainterGraphics g(&img);
        g.SetForeColor(0x000000);
        g.DrawLine(10, 5, 10, 20);
        g.DrawLine(2, 25, 12, 25);
    }
    for (int y = 5; y <= 20; ++y)
        QCOMPARE(img.pixel(10, y), qRgb(0, 0, 0));
    for (int x = 2; x <= 12; ++x)
        QCOMPARE(img.pixel(x, 25), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(9, 12), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(11, 12), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(10, 4), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(10, 21), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(13, 25), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(6, 24), 0xFFFFFFFFu);
}

void tst_Graphics::joinedSegmentsBlendOnce()
{
    // Two segments meeting at (20, 10), half transparent: the joint must not be darker than
    // the rest of the line.
    QImage img = Blank(40, 20, 0xFFFFFFFF);
    {
        PainterGraphics g(&img);
        g.SetTransparency(50);
        g.SetForeColor(0x000000);
        g.SetPenWidth(3);
        g.DrawLine(5, 10, 20, 10);
        g.DrawLine(20, 10, 35, 10);
    }
    const int middle = qRed(img.pixel(12, 10));
    QVERIFY(middle > 100 && middle < 160);
    QCOMPARE(qRed(img.pixel(20, 10)), middle);
    QCOMPARE(qRed(img.pixel(28, 10)), middle);
}

void tst_Graphics::longChainsKeepTheirShape()
{
    // A V of one-pixel steps, drawn as a chain: the tip and both ends are painted, the inside of
    // the V is not.
    QImage img = Blank(120, 80, 0xFFFFFFFF);
    {
        PainterGraphics g(&img);
        g.SetForeColor(0x000000);
        g.SetPenWidth(3);
        int x = 10, y = 10;
        for (int i = 0; i < 50; ++i, ++x, ++y)
            g.DrawLine(x, y, x + 1, y + 1);
        for (int i = 0; i < 50; ++i, ++x, --y)
            g.DrawLine(x, y, x + 1, y - 1);
    }
    QCOMPARE(qRed(img.pixel(60, 60)), 0); // the tip
    QCOMPARE(qRed(img.pixel(10, 10)), 0);
    QCOMPARE(qRed(img.pixel(110, 10)), 0);
    QCOMPARE(qRed(img.pixel(35, 35)), 0);
    QCOMPARE(img.pixel(60, 40), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(60, 66), 0xFFFFFFFFu);
}

void tst_Graphics::hugeCoordinatesAreClipped()
{
    QImage img = Blank(50, 50);
    {
        PainterGraphics g(&img);
        g.SetForeColor(0x0000FF);
        g.SetPenWidth(4);
        // Entirely outside: nothing.
        g.DrawLine(-kGraphicsCoordLimit, -kGraphicsCoordLimit, -kGraphicsCoordLimit,
                   kGraphicsCoordLimit);
        g.DrawLine(kGraphicsCoordLimit, 0, kGraphicsCoordLimit, kGraphicsCoordLimit);
        g.FillOval(kGraphicsCoordLimit - 20, 10, 20, 20);
        g.FillOval(-kGraphicsCoordLimit, -kGraphicsCoordLimit, 20, 20);
        g.DrawText(QStringLiteral("far"), kGraphicsCoordLimit, 10);
        TextShape far;
        far.text = QStringLiteral("far");
        far.x = std::numeric_limits<double>::infinity();
        g.DrawTextShape(far, 0, 0);
        far.x = std::nan("");
        g.DrawTextShape(far, 0, 0);
    }
    QCOMPARE(Ink(img), QRect());

    // Partly inside: only what falls on the picture, along the right direction.
    {
        PainterGraphics g(&img);
        g.SetForeColor(0x0000FF);
        g.SetAntiAlias(false);
        g.DrawLine(10, 10, kGraphicsCoordLimit, kGraphicsCoordLimit);
    }
    QVERIFY(img.pixel(10, 10) != 0u);
    QVERIFY(img.pixel(30, 30) != 0u);
    QVERIFY(img.pixel(49, 49) != 0u);
    QCOMPARE(img.pixel(30, 20), 0u);
    QCOMPARE(img.pixel(9, 9), 0u);

    // A huge rectangle and oval that cover the picture fill it.
    QImage full = Blank(20, 20);
    {
        PainterGraphics g(&full);
        g.SetForeColor(0x00FF00);
        g.FillRect(-kGraphicsCoordLimit, -kGraphicsCoordLimit, 2 * kGraphicsCoordLimit,
                   2 * kGraphicsCoordLimit);
    }
    QCOMPARE(full.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(full.pixel(19, 19), qRgb(0, 255, 0));
    QImage oval = Blank(20, 20);
    {
        PainterGraphics g(&oval);
        g.SetForeColor(0x00FF00);
        g.FillOval(-kGraphicsCoordLimit / 2, -kGraphicsCoordLimit / 2, kGraphicsCoordLimit,
                   kGraphicsCoordLimit);
        g.SetPenWidth(2);
        g.DrawOval(-kGraphicsCoordLimit / 2, -kGraphicsCoordLimit / 2, kGraphicsCoordLimit,
                   kGraphicsCoordLimit);
        g.DrawRect(-kGraphicsCoordLimit / 2, -kGraphicsCoordLimit / 2, kGraphicsCoordLimit,
                   kGraphicsCoordLimit);
    }
    QCOMPARE(oval.pixel(10, 10), qRgb(0, 255, 0));

    // A huge oval whose left edge crosses the picture: filled right of the edge only.
    QImage edge = Blank(20, 20);
    {
        PainterGraphics g(&edge);
        g.SetForeColor(0x00FF00);
        g.FillOval(10, -kGraphicsCoordLimit / 2 + 10, kGraphicsCoordLimit, kGraphicsCoordLimit);
    }
    QCOMPARE(edge.pixel(9, 10), 0u);
    QCOMPARE(edge.pixel(11, 10), qRgb(0, 255, 0));
    QCOMPARE(edge.pixel(19, 0), qRgb(0, 255, 0));
}

void tst_Graphics::textSitsOnItsBaseline()
{
    QImage img = Blank(200, 60);
    {
        PainterGraphics g(&img);
        g.SetTextFont(QStringLiteral("Arial"));
        g.SetTextSize(18.0f);
        g.SetForeColor(0x000000);
        g.DrawText(QStringLiteral("FL 90"), 20, 40);
    }
    const QRect ink = Ink(img);
    QVERIFY(!ink.isNull());
    QVERIFY(ink.bottom() <= 40); // no descenders in "FL 90"
    QVERIFY(ink.bottom() >= 37);
    QVERIFY(ink.top() >= 40 - 18);
    QVERIFY(ink.left() >= 19 && ink.left() <= 24);
}

void tst_Graphics::textMetricsFollowFont()
{
    QImage img = Blank(10, 10);
    PainterGraphics g(&img);
    g.SetTextFont(QStringLiteral("No Such Family Anywhere")); // falls back quietly
    g.SetTextSize(9.0f);
    const double small = g.TextWidth(QStringLiteral("CONTROL INPUT"));
    const int smallH = g.TextHeight(QStringLiteral("CONTROL INPUT"), 1000);
    QVERIFY(small > 0.0);
    QVERIFY(smallH >= 9 && smallH <= 20);
    g.SetTextSize(18.0f);
    const double big = g.TextWidth(QStringLiteral("CONTROL INPUT"));
    QVERIFY(big > 1.7 * small && big < 2.3 * small);
    g.SetBold(true);
    QVERIFY(g.TextWidth(QStringLiteral("CONTROL INPUT")) > big);
    // A long text wrapped at a narrow width takes more lines.
    QVERIFY(g.TextHeight(QStringLiteral("one two three four"), 30)
            > g.TextHeight(QStringLiteral("one"), 1000));
}

void tst_Graphics::rotatedTextReadsUpward()
{
    QImage img = Blank(80, 200);
    TextShape s;
    s.text = QStringLiteral("OUTPUT");
    s.font = QStringLiteral("Arial");
    s.size = 20.0;
    s.bold = true;
    s.fillColor = 0x000000;
    s.rotation = -1.570795;
    s.horizontalAlignment = TextShape::AlignCenter;
    s.x = 50.0;
    s.y = 100.0;
    {
        PainterGraphics g(&img);
        g.DrawTextShape(s, 0, 0);
    }
    const QRect ink = Ink(img);
    QVERIFY(!ink.isNull());
    QVERIFY(ink.height() > 2 * ink.width()); // runs vertically
    QVERIFY(ink.right() <= 51);              // glyphs stand left of the baseline: reads upward
    QVERIFY(ink.left() >= 50 - 22);
    QVERIFY(qAbs((ink.top() + ink.bottom()) / 2 - 100) <= 3); // centred on the anchor
}

void tst_Graphics::recordingKeepsCallsAndSettings()
{
    RecordingGraphics g(550, 440);
    QCOMPARE(g.Width(), 550);
    QCOMPARE(g.Height(), 440);
    g.SetTransparency(75);
    g.SetForeColor(0x0066FF);
    g.SetPenWidth(4);
    g.DrawLine(1, 2, 3, 4);
    g.SetTextSize(9.0f);
    QCOMPARE(g.TextWidth(QStringLiteral("10")), 9.0);
    QCOMPARE(g.TextHeight(QStringLiteral("10"), 1000), 11);
    g.SetBold(true);
    QCOMPARE(g.TextWidth(QStringLiteral("10")), 9.9);
    g.DrawText(QStringLiteral("FL"), 7, 8);
    g.FillOval(-35, 2, 10, 10);

    const auto lines = g.CallsOf(GraphicsCall::Op::Line);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].x1, 1);
    QCOMPARE(lines[0].y2, 4);
    QCOMPARE(lines[0].color, 0x0066FFu);
    QCOMPARE(lines[0].transparency, 75.0);
    QCOMPARE(lines[0].penWidth, 4);
    const auto texts = g.CallsOf(GraphicsCall::Op::Text);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0].text, QStringLiteral("FL"));
    QVERIFY(texts[0].bold);
    QCOMPARE(texts[0].textSize, 9.0f);
    const auto ovals = g.CallsOf(GraphicsCall::Op::FillOval);
    QCOMPARE(ovals.size(), 1);
    QCOMPARE(QRect(ovals[0].x1, ovals[0].y1, ovals[0].x2, ovals[0].y2), QRect(-35, 2, 10, 10));
    QCOMPARE(g.Calls().size(), 8);
    QCOMPARE(g.Calls()[0].op, GraphicsCall::Op::SetTransparency);
}

void tst_Graphics::fillsKeepTheirOrder_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("rgb32") << QImage::Format_RGB32;
    QTest::newRow("argb32") << QImage::Format_ARGB32;
}

void tst_Graphics::fillsKeepTheirOrder()
{
    // Fills are held and blended row by row; the picture must be that of painting them one by
    // one: a background, a plot over it, grid columns of one colour (one of them twice), a row
    // in another colour across them, more columns, fills reaching outside the picture and
    // fills over an opaque one that covers them only in part.
    struct Op
    {
        QRect r;
        quint32 colour;
        double transparency;
    };
    const QList<Op> ops = {
        {{0, 0, 120, 90}, 0x00406080, 0},   {{10, 5, 100, 80}, 0x00FFFFFF, 90},
        {{10, 5, 1, 81}, 0xBBBBBBBB, 0},    {{20, 5, 1, 81}, 0xBBBBBBBB, 0},
        {{20, 5, 1, 81}, 0xBBBBBBBB, 0},    {{30, 5, 1, 81}, 0xBBBBBBBB, 0},
        {{10, 40, 101, 1}, 0x00AA0000, 50}, {{40, 5, 1, 81}, 0xBBBBBBBB, 0},
        {{50, 5, 1, 60}, 0xBBBBBBBB, 0},    {{-20, 60, 200, 50}, 0x00336699, 25},
        {{60, 10, 30, 30}, 0x00FF8800, 0},  {{50, 20, 60, 10}, 0x00008800, 60},
        {{65, 15, 20, 20}, 0x20FFFF00, 30}, {{0, 0, 3, 90}, 0x00000000, 40},
    };
    QFETCH(QImage::Format, format);
    QImage mine(120, 90, format);
    mine.fill(QColor(10, 20, 30, 128));
    QImage reference = mine;
    {
        PainterGraphics g(&mine);
        for (const Op &op : ops) {
            g.SetTransparency(op.transparency);
            g.SetForeColor(op.colour);
            g.FillRect(op.r.x(), op.r.y(), op.r.width(), op.r.height());
        }
    }
    {
        QPainter p(&reference);
        for (const Op &op : ops)
            p.fillRect(op.r, Paint(op.colour, op.transparency));
    }
    const auto [worst, count] = Difference(mine, reference, 2);
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("worst %1 in %2 pixels").arg(worst).arg(count)));
}

void tst_Graphics::textAndFillsKeepTheirOrder()
{
    // Fills held back may be painted after a text only where the text cannot fall: a fill
    // under the text stays under it, one over it stays over it.
    QImage mine(160, 120, QImage::Format_ARGB32_Premultiplied);
    mine.fill(Qt::white);
    QImage reference = mine;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    font.setBold(true);
    {
        PainterGraphics g(&mine);
        g.SetTransparency(50);
        g.SetForeColor(0x00FF0000);
        g.FillRect(0, 0, 160, 60);
        g.SetTransparency(0);
        g.SetForeColor(0x00000000);
        g.SetTextFont(QStringLiteral("Arial"));
        g.SetTextSize(20.0f);
        g.SetBold(true);
        g.DrawText(QStringLiteral("FL 90"), 10, 40);
        TextShape up;
        up.text = QStringLiteral("OUT");
        up.font = QStringLiteral("Arial");
        up.size = 20.0;
        up.bold = true;
        up.rotation = -1.570795;
        up.x = 140.0;
        up.y = 110.0;
        g.DrawTextShape(up, 0, 0);
        g.SetTransparency(40);
        g.SetForeColor(0x000000FF);
        g.FillRect(30, 20, 130, 100);
        g.FillRect(35, 25, 1, 90);
    }
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(QRect(0, 0, 160, 60), Paint(0x00FF0000, 50));
        p.setFont(font);
        p.setPen(QColor(Qt::black));
        p.drawText(QPointF(10, 40), QStringLiteral("FL 90"));
        p.save();
        p.translate(140.0, 110.0);
        p.rotate(-1.570795 * 180.0 / std::numbers::pi);
        p.drawText(QPointF(0, 0), QStringLiteral("OUT"));
        p.restore();
        p.fillRect(QRect(30, 20, 130, 100), Paint(0x000000FF, 40));
        p.fillRect(QRect(35, 25, 1, 90), Paint(0x000000FF, 40));
    }
    const auto [worst, count] = Difference(mine, reference, 2);
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("worst %1 in %2 pixels").arg(worst).arg(count)));
}

namespace {

// Qt's own stroke of the polyline through the points' pixel centres: square ends, mitred joins.
QImage QtStroke(const QPolygonF &line, int pen, double transparency, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen qpen(Paint(0x00102030, transparency));
    qpen.setWidth(pen);
    qpen.setCapStyle(Qt::SquareCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    p.setPen(qpen);
    if (line.size() == 1)
        p.drawPoint(line.first());
    else
        p.drawPolyline(line);
    return img;
}

QImage Mine(const QList<QPoint> &points, int pen, double transparency, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    PainterGraphics g(&img);
    g.SetPenWidth(pen);
    g.SetTransparency(transparency);
    g.SetForeColor(0x00102030);
    for (qsizetype i = 1; i < points.size(); ++i)
        g.DrawLine(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    g.End();
    return img;
}

QPolygonF Centres(const QList<QPoint> &points)
{
    QPolygonF line;
    for (const QPoint &pt : points)
        if (line.isEmpty() || line.last() != QPointF(pt) + QPointF(0.5, 0.5))
            line << QPointF(pt) + QPointF(0.5, 0.5);
    return line;
}

} // namespace

void tst_Graphics::strokesAreQtsStrokes_data()
{
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<int>("pen");
    QTest::addColumn<double>("transparency");
    QTest::newRow("dot") << QList<QPoint>{{20, 20}, {20, 20}} << 4 << 0.0;
    QTest::newRow("row") << QList<QPoint>{{5, 10}, {60, 10}} << 4 << 0.0;
    QTest::newRow("odd pen column") << QList<QPoint>{{30, 5}, {30, 50}} << 3 << 0.0;
    QTest::newRow("diagonal") << QList<QPoint>{{5, 5}, {70, 48}} << 3 << 0.0;
    QTest::newRow("steep, translucent") << QList<QPoint>{{40, 2}, {46, 55}} << 2 << 75.0;
    QTest::newRow("right angle") << QList<QPoint>{{10, 10}, {40, 40}, {70, 10}} << 4 << 0.0;
    QTest::newRow("sharp turn") << QList<QPoint>{{10, 10}, {70, 25}, {10, 40}} << 4 << 0.0;
    QTest::newRow("gentle bends, translucent")
        << QList<QPoint>{{5, 50}, {25, 40}, {45, 34}, {65, 31}, {75, 12}} << 4 << 75.0;
    QTest::newRow("tall zigzag") << QList<QPoint>{{10, 2}, {20, 57}, {30, 3}, {40, 58}} << 3
                                 << 50.0;
}

void tst_Graphics::strokesAreQtsStrokes()
{
    // Thick lines are Qt's own strokes, square ended, whether drawn as one line or a chain of a
    // few, and a chain split into bands of rows for the raster engine's sake looks the same.
    QFETCH(QList<QPoint>, points);
    QFETCH(int, pen);
    QFETCH(double, transparency);
    const QSize size(80, 60);
    const QImage mine = Mine(points, pen, transparency, size);
    const QImage reference = QtStroke(Centres(points), pen, transparency, size);
    const auto [worst, count] = Difference(mine, reference, 8);
    QVERIFY2(worst <= 8,
             qPrintable(QStringLiteral("worst %1, %2 pixels beyond 8").arg(worst).arg(count)));
    QCOMPARE(Ink(mine, 0xFFFFFFFF), Ink(reference, 0xFFFFFFFF));
}

void tst_Graphics::thinnedCurvesStayOnTheCurve_data()
{
    QTest::addColumn<int>("pen");
    QTest::addColumn<double>("transparency");
    QTest::addColumn<double>("slope"); // of the curve's steepest part
    QTest::newRow("pen 4, 75 % see-through") << 4 << 75.0 << 1.0;
    QTest::newRow("pen 4, 25 % see-through") << 4 << 25.0 << 1.0;
    QTest::newRow("pen 2, opaque") << 2 << 0.0 << 1.0;
    QTest::newRow("steep, pen 3") << 3 << 0.0 << 4.0;
}

void tst_Graphics::thinnedCurvesStayOnTheCurve()
{
    // A curve traced a pixel at a time arrives as a staircase of truncated points, hundreds of
    // them; the layer strokes it through far fewer, passing within a third of a pixel of the
    // pixels the points lie in. Its stroke may lie that much further from the curve's own
    // stroke than the staircase's stroke does, no more, and must have lost no part of it.
    QFETCH(int, pen);
    QFETCH(double, transparency);
    QFETCH(double, slope);
    const QSize size(240, 200);
    QList<QPoint> steps;
    QPolygonF exact;
    for (int i = 0; i <= 200; ++i) {
        const double x = 20.0 + i, t = i / 200.0;
        const double y = 180.0 - 160.0 * (slope > 1.0 ? std::pow(t, slope) : std::sqrt(t));
        exact << QPointF(x, y);
        steps << QPoint(int(x), int(y));
    }
    const QImage curve = QtStroke(exact, pen, transparency, size);
    const QImage staircase = QtStroke(Centres(steps), pen, transparency, size);
    const QImage mine = Mine(steps, pen, transparency, size);
    const auto [stairWorst, stairCount] = Difference(staircase, curve, 24);
    const auto [mineWorst, mineCount] = Difference(mine, curve, 24);
    // A third of a pixel of the stroke's colour (0x102030 over white) at its opacity.
    const int third = int(255.0 / 3.0 * (1.0 - transparency / 100.0));
    QVERIFY2(mineWorst <= stairWorst + third && mineCount <= stairCount + stairCount / 4,
             qPrintable(QStringLiteral("thinned: worst %1, %2 pixels beyond 24; staircase: "
                                       "worst %3, %4")
                            .arg(mineWorst)
                            .arg(mineCount)
                            .arg(stairWorst)
                            .arg(stairCount)));
    const QRect ink = Ink(mine, 0xFFFFFFFF);
    QVERIFY(qAbs(ink.left() - Ink(staircase, 0xFFFFFFFF).left()) <= 1);
    QVERIFY(qAbs(ink.right() - Ink(staircase, 0xFFFFFFFF).right()) <= 1);
    QVERIFY(qAbs(ink.top() - Ink(staircase, 0xFFFFFFFF).top()) <= 1);
    QVERIFY(qAbs(ink.bottom() - Ink(staircase, 0xFFFFFFFF).bottom()) <= 1);
}

void tst_Graphics::touchedHoldsEverythingDrawn()
{
    // What the editor restores between pictures: every pixel a drawing call changed must lie in
    // a rectangle Touched() names.
    const QSize size(300, 200);
    QImage blank(size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage img = blank;
    PainterGraphics g(&img);
    g.SetPenWidth(4);
    g.SetTransparency(25);
    g.SetForeColor(0x00FF6600);
    int x = 10, y = 190;
    for (int i = 0; i < 280; ++i, ++x) { // a chain, thinned before it is stroked
        const int ny = 190 - int(180.0 * std::sqrt(i / 280.0));
        g.DrawLine(x, y, x + 1, ny);
        y = ny;
    }
    g.SetPenWidth(3);
    g.DrawLine(20, 10, 290, 150); // a single line with square ends
    g.DrawLine(150, 100, 150, 100);
    g.SetPenWidth(1);
    g.DrawLine(5, 5, 5, 195); // a grid line
    g.SetTransparency(50);
    g.FillOval(200, 20, 20, 20);
    g.FillRect(-5, 180, 30, 40);
    g.End();
    for (int py = 0; py < size.height(); ++py)
        for (int px = 0; px < size.width(); ++px) {
            if (img.pixel(px, py) == blank.pixel(px, py))
                continue;
            bool held = false;
            for (const QRect &r : g.Touched())
                held = held || r.contains(px, py);
            QVERIFY2(held, qPrintable(QStringLiteral("(%1, %2) changed").arg(px).arg(py)));
        }
}

void tst_Graphics::copyImageReplacesItsAreas()
{
    // A kept layer copied back over the picture: everywhere, or only within the areas given (and
    // their 8-pixel tiles), at once when nothing waits to be painted and in its turn when
    // something does.
    QImage layer(60, 40, QImage::Format_RGB32);
    layer.fill(qRgb(10, 20, 30));
    for (const bool first : {true, false}) {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        PainterGraphics g(&img);
        if (!first) {
            g.SetForeColor(0x0000FF00);
            g.FillRect(0, 0, 60, 40); // under the copy: covered by it
        }
        g.CopyImage(layer,
                    first ? std::vector<QRect>{QRect(5, 5, 10, 10), QRect(50, 30, 20, 20)}
                          : std::vector<QRect>{});
        g.SetForeColor(0x00FF0000);
        g.FillRect(30, 0, 1, 40); // over the copy
        g.End();
        QCOMPARE(img.pixel(30, 20), qRgb(255, 0, 0));
        if (first) {
            QCOMPARE(img.pixel(5, 5), layer.pixel(5, 5));
            QCOMPARE(img.pixel(14, 14), layer.pixel(14, 14));
            QCOMPARE(img.pixel(59, 39), layer.pixel(59, 39));
            QCOMPARE(img.pixel(20, 20), qRgb(255, 255, 255)); // in no area's tile
            QCOMPARE(img.pixel(40, 35), qRgb(255, 255, 255));
            QCOMPARE(img.pixel(47, 39), qRgb(255, 255, 255));
        } else {
            QCOMPARE(img.pixel(0, 0), layer.pixel(0, 0));
            QCOMPARE(img.pixel(59, 39), layer.pixel(59, 39));
        }
    }
}

QTEST_MAIN(tst_Graphics)
#include "tst_graphics.moc"
