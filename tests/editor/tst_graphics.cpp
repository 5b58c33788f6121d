/*
 * Qt Test cases check two drawing back ends declared in Graphics.h: PainterGraphics, which paints
 * onto a QImage, and RecordingGraphics, which logs each call. Blank makes an ARGB32 picture filled
 * with one colour, and Ink finds the bounding box of pixels that differ from that fill. Each check
 * therefore reduces to reading single pixels or the Ink box. Each test paints inside its own
 * block, so the PainterGraphics is destroyed before any pixel is read. The test that only measures
 * text is the one exception.
 */
#include "Graphics.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Fill defaults to 0, which is fully transparent black, so any paint with nonzero alpha or colour
// counts as ink.
QImage Blank(int w, int h, QRgb fill = 0)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// Bounding box of the pixels that differ from the fill colour.
QRect Ink(const QImage &img, QRgb fill = 0)
{
    // l and t start past the far edges and r and b start at -1, so the first differing pixel sets
    // all four bounds.
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != fill) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // r stays -1 only when no pixel differs, and then the result is a null QRect. The two-point
    // QRect constructor is inclusive: ink at (2,3) through (5,7) gives QRect(2,3,4,5).
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

} // namespace

// Each private slot runs as one test. A slot named X_data supplies the rows that slot X reads
// through QFETCH.
class tst_Graphics : public QObject
{
    Q_OBJECT

private slots:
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
};

void tst_Graphics::saturatingTrunc_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<int>("out");
    const double inf = std::numeric_limits<double>::infinity();
    // Rows show that truncation goes toward zero, so -2.5 gives -2 and -0.5 gives 0. NaN gives 0,
    // and anything beyond the limit, including 2^31 which overflows int, clamps to plus or minus
    // kGraphicsCoordLimit.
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
    // Half a unit inside the limit truncates to one below it, so values below the limit are
    // truncated, not clamped.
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
    // The colour's top byte acts as transparency: 0x80 gives 255 - 128 = 127. Transparency is a
    // percentage that scales what is left: 90 gives 255 * 0.1 = 25.5, checked as 26. Both 0x80 and
    // 50 give about 127 * 0.5 = 64. Values of 100 or more give 0, while negative or NaN values
    // behave as 0.
    QTest::addColumn<int>("alpha");   // Qt alpha of the painted pixel over a transparent picture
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
    // Alpha is allowed to differ by 1 to absorb rounding in the blend.
    QVERIFY(qAbs(qAlpha(img.pixel(3, 4)) - alpha) <= 1);
    // Red is only meaningful when some alpha was painted; with alpha 0 the pixel may stay fully
    // zero.
    if (alpha > 0)
        QCOMPARE(qRed(img.pixel(3, 4)), 255);
    // Pixels just left of, right of and below the 2..5 by 3..7 rectangle must stay at the zero
    // fill.
    QCOMPARE(img.pixel(1, 4), 0u);   // outside the rectangle
    QCOMPARE(img.pixel(6, 4), 0u);
    QCOMPARE(img.pixel(3, 8), 0u);
    // With visible paint, the ink box must equal the requested rectangle exactly, so width and
    // height are counts of pixels.
    if (alpha > 0)
        QCOMPARE(Ink(img), QRect(2, 3, 4, 5));
}

void tst_Graphics::thinAndWideFillsBlendAlike_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<double>("transparency");
    // Rows cover premultiplied, plain ARGB and formats without alpha, where the alpha of the
    // background is dropped on fill.
    QTest::newRow("premultiplied, half") << QImage::Format_ARGB32_Premultiplied << 0x00336699u << 50.0;
    QTest::newRow("premultiplied, colour alpha") << QImage::Format_ARGB32_Premultiplied << 0xBBBBBBBBu << 0.0;
    QTest::newRow("premultiplied, opaque") << QImage::Format_ARGB32_Premultiplied << 0x00FF6600u << 0.0;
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
    // The second background has alpha 128, so blending over partial alpha is compared too, not
    // only blending over opaque pixels.
    for (const QRgb background : {qRgba(200, 100, 50, 255), qRgba(40, 40, 40, 128)}) {
        QImage img(60, 40, format);
        img.fill(QColor::fromRgba(background));
        {
            PainterGraphics g(&img);
            g.SetTransparency(transparency);
            g.SetForeColor(colour);
            g.FillRect(0, 0, 3, 40);       // thin
            g.DrawLine(5, 0, 5, 39);       // a one-pixel column
            g.DrawLine(7, 38, 11, 38);     // a one-pixel row
            g.FillRect(20, 0, 30, 30);     // wide
        }
        // (30,10) lies inside the wide fill, which is the reference every thin sample must match.
        const QRgb wide = img.pixel(30, 10);
        // The samples are inside the 3-pixel fill, in the middle and at the end of the column
        // line, and inside the row line. Checking (5,39) shows the line's last endpoint is
        // painted.
        for (const QPoint p : {QPoint(1, 10), QPoint(5, 10), QPoint(5, 39), QPoint(9, 38)}) {
            const QRgb thin = img.pixel(p);
            // Each channel may differ by 1, to allow for rounding differences between the two
            // blending paths.
            QVERIFY2(qAbs(qRed(thin) - qRed(wide)) <= 1 && qAbs(qGreen(thin) - qGreen(wide)) <= 1
                         && qAbs(qBlue(thin) - qBlue(wide)) <= 1 && qAbs(qAlpha(thin) - qAlpha(wide)) <= 1,
                     qPrintable(QStringLiteral("%1 vs %2 at %3,%4").arg(thin, 8, 16).arg(wide, 8, 16).arg(p.x()).arg(p.y())));
        }
        // Both (4,10) and (55,35) lie outside every shape, so they must still hold the same
        // background.
        QCOMPARE(img.pixel(4, 10), img.pixel(55, 35));   // untouched between them
    }

    // A copy of the picture held elsewhere keeps its pixels; the painted one gets both kinds.
    QImage shared(20, 20, format);
    shared.fill(Qt::white);
    // QImage shares pixel data between copies. This copy must still read white after the original
    // is painted, through both the thin and the wide path.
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
    // Negative sizes must not be normalised into a box that extends the other way.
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
        // A 3-pixel pen would spill outside a degenerate box if outlines were drawn anyway.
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
    // Both endpoints are inclusive: the column covers y 5..20 and the row covers x 2..12.
    for (int y = 5; y <= 20; ++y)
        QCOMPARE(img.pixel(10, y), qRgb(0, 0, 0));
    for (int x = 2; x <= 12; ++x)
        QCOMPARE(img.pixel(x, 25), qRgb(0, 0, 0));
    // Side neighbours and pixels one past each end must stay white, so a one-pixel line leaves no
    // antialiased fringe.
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
    // Black at 50% over white gives red near 127. The range 100..160 allows for how the blend
    // rounds.
    const int middle = qRed(img.pixel(12, 10));
    QVERIFY(middle > 100 && middle < 160);
    // The joint at (20,10) must equal the middle of a segment. This fails if the overlapping ends
    // of the two segments are blended twice.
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
        // The first arm goes from (10,10) down to (60,60) in 50 diagonal steps. The second climbs
        // back to (110,10).
        for (int i = 0; i < 50; ++i, ++x, ++y)
            g.DrawLine(x, y, x + 1, y + 1);
        for (int i = 0; i < 50; ++i, ++x, --y)
            g.DrawLine(x, y, x + 1, y - 1);
    }
    // (35,35) lies on the first arm. (60,40) sits inside the V above the tip, and (60,66) lies six
    // pixels below the tip, beyond the 3-pixel pen.
    QCOMPARE(qRed(img.pixel(60, 60)), 0);   // the tip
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
        g.DrawLine(-kGraphicsCoordLimit, -kGraphicsCoordLimit, -kGraphicsCoordLimit, kGraphicsCoordLimit);
        g.DrawLine(kGraphicsCoordLimit, 0, kGraphicsCoordLimit, kGraphicsCoordLimit);
        g.FillOval(kGraphicsCoordLimit - 20, 10, 20, 20);
        g.FillOval(-kGraphicsCoordLimit, -kGraphicsCoordLimit, 20, 20);
        g.DrawText(QStringLiteral("far"), kGraphicsCoordLimit, 10);
        TextShape far;
        far.text = QStringLiteral("far");
        // An infinite or NaN text position must draw nothing rather than land at some clamped
        // spot.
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
        // Antialiasing is off, so the diagonal from (10,10) toward (limit, limit) sets exact
        // pixels. (30,30) and (49,49) lie on it, while (30,20) is off it and (9,9) lies before its
        // start.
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
        // The rectangle spans from minus the limit to plus the limit, so every pixel of the 20x20
        // picture is inside.
        g.FillRect(-kGraphicsCoordLimit, -kGraphicsCoordLimit, 2 * kGraphicsCoordLimit, 2 * kGraphicsCoordLimit);
    }
    QCOMPARE(full.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(full.pixel(19, 19), qRgb(0, 255, 0));
    QImage oval = Blank(20, 20);
    {
        PainterGraphics g(&oval);
        g.SetForeColor(0x00FF00);
        // The oval is centred on the origin with radius half the limit, so the whole picture is
        // deep inside it. The outline and rectangle drawn on top lie far off the picture and must
        // leave the green centre.
        g.FillOval(-kGraphicsCoordLimit / 2, -kGraphicsCoordLimit / 2, kGraphicsCoordLimit, kGraphicsCoordLimit);
        g.SetPenWidth(2);
        g.DrawOval(-kGraphicsCoordLimit / 2, -kGraphicsCoordLimit / 2, kGraphicsCoordLimit, kGraphicsCoordLimit);
        g.DrawRect(-kGraphicsCoordLimit / 2, -kGraphicsCoordLimit / 2, kGraphicsCoordLimit, kGraphicsCoordLimit);
    }
    QCOMPARE(oval.pixel(10, 10), qRgb(0, 255, 0));

    // A huge oval whose left edge crosses the picture: filled right of the edge only.
    QImage edge = Blank(20, 20);
    {
        PainterGraphics g(&edge);
        g.SetForeColor(0x00FF00);
        // The left edge is at x = 10, and the vertical centre is -limit/2 + 10 + limit/2 = 10. The
        // leftmost point is therefore (10,10), with (9,10) outside and (11,10) inside. Because the
        // curve is so large, (19,0) is still inside.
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
        // The y argument is the baseline, so glyph bottoms sit at y 40 and cap tops about 18
        // pixels above it.
        g.DrawText(QStringLiteral("FL 90"), 20, 40);
    }
    const QRect ink = Ink(img);
    QVERIFY(!ink.isNull());
    QVERIFY(ink.bottom() <= 40);          // no descenders in "FL 90"
    QVERIFY(ink.bottom() >= 37);
    QVERIFY(ink.top() >= 40 - 18);
    // A small side bearing is allowed: ink may start one pixel before x 20 or up to four after.
    QVERIFY(ink.left() >= 19 && ink.left() <= 24);
}

void tst_Graphics::textMetricsFollowFont()
{
    QImage img = Blank(10, 10);
    PainterGraphics g(&img);
    // An unknown family must still give usable metrics, so the checks below only use ratios and
    // wide ranges.
    g.SetTextFont(QStringLiteral("No Such Family Anywhere"));   // falls back quietly
    g.SetTextSize(9.0f);
    const double small = g.TextWidth(QStringLiteral("CONTROL INPUT"));
    // A wrap width of 1000 keeps the text on one line, so the result is one line height for a
    // 9-point font.
    const int smallH = g.TextHeight(QStringLiteral("CONTROL INPUT"), 1000);
    QVERIFY(small > 0.0);
    QVERIFY(smallH >= 9 && smallH <= 20);
    g.SetTextSize(18.0f);
    const double big = g.TextWidth(QStringLiteral("CONTROL INPUT"));
    // Doubling the size should roughly double the width. The range 1.7 to 2.3 allows for hinting.
    QVERIFY(big > 1.7 * small && big < 2.3 * small);
    g.SetBold(true);
    QVERIFY(g.TextWidth(QStringLiteral("CONTROL INPUT")) > big);
    // A long text wrapped at a narrow width takes more lines.
    QVERIFY(g.TextHeight(QStringLiteral("one two three four"), 30) > g.TextHeight(QStringLiteral("one"), 1000));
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
    // Rotation is in radians: about -π/2 turns the baseline to run upward.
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
    QVERIFY(ink.height() > 2 * ink.width());   // runs vertically
    // The baseline runs up through x 50. Glyphs standing to its left show the text reads bottom to
    // top, and their height at size 20 keeps the left edge near 28.
    QVERIFY(ink.right() <= 51);                // glyphs stand left of the baseline: reads upward
    QVERIFY(ink.left() >= 50 - 22);
    // Centre alignment places the middle of the text on the anchor y of 100, within 3 pixels.
    QVERIFY(qAbs((ink.top() + ink.bottom()) / 2 - 100) <= 3);   // centred on the anchor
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
    // At size 9, "10" measures 9.0 wide and 11 high. Bold makes it 10% wider at 9.9.
    QCOMPARE(g.TextWidth(QStringLiteral("10")), 9.0);
    QCOMPARE(g.TextHeight(QStringLiteral("10"), 1000), 11);
    g.SetBold(true);
    QCOMPARE(g.TextWidth(QStringLiteral("10")), 9.9);
    g.DrawText(QStringLiteral("FL"), 7, 8);
    g.FillOval(-35, 2, 10, 10);

    const auto lines = g.CallsOf(GraphicsCall::Op::Line);
    // Each recorded call keeps the settings in force when it was made: the line has transparency
    // 75, colour 0x0066FF and pen 4.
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
    // FillOval stores width and height in x2 and y2. The negative x is kept as given, with no
    // clipping while recording.
    QCOMPARE(QRect(ovals[0].x1, ovals[0].y1, ovals[0].x2, ovals[0].y2), QRect(-35, 2, 10, 10));
    // The 8 calls are 3 setters, the line, the text size, bold, the text and the oval. The
    // TextWidth and TextHeight queries are not logged.
    QCOMPARE(g.Calls().size(), 8);
    QCOMPARE(g.Calls()[0].op, GraphicsCall::Op::SetTransparency);
}

// The QtTest main builds the application object and runs every private slot, feeding each the rows
// of its matching _data slot.
QTEST_MAIN(tst_Graphics)
#include "tst_graphics.moc"
