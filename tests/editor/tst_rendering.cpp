// Geometry of the editor picture, asserted as recorded drawing calls. The recording layer's text
// metrics are fixed (a character is 0.5 of the size wide, 0.55 bold; a line is trunc(1.25 size)
// high), so label positions are exact numbers.

#include "editor/CurveRendering.h"
#include "editor/ctlCurveEditor.h"
#include "ui/Graphics.h"

#include "core/AppCore.h"
#include "core/UserDefaults.h"
#include "model/cCurve.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QRandomGenerator>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>

using Op = GraphicsCall::Op;

namespace {

// Preferred colours distinct from each other and from the fixed ones, some with transparency.
constexpr quint32 kBG = 0x10F0E0D0;
// In PlainPainterGraphics::Colour the top byte is read as transparency, not alpha: 0x00 is opaque
// and 0x80 about half see-through. The low three bytes are RGB.
constexpr quint32 kHD = 0x80A1A2A3;
constexpr quint32 kSD = 0x40B1B2B3;
constexpr quint32 kGuide = 0x00C1C2C3;
constexpr quint32 kBezier = 0x00D1D2D3;
constexpr quint32 kEOS = 0x00E1E2E3;
constexpr quint32 k8Bit = 0x00F1F2F3;

// A canvas size in points with its backing scale. The picture is trunc(w s) by trunc(h s) pixels,
// so 551 x 440 at 1.5 gives 826 x 660.
struct Canvas
{
    int w;
    int h;
    double s;
};

// The editor's picture at the canvas size (in points) and scale, as the paint would make it.
std::unique_ptr<RecordingGraphics> Render(ctlCurveEditor &ed, Canvas c)
{
    // The picture's pixel size, truncated as described for Canvas.
    auto g = std::make_unique<RecordingGraphics>(static_cast<int>(c.w * c.s),
                                                 static_cast<int>(c.h * c.s));
    // Set before DrawCurve, which computes the frame from the picture's size (frameLayout checks
    // the margins against it).
    ed.setBackingScaleForTesting(c.s);
    ed.DrawCurve(*g);
    return g;
}

// Sets all nine Draw flags, so that a test can start from everything on or everything off and then
// switch single layers.
void AllFlags(ctlCurveEditor &ed, bool on)
{
    ed.DrawHDGrid = ed.DrawSDGrid = ed.DrawBezier = ed.DrawEOSCurve = on;
    ed.DrawHandles = ed.DrawHandlePaths = ed.DrawAcelDecel = ed.Draw8BCurve = ed.DrawGuideCurve =
        on;
}

// Keeps only the Line calls recorded in exactly this colour, top byte included, so two layers that
// differ only in that byte are told apart.
QList<QLine> LinesIn(const QList<GraphicsCall> &calls, quint32 colour)
{
    QList<QLine> out;
    for (const GraphicsCall &c : calls)
        if (c.op == Op::Line && c.color == colour)
            out << QLine(c.x1, c.y1, c.x2, c.y2);
    return out;
}

// For rectangle and oval calls the recorded x2 and y2 are a width and a height, which is what the
// QRect(x, y, w, h) constructor takes.
QList<QRect> Boxes(const QList<GraphicsCall> &calls, Op op)
{
    QList<QRect> out;
    for (const GraphicsCall &c : calls)
        if (c.op == op)
            out << QRect(c.x1, c.y1, c.x2, c.y2);
    return out;
}

struct Label
{
    QString text;
    QPoint at;
};

// The index of the first matching call, or -1. The order checks compare these indices, so a
// missing call has to be caught on its own (layerOrder checks for -1).
int IndexOfFirst(const QList<GraphicsCall> &calls,
                 const std::function<bool(const GraphicsCall &)> &match)
{
    for (int i = 0; i < calls.size(); ++i)
        if (match(calls[i]))
            return i;
    return -1;
}

// The family Qt draws a font in.
QString FamilyOf(const QFont &font)
{
    // QFontInfo reports the family that Qt actually resolved, which differs from the one asked for
    // when that family is not installed.
    return QFontInfo(font).family();
}

// The family a text set in `family` is drawn in: none names the application's font, the font a
// new drawing context starts with.
QString DrawnFamily(const QString &family)
{
    return FamilyOf(family.isEmpty() ? QGuiApplication::font() : QFont(family));
}

// Sets the curve's kind to the number of points given and moves that many control points; the
// others keep their coordinates.
void SetPoints(cCurve &c, const QList<QPointF> &pts)
{
    c.ControlPoints = pts.size();
    for (int i = 0; i < pts.size(); ++i) {
        c.controlPoint[i]->X = pts[i].x();
        c.controlPoint[i]->Y = pts[i].y();
    }
}

// The picture as plain QPainter draws the same calls, one by one, antialiased, with none of the
// drawing layer's measures: no cached layers, no thinned curves, no fills for grid lines, no
// thread pool. Joined segments with the same settings are one polyline, as the drawing layer
// draws them: a translucent curve must not darken at its joints. Texts are set in the family
// DrawnFamily names, by that name.
class PlainPainterGraphics : public Graphics
{
public:
    // Paints straight into the image, which must outlive this object.
    explicit PlainPainterGraphics(QImage *image) : m_image(image), m_p(image)
    {
        m_p.setRenderHint(QPainter::Antialiasing);
    }
    // Strokes any chain still open, so the last lines reach the image before the painter ends.
    ~PlainPainterGraphics() override { CloseChain(); }

    int Width() const override { return m_image->width(); }
    int Height() const override { return m_image->height(); }

    // A line joins the open chain when it starts where the chain ended and has the chain's colour
    // and pen width; otherwise the open chain is stroked and a new one begins. For example,
    // (40,407)-(41,406) followed by (41,406)-(42,405) becomes one polyline of three points.
    void DrawLine(int x1, int y1, int x2, int y2) override
    {
        const QColor colour = Colour(m_foreColor);
        if (m_chain.isEmpty() || m_chainEnd != QPoint(x1, y1) || m_chainColour != colour
            || m_chainWidth != m_penWidth) {
            CloseChain();
            // The half pixel puts integer coordinates at pixel centres, so a one-pixel pen covers
            // a whole pixel rather than half of two.
            m_chain << QPointF(x1 + 0.5, y1 + 0.5);
            m_chainColour = colour;
            m_chainWidth = m_penWidth;
        }
        m_chain << QPointF(x2 + 0.5, y2 + 0.5);
        m_chainEnd = QPoint(x2, y2);
    }
    // Every call that is not a line strokes the open chain first, so the image keeps the order in
    // which the calls came. Sizes of zero or less draw nothing.
    void FillRect(int x, int y, int w, int h) override
    {
        CloseChain();
        if (w > 0 && h > 0)
            m_p.fillRect(QRect(x, y, w, h), Colour(m_foreColor));
    }
    void FillOval(int x, int y, int w, int h) override
    {
        CloseChain();
        if (w <= 0 || h <= 0)
            return;
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Colour(m_foreColor));
        m_p.drawEllipse(QRectF(x, y, w, h));
    }
    // The editor draws no outlines or polygons; a call to any of these four fails the test.
    void DrawRect(int, int, int, int) override { QFAIL("not drawn by the editor"); }
    void DrawOval(int, int, int, int) override { QFAIL("not drawn by the editor"); }
    void FillPolygon(const QList<QPoint> &) override { QFAIL("not drawn by the editor"); }
    void DrawPolygon(const QList<QPoint> &) override { QFAIL("not drawn by the editor"); }
    // The fractional advance of the current font.
    double TextWidth(const QString &text) override
    {
        return QFontMetricsF(Font()).horizontalAdvance(text);
    }
    // The height of the text wrapped in a box 1000 pixels wide.
    int TextHeight(const QString &text, int) override
    {
        return QFontMetrics(Font())
            .boundingRect(QRect(0, 0, 1000, 100000), Qt::TextWordWrap, text)
            .height();
    }
    void DrawText(const QString &text, int x, int y) override
    {
        CloseChain();
        m_p.setFont(Font());
        m_p.setPen(Colour(m_foreColor));
        m_p.drawText(QPointF(x, y), text);
    }
    void DrawTextShape(const TextShape &shape, int x, int y) override
    {
        CloseChain();
        // The size is truncated to whole pixels, as in Font().
        QFont f(DrawnFamily(shape.font));
        f.setPixelSize(int(shape.size));
        f.setBold(shape.bold);
        const double w = QFontMetricsF(f).horizontalAdvance(shape.text);
        m_p.save();
        // The anchor is the shape's position plus the call's offset. The rotation is turned from
        // radians into degrees, so the OUTPUT title's -1.570795 is about -90 degrees and its text
        // reads upward.
        m_p.translate(shape.x + x, shape.y + y);
        m_p.rotate(shape.rotation * 180.0 / std::numbers::pi);
        m_p.setFont(f);
        m_p.setPen(Colour(shape.fillColor));
        // Centred text starts half its width to the left of the anchor; other text starts at the
        // anchor.
        m_p.drawText(
            QPointF(shape.horizontalAlignment == TextShape::AlignCenter ? -0.5 * w : 0.0, 0.0),
            shape.text);
        m_p.restore();
    }

private:
    // The opacity is 255 minus the top byte, divided by 255, times the share that m_transparency
    // (0 to 100) leaves. For example, 0x80A1A2A3 at transparency 0 gives 127/255, about 0.5, and
    // 0x00FFFFFF at transparency 90 gives 0.1.
    QColor Colour(quint32 argb) const
    {
        QColor c(QRgb(argb & 0xFFFFFF));
        c.setAlphaF(float((255 - (argb >> 24)) / 255.0 * (1.0 - m_transparency / 100.0)));
        return c;
    }
    // The family as DrawnFamily resolves it, with the pixel size truncated (22.5 would give 22)
    // and the current boldness.
    QFont Font() const
    {
        QFont f(DrawnFamily(m_textFont));
        f.setPixelSize(int(m_textSize));
        f.setBold(m_bold);
        return f;
    }
    // Strokes and empties the chain. Square caps extend each end by half the pen width, and miter
    // joins keep the corners sharp.
    void CloseChain()
    {
        if (m_chain.isEmpty())
            return;
        QPen pen(m_chainColour);
        pen.setWidth(m_chainWidth);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPolyline(m_chain);
        m_chain.clear();
    }

    QImage *m_image;
    QPainter m_p;
    QPolygonF m_chain;
    // The chain's last end in integer coordinates, before the half-pixel offset, compared with the
    // next line's start.
    QPoint m_chainEnd;
    QColor m_chainColour;
    int m_chainWidth = 1;
};

// The largest difference of a colour channel between two pictures of one size, after each pixel
// is averaged with its eight neighbours (see pictureMatchesPlainQPainter), and the pixels that
// differ by more than `beyond` before averaging.
struct PictureDifference
{
    int worstAveraged = 0;
    int worstRaw = 0;
    int beyond = 0;
};

// Both pictures are converted to 32-bit ARGB first, so their formats do not matter, and only the
// pixels that differ are measured.
PictureDifference Compare(const QImage &a, const QImage &b, int beyond)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Clamps to the image's own edges, so the neighbourhood of a border pixel repeats the border.
    const auto at = [](const QImage &img, int px, int py) {
        return reinterpret_cast<const QRgb *>(img.constScanLine(
            std::clamp(py, 0, img.height() - 1)))[std::clamp(px, 0, img.width() - 1)];
    };
    // The sum of one channel over the 3 x 3 block around a pixel, from 0 to 2295.
    const auto channel = [&](const QImage &img, int px, int py, int shift) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += int((at(img, px + dx, py + dy) >> shift) & 0xFF);
        return sum;
    };
    PictureDifference d;
    for (int py = 0; py < x.height(); ++py)
        for (int px = 0; px < x.width(); ++px) {
            const QRgb p = at(x, px, py), q = at(y, px, py);
            if (p == q)
                continue;
            int raw = 0;
            // Shifts 0, 8, 16 and 24 select the blue, green, red and alpha bytes of a QRgb.
            for (int shift : {0, 8, 16, 24})
                raw = std::max(raw, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            d.worstRaw = std::max(d.worstRaw, raw);
            if (raw > beyond)
                ++d.beyond;
            // The averaged difference is the difference of the two sums divided by 9, truncated. A
            // single pixel that differs by 90 in one channel, among equal neighbours, averages 10.
            for (int shift : {0, 8, 16, 24})
                d.worstAveraged =
                    std::max(d.worstAveraged,
                             std::abs(channel(x, px, py, shift) - channel(y, px, py, shift)) / 9);
        }
    return d;
}

// The margins left of and below the plot, clear of the pen of a curve that starts at the plot's
// corner: only the scale labels and the axis titles fall there, so a picture and its reference
// may differ there only by smoothing noise, whatever the curves on the plot do.
QList<QRect> TextMargins(const ctlCurveEditor &ed, QSize size)
{
    // The strips keep six pixels clear of the plot's left edge and seven below its bottom. At 550
    // x 440 @1 (left 40, top 7, gy 4) they are (0, 0, 34, 440) and (0, 414, 550, 26).
    const int clear = 6;
    const int right = int(ed.edgeBufferLeft) - clear;
    const int below = int(ed.edgeBufferTop + 100 * ed.gridSzY) + clear + 1;
    return {QRect(0, 0, right, size.height()),
            QRect(0, below, size.width(), size.height() - below)};
}

// The largest raw channel difference over both strips. The threshold passed is 0, since only
// worstRaw is read here.
int WorstInMargins(const ctlCurveEditor &ed, const QImage &a, const QImage &b)
{
    int worst = 0;
    for (const QRect &r : TextMargins(ed, a.size()))
        worst = std::max(worst, Compare(a.copy(r), b.copy(r), 0).worstRaw);
    return worst;
}

// The editor's picture drawn by PlainPainterGraphics.
QImage PlainPicture(ctlCurveEditor &ed, int w, int h, QImage::Format format)
{
    // Starts transparent and takes its format from the caller, who passes the format of the
    // picture it is compared with.
    QImage plain(w, h, format);
    plain.fill(Qt::transparent);
    PlainPainterGraphics g(&plain);
    ed.DrawCurve(g);
    return plain;
}

// An installed family that draws unlike `others`: fixed pitch where one is found.
QString FamilyUnlike(const QStringList &others)
{
    // Skips the families listed in others and those Qt draws in another family. It returns the
    // first fixed-pitch family, else the first family found, else an empty string.
    QString found;
    for (const QString &family : QFontDatabase::families()) {
        if (others.contains(family) || FamilyOf(QFont(family)) != family)
            continue;
        if (QFontDatabase::isFixedPitch(family))
            return family;
        if (found.isEmpty())
            found = family;
    }
    return found;
}

// Sets the application's font for its lifetime.
class ApplicationFont
{
public:
    // Swaps in the font and keeps the one before. The destructor puts it back even when a check
    // fails and the test returns early. Copying is deleted, so only one object restores the font.
    explicit ApplicationFont(const QFont &font) : m_before(QGuiApplication::font())
    {
        QGuiApplication::setFont(font);
    }
    ~ApplicationFont() { QGuiApplication::setFont(m_before); }
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

private:
    QFont m_before;
};

// Each entry of /proc/self/task is one thread of this process. Where the directory is missing the
// count is 0, and paintHandsNothingToThePool skips.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// The editor's scenes for the pixel tests.
void Quintic(cCurve &c)
{
    // Four control points with alternating low and high outputs.
    c.ControlPoints = 4;
    const double pts[4][2] = {{0.1, 0.6}, {0.35, 0.1}, {0.6, 0.95}, {0.85, 0.4}};
    for (int i = 0; i < 4; ++i) {
        c.controlPoint[i]->X = pts[i][0];
        c.controlPoint[i]->Y = pts[i][1];
    }
}

// A curve of the given kind (0 automation, 1 to 4 Bezier) with random points, some beyond the
// plot, as a file or a collection row may hold it.
std::shared_ptr<cCurve> RandomCurve(QRandomGenerator &rng, qint64 kind)
{
    // Every control point gets X and Y in [-0.2, 1.2), whether the kind uses it or not. For kind 0
    // the automation settings are drawn as integers from their lower bound upward, and the point
    // array is computed from them.
    auto c = std::make_shared<cCurve>();
    c->ControlPoints = kind;
    for (const std::shared_ptr<Point> &p : c->controlPoint) {
        p->X = rng.bounded(1.4) - 0.2;
        p->Y = rng.bounded(1.4) - 0.2;
    }
    if (kind == 0) {
        c->autoAcel = 1 + rng.bounded(30);
        c->autoVelocity = 5 + rng.bounded(50);
        c->autoDecel = 1 + rng.bounded(30);
        c->autoDistance = 10 + rng.bounded(500);
        c->CalculatePointArray();
    }
    return c;
}

// Gives `to` everything the picture of `from` shows: flags, curve, guide, size and scale.
void CopyWhatIsShown(const ctlCurveEditor &from, ctlCurveEditor &to, double scale)
{
    // The guide pointer is shared, not copied, so both editors draw the same guide object.
    to.DrawHDGrid = from.DrawHDGrid;
    to.DrawSDGrid = from.DrawSDGrid;
    to.DrawBezier = from.DrawBezier;
    to.DrawEOSCurve = from.DrawEOSCurve;
    to.Draw8BCurve = from.Draw8BCurve;
    to.DrawHandles = from.DrawHandles;
    to.DrawHandlePaths = from.DrawHandlePaths;
    to.DrawAcelDecel = from.DrawAcelDecel;
    to.DrawGuideCurve = from.DrawGuideCurve;
    cCurve &c = *to.curve;
    const cCurve &f = *from.curve;
    c.ControlPoints = f.ControlPoints;
    for (size_t i = 0; i < 4; ++i) {
        c.controlPoint[i]->X = f.controlPoint[i]->X;
        c.controlPoint[i]->Y = f.controlPoint[i]->Y;
    }
    c.pointArray = f.pointArray;
    c.timeAcel = f.timeAcel;
    c.timeTravel = f.timeTravel;
    c.timeDecel = f.timeDecel;
    to.guideCurve = from.guideCurve;
    to.resize(from.size());
    to.setBackingScaleForTesting(scale);
}

// The canvas as the editor's paint leaves it, at the backing scale: one screen pixel per picture
// pixel.
QImage Screen(ctlCurveEditor &ed, double scale)
{
    // Sized in pixels, with the scale as the device pixel ratio, so render paints at the backing
    // scale. The grey fill shows wherever the paint leaves the canvas untouched. DrawChildren
    // without DrawWindowBackground keeps the widget's own background out.
    QImage screen((QSizeF(ed.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(scale);
    screen.fill(Qt::gray);
    ed.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    return screen;
}

int PixelsThatDiffer(const QImage &a, const QImage &b)
{
    // Returns -1 for pictures of different sizes, so a check for 0 fails.
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Exact: any difference in any channel counts the pixel.
    int n = 0;
    for (int py = 0; py < x.height(); ++py) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(py));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(py));
        for (int px = 0; px < x.width(); ++px)
            n += p[px] != q[px];
    }
    return n;
}

} // namespace

// Lets Canvas be a column of test data.
Q_DECLARE_METATYPE(Canvas)

class tst_Rendering : public QObject
{
    Q_OBJECT

private slots:
    // The preferences live at a path inside the temporary directory. Registering the core makes it
    // the one the editor takes its colours from; defaultColoursWithoutPreferences clears the
    // registration for one render.
    void initTestCase();
    void cleanupTestCase();
    // A new editor for each test, built after the test colours are set.
    void init();

    // First: it needs a process in which nothing has yet started Qt's pool threads.
    void paintHandsNothingToThePool();

    void frameLayout_data();
    void frameLayout();
    void backgroundAndPlotRectangle_data();
    void backgroundAndPlotRectangle();
    void hdGrid_data();
    void hdGrid();
    void sdGridLinesAndLabels_data();
    void sdGridLinesAndLabels();
    void axisTitles_data();
    void axisTitles();
    void acelDecelZones_data();
    void acelDecelZones();
    void acelDecelOnlyForAutomation();
    void traceBezier_data();
    void traceBezier();
    void traceGates();
    void traceAutomationAndGuideKinds();
    void traceDegenerateWidths();
    void traceAboveThePicture();
    void sampledCurvesAtGivenFrames_data();
    void sampledCurvesAtGivenFrames();
    void sampledCurvesOfTheEditor_data();
    void sampledCurvesOfTheEditor();
    void sampledCurveEndsAtFirstTopLevel();
    void handlesAndPaths_data();
    void handlesAndPaths();
    void handleGeometry_data();
    void handleGeometry();
    void handlesOutsideThePlot();
    void layerOrder();
    void defaultColoursWithoutPreferences();
    void nonFiniteAndHugeCoordinates_data();
    void nonFiniteAndHugeCoordinates();

    void pictureMatchesPlainQPainter_data();
    void pictureMatchesPlainQPainter();
    void textIsDrawnInTheFamilyItNames_data();
    void textIsDrawnInTheFamilyItNames();
    void cachedLayersFollowWhatTheyShow_data();
    void cachedLayersFollowWhatTheyShow();
    void keptPictureIsAFreshEditorsAfterAnyChanges_data();
    void keptPictureIsAFreshEditorsAfterAnyChanges();
    void paintFailuresAreLoggedOncePerKind();

private:
    // Removed with its files when the test object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<AppCore> m_app;
    std::unique_ptr<ctlCurveEditor> m_ed;
};

void tst_Rendering::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_app = std::make_unique<AppCore>();
    m_app->SetUpPreferences(
        std::make_shared<UserDefaults>(m_dir.filePath(QStringLiteral("prefs.ini"))));
    AppCore::Register(m_app.get());
}

void tst_Rendering::cleanupTestCase()
{
    // The editor goes first, then the registration, then the core.
    m_ed.reset();
    AppCore::Register(nullptr);
    m_app.reset();
}

void tst_Rendering::init()
{
    // The test colours, before every test: some tests change them.
    m_app->setEditorColorBG(kBG);
    m_app->setEditorColorHDGrid(kHD);
    m_app->setEditorColorSDGrid(kSD);
    m_app->setEditorColorGuideCurve(kGuide);
    m_app->setEditorColorBezier(kBezier);
    m_app->setEditorColorEOSCurve(kEOS);
    m_app->setEditorColor8BitCurve(k8Bit);
    m_ed = std::make_unique<ctlCurveEditor>();
}

// ---------------------------------------------------------------------------------------------
// Layer 1: the plot frame

void tst_Rendering::frameLayout_data()
{
    // The columns are the four margins and the two grid steps, all in pixels. In every row, left +
    // 100 gx + right equals the picture's width and top + 100 gy + bottom equals its height. At
    // 1.5, for example, 85 + 700 + 41 = 826 and 10 + 600 + 50 = 660.
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<qint64>("right");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("bottom");
    QTest::addColumn<qint64>("gx");
    QTest::addColumn<qint64>("gy");
    QTest::newRow("550x440 @1") << Canvas{550, 440, 1.0} << 10ll << 7ll << 40ll << 33ll << 5ll
                                << 4ll;
    QTest::newRow("550x440 @2") << Canvas{550, 440, 2.0} << 20ll << 14ll << 80ll << 66ll << 10ll
                                << 8ll;
    // 826 pixels wide (826.5 truncated), least margins 22, 10, 45.
    QTest::newRow("551x440 @1.5") << Canvas{551, 440, 1.5} << 41ll << 10ll << 85ll << 50ll << 7ll
                                  << 6ll;
    // At 551 x 1, the one pixel over 550 goes to the right margin, which becomes 11.
    QTest::newRow("odd pixel goes right")
        << Canvas{551, 440, 1.0} << 11ll << 7ll << 40ll << 33ll << 5ll << 4ll;
    // At 545, left 37 + 500 + right 8: both side margins give way while the grid step stays 5.
    QTest::newRow("right below its least")
        << Canvas{545, 440, 1.0} << 8ll << 7ll << 37ll << 33ll << 5ll << 4ll;
    // At 144, 87 + 0 + 57: there is no room for a step.
    QTest::newRow("no width") << Canvas{144, 440, 1.0} << 57ll << 7ll << 87ll << 33ll << 0ll << 4ll;
    // At 44 the step goes to -1, and 87 - 100 + 57 = 44 still holds.
    QTest::newRow("negative width")
        << Canvas{44, 440, 1.0} << 57ll << 7ll << 87ll << 33ll << -1ll << 4ll;
    QTest::newRow("no height") << Canvas{550, 40, 1.0} << 10ll << 7ll << 40ll << 33ll << 5ll << 0ll;
    // At 30 pixels high, 7 - 100 + 123 = 30: the bottom margin takes up the rest.
    QTest::newRow("negative height")
        << Canvas{550, 30, 1.0} << 10ll << 7ll << 40ll << 123ll << 5ll << -1ll;
    // A picture 2 pixels each way: 81 - 100 + 21 across and 14 - 100 + 88 down.
    QTest::newRow("1x1 @2") << Canvas{1, 1, 2.0} << 21ll << 14ll << 81ll << 88ll << -1ll << -1ll;
}

// Renders with every layer on and reads the frame that the paint left in the editor's fields.
void tst_Rendering::frameLayout()
{
    QFETCH(Canvas, canvas);
    QFETCH(qint64, right);
    QFETCH(qint64, top);
    QFETCH(qint64, left);
    QFETCH(qint64, bottom);
    QFETCH(qint64, gx);
    QFETCH(qint64, gy);
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    const auto g = Render(ed, canvas);
    QCOMPARE(ed.EdgeBufferRight, right);
    QCOMPARE(ed.edgeBufferTop, top);
    QCOMPARE(ed.edgeBufferLeft, left);
    QCOMPARE(ed.EdgeBufferBottom, bottom);
    QCOMPARE(ed.gridSzX, gx);
    QCOMPARE(ed.gridSzY, gy);
    QCOMPARE(ed.edgeBufferLeft + 100 * ed.gridSzX + ed.EdgeBufferRight, qint64(g->Width()));
    QCOMPARE(ed.edgeBufferTop + 100 * ed.gridSzY + ed.EdgeBufferBottom, qint64(g->Height()));

    // A later paint at another size moves the frame.
    Render(ed, Canvas{550, 440, 1.0});
    QCOMPARE(ed.edgeBufferLeft, 40ll);
    QCOMPARE(ed.gridSzX, 5ll);
}

// ---------------------------------------------------------------------------------------------
// Layers 2 and 3

void tst_Rendering::backgroundAndPlotRectangle_data()
{
    // The plot rectangle is (left, top, 100 gx, 100 gy); its width stays negative when the step
    // is.
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<QRect>("plot");
    QTest::newRow("@1") << Canvas{550, 440, 1.0} << QRect(40, 7, 500, 400);
    QTest::newRow("@2") << Canvas{550, 440, 2.0} << QRect(80, 14, 1000, 800);
    QTest::newRow("negative width") << Canvas{44, 440, 1.0} << QRect(87, 7, -100, 400);
}

// With every layer off, the picture starts with seven calls: the background fill at transparency
// 0, the white plot fill at transparency 90, then transparency back to 0.
void tst_Rendering::backgroundAndPlotRectangle()
{
    QFETCH(Canvas, canvas);
    QFETCH(QRect, plot);
    AllFlags(*m_ed, false);
    const auto g = Render(*m_ed, canvas);
    const QList<GraphicsCall> &c = g->Calls();
    QVERIFY(c.size() >= 7);
    QCOMPARE(c[0].op, Op::SetTransparency);
    QCOMPARE(c[0].value, 0.0);
    QCOMPARE(c[1].op, Op::SetForeColor);
    QCOMPARE(c[1].color, kBG);
    QCOMPARE(c[2].op, Op::FillRect);
    // The background covers the whole picture.
    QCOMPARE(QRect(c[2].x1, c[2].y1, c[2].x2, c[2].y2), QRect(0, 0, g->Width(), g->Height()));
    QCOMPARE(c[3].op, Op::SetTransparency);
    QCOMPARE(c[3].value, 90.0);
    // Opaque white (top byte 0); only the colour of this call is checked.
    QCOMPARE(c[4].color, 0x00FFFFFFu);
    QCOMPARE(c[5].op, Op::FillRect);
    QCOMPARE(QRect(c[5].x1, c[5].y1, c[5].x2, c[5].y2), plot);
    // Each recorded call carries the transparency in force when it was made.
    QCOMPARE(c[5].transparency, 90.0);
    QCOMPARE(c[6].op, Op::SetTransparency);
    QCOMPARE(c[6].value, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Layers 4 and 5

void tst_Rendering::hdGrid_data()
{
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<QLine>("firstVertical");
    QTest::addColumn<QLine>("lastVertical");
    QTest::addColumn<QLine>("firstHorizontal");
    QTest::addColumn<QLine>("lastHorizontal");
    QTest::newRow("@1") << Canvas{550, 440, 1.0} << QLine(40, 7, 40, 407) << QLine(540, 7, 540, 407)
                        << QLine(40, 7, 540, 7) << QLine(40, 407, 540, 407);
    QTest::newRow("@2") << Canvas{550, 440, 2.0} << QLine(80, 14, 80, 814)
                        << QLine(1080, 14, 1080, 814) << QLine(80, 14, 1080, 14)
                        << QLine(80, 814, 1080, 814);
}

// The HD grid is 101 vertical lines followed by 101 horizontal ones, one for each grid step and
// the far edge.
void tst_Rendering::hdGrid()
{
    QFETCH(Canvas, canvas);
    QFETCH(QLine, firstVertical);
    QFETCH(QLine, lastVertical);
    QFETCH(QLine, firstHorizontal);
    QFETCH(QLine, lastHorizontal);
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    const auto on = Render(ed, canvas);
    const QList<QLine> lines = LinesIn(on->Calls(), kHD);
    QCOMPARE(lines.size(), 202);
    QCOMPARE(lines[0], firstVertical);
    QCOMPARE(lines[100], lastVertical);
    QCOMPARE(lines[101], firstHorizontal);
    QCOMPARE(lines[201], lastHorizontal);
    const qint64 gx = ed.gridSzX;
    const qint64 gy = ed.gridSzY;
    for (int i = 0; i <= 100; ++i) {
        QCOMPARE(lines[i].x1(), int(ed.edgeBufferLeft + i * gx));
        QCOMPARE(lines[101 + i].y1(), int(ed.edgeBufferTop + i * gy));
    }

    // Off: the HD lines and their colour are gone and everything else is drawn the same.
    ed.DrawHDGrid = false;
    const auto off = Render(ed, canvas);
    QCOMPARE(LinesIn(off->Calls(), kHD).size(), 0);
    QCOMPARE(IndexOfFirst(
                 off->Calls(),
                 [](const GraphicsCall &c) { return c.op == Op::SetForeColor && c.color == kHD; }),
             -1);
    QList<GraphicsCall> rest;
    for (const GraphicsCall &c : on->Calls())
        if (!(c.color == kHD && (c.op == Op::Line || c.op == Op::SetForeColor)))
            rest << c;
    QCOMPARE(rest.size(), off->Calls().size());
    for (int i = 0; i < rest.size(); ++i) {
        QCOMPARE(rest[i].op, off->Calls()[i].op);
        QCOMPARE(
            QRect(rest[i].x1, rest[i].y1, rest[i].x2, rest[i].y2),
            QRect(off->Calls()[i].x1, off->Calls()[i].y1, off->Calls()[i].x2, off->Calls()[i].y2));
    }
}

void tst_Rendering::sdGridLinesAndLabels_data()
{
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<float>("size");
    QTest::addColumn<QList<QLine>>("someLines"); // first column, last column, first row, last row
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QPoint>>("positions");
    // Bottom labels are centred on their column, at bottom + 8 + line height: at @1, "10" (9 wide)
    // is at 90 - 4.5 = 85.5, truncated to 85, and y 407 + 8 + 11 = 426. Left labels end 8 pixels
    // left of the plot and are centred on their row: "90" is at 40 - 8 - 9 = 23, y trunc(47 + 5.5)
    // = 52. The corner "0" is placed like a left label but on the bottom line: 40 - 8 - 4.5 =
    // 27.5, which truncates to 27.
    const QStringList texts = {"0",  "10", "20", "30", "40", "50", "60", "70", "80", "90", "FL",
                               "FL", "90", "80", "70", "60", "50", "40", "30", "20", "10"};
    // @1: L 40, T 7, B 407, gx 5, gy 4; size 9: a digit 4.5 wide, a line 11 high.
    QTest::newRow("@1") << Canvas{550, 440, 1.0} << 9.0f
                        << QList<QLine>{QLine(40, 7, 40, 407), QLine(540, 7, 540, 407),
                                        QLine(40, 7, 540, 7), QLine(40, 407, 540, 407)}
                        << texts
                        << QList<QPoint>{{27, 426},  {85, 426},  {135, 426}, {185, 426}, {235, 426},
                                         {285, 426}, {335, 426}, {385, 426}, {435, 426}, {485, 426},
                                         {535, 426}, {23, 12},   {23, 52},   {23, 92},   {23, 132},
                                         {23, 172},  {23, 212},  {23, 252},  {23, 292},  {23, 332},
                                         {23, 372}};
    // @2: L 80, T 14, B 814, gx 10, gy 8; size 18: a digit 9 wide, a line 22 high; gaps stay 8.
    QTest::newRow("@2") << Canvas{550, 440, 2.0} << 18.0f
                        << QList<QLine>{QLine(80, 14, 80, 814), QLine(1080, 14, 1080, 814),
                                        QLine(80, 14, 1080, 14), QLine(80, 814, 1080, 814)}
                        << texts << QList<QPoint>{{63, 844},  {171, 844}, {271, 844},  {371, 844},
                                                  {471, 844}, {571, 844}, {671, 844},  {771, 844},
                                                  {871, 844}, {971, 844}, {1071, 844}, {54, 25},
                                                  {54, 105},  {54, 185},  {54, 265},   {54, 345},
                                                  {54, 425},  {54, 505},  {54, 585},   {54, 665},
                                                  {54, 745}};
}

// Draws only the SD grid: 11 columns, then 11 rows, every tenth step, and the 21 labels in its
// colour.
void tst_Rendering::sdGridLinesAndLabels()
{
    QFETCH(Canvas, canvas);
    QFETCH(float, size);
    QFETCH(QList<QLine>, someLines);
    QFETCH(QStringList, texts);
    QFETCH(QList<QPoint>, positions);
    AllFlags(*m_ed, false);
    m_ed->DrawSDGrid = true;
    const auto g = Render(*m_ed, canvas);
    const QList<QLine> lines = LinesIn(g->Calls(), kSD);
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines[0], someLines[0]);
    QCOMPARE(lines[10], someLines[1]);
    QCOMPARE(lines[11], someLines[2]);
    QCOMPARE(lines[21], someLines[3]);

    QList<Label> labels;
    // "CONTROL INPUT" also comes as a Text call; it is left out here because it belongs to the
    // axis titles.
    for (const GraphicsCall &c : g->Calls())
        if (c.op == Op::Text && c.text != QStringLiteral("CONTROL INPUT")) {
            labels << Label{c.text, QPoint(c.x1, c.y1)};
            QCOMPARE(c.font, QStringLiteral("Arial"));
            QCOMPARE(c.textSize, size);
            QVERIFY(!c.bold);
            QCOMPARE(c.color, kSD); // alpha included
            QCOMPARE(c.transparency, 0.0);
        }
    QCOMPARE(labels.size(), 21);
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i].text, texts[i]);
        QCOMPARE(labels[i].at, positions[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Layers 6 and 7

void tst_Rendering::axisTitles_data()
{
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<bool>("sdGrid");
    QTest::addColumn<QPoint>("inputAt");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<double>("size");
    // "CONTROL INPUT" is 13 bold characters: 71.5 wide at 10, 143 at 20.
    QTest::newRow("@1") << Canvas{550, 440, 1.0} << true << QPoint(254, 437) << QPointF(17.0, 207.0)
                        << 10.0;
    // "CONTROL INPUT" is centred under the plot: at @1, 40 + 250 - 35.75 = 254.25, truncated to
    // 254; at @2, 80 + 500 - 71.5 = 508.5, truncated to 508. The OUTPUT anchor's y is the plot's
    // middle: 7 + 200 = 207 and 14 + 400 = 414.
    QTest::newRow("@2") << Canvas{550, 440, 2.0} << true << QPoint(508, 874) << QPointF(34.0, 414.0)
                        << 20.0;
    // With every flag off, the titles are still drawn, at the same places.
    QTest::newRow("@1 every flag off")
        << Canvas{550, 440, 1.0} << false << QPoint(254, 437) << QPointF(17.0, 207.0) << 10.0;
}

// Takes the last Text call as "CONTROL INPUT" and the single TextShape as the rotated "OUTPUT".
void tst_Rendering::axisTitles()
{
    QFETCH(Canvas, canvas);
    QFETCH(bool, sdGrid);
    QFETCH(QPoint, inputAt);
    QFETCH(QPointF, anchor);
    QFETCH(double, size);
    AllFlags(*m_ed, false);
    m_ed->DrawSDGrid = sdGrid;
    const auto g = Render(*m_ed, canvas);
    const QList<GraphicsCall> texts = g->CallsOf(Op::Text);
    QVERIFY(!texts.isEmpty());
    const GraphicsCall &input = texts.last();
    QCOMPARE(input.text, QStringLiteral("CONTROL INPUT"));
    QCOMPARE(QPoint(input.x1, input.y1), inputAt);
    QVERIFY(input.bold);
    QCOMPARE(input.textSize, float(size));

    const QList<GraphicsCall> shapes = g->CallsOf(Op::TextShape);
    QCOMPARE(shapes.size(), 1);
    const TextShape &s = shapes[0].shape;
    QCOMPARE(s.text, QStringLiteral("OUTPUT"));
    QCOMPARE(s.font, QStringLiteral("Arial"));
    QCOMPARE(s.size, size);
    QVERIFY(s.bold);
    QCOMPARE(s.rotation, -1.570795);
    QCOMPARE(s.horizontalAlignment, 2);
    QCOMPARE(s.x, anchor.x());
    QCOMPARE(s.y, anchor.y());
    // The anchor is stored in the shape; the call's own offset is zero.
    QCOMPARE(QPoint(shapes[0].x1, shapes[0].y1), QPoint(0, 0));
    if (sdGrid) {
        // The titles take the SD grid's colour and font, alpha included.
        QCOMPARE(input.color, kSD);
        QCOMPARE(input.font, QStringLiteral("Arial"));
        QCOMPARE(s.fillColor, kSD);
    } else {
        // Without the SD grid they draw in what the plot rectangle left.
        QCOMPARE(input.color, 0x00FFFFFFu);
        QCOMPARE(s.fillColor, 0x00FFFFFFu);
    }
}

void tst_Rendering::acelDecelZones_data()
{
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<double>("timeAcel");
    QTest::addColumn<double>("timeTravel");
    QTest::addColumn<QList<QRect>>("zones");
    // With a plot width N of 500, each zone starts and is sized as follows. Acceleration starts at
    // left and is trunc(timeAcel N) wide. Travel starts at left + trunc(timeAcel N) and is
    // trunc((timeTravel - timeAcel) N) wide. Deceleration starts at left + trunc(timeTravel N) and
    // is trunc((1 - timeTravel) N) wide. For quarters that gives (40, 125), (165, 250) and (415,
    // 125).
    QTest::newRow("quarters @1") << Canvas{550, 440, 1.0} << 0.25 << 0.75
                                 << QList<QRect>{
                                        {40, 7, 125, 400}, {165, 7, 250, 400}, {415, 7, 125, 400}};
    // 166.65, 166.7 and 166.65 all truncate to 166. Travel therefore starts at 206 and ends at
    // 372, while deceleration starts at 40 + trunc(333.35) = 373.
    QTest::newRow("thirds @1") << Canvas{550, 440, 1.0} << 0.3333 << 0.6667
                               << QList<QRect>{
                                      {40, 7, 166, 400}, {206, 7, 166, 400}, {373, 7, 166, 400}};
    QTest::newRow("defaults @1") << Canvas{550, 440, 1.0} << 0.0 << 0.0
                                 << QList<QRect>{
                                        {40, 7, 0, 400}, {40, 7, 0, 400}, {40, 7, 500, 400}};
    QTest::newRow("quarters @2") << Canvas{550, 440, 2.0} << 0.25 << 0.75
                                 << QList<QRect>{{80, 14, 250, 800},
                                                 {330, 14, 500, 800},
                                                 {830, 14, 250, 800}};
    // Times of 0.5 and 0.25 put travel at 290 with width -125, and deceleration at 165, 375 wide.
    QTest::newRow("travel before acel, not clamped")
        << Canvas{550, 440, 1.0} << 0.5 << 0.25
        << QList<QRect>{{40, 7, 250, 400}, {290, 7, -125, 400}, {165, 7, 375, 400}};
    // Travel starts at 40 + 750 = 790, and deceleration at 40 + 1000 = 1040 with width -500.
    QTest::newRow("beyond 1") << Canvas{550, 440, 1.0} << 1.5 << 2.0
                              << QList<QRect>{
                                     {40, 7, 750, 400}, {790, 7, 250, 400}, {1040, 7, -500, 400}};
}

void tst_Rendering::acelDecelZones()
{
    QFETCH(Canvas, canvas);
    QFETCH(double, timeAcel);
    QFETCH(double, timeTravel);
    QFETCH(QList<QRect>, zones);
    AllFlags(*m_ed, false);
    m_ed->DrawAcelDecel = true;
    // Kind 0, an automation curve; only it gets zones.
    m_ed->curve->ControlPoints = 0;
    m_ed->curve->timeAcel = timeAcel;
    m_ed->curve->timeTravel = timeTravel;
    const auto g = Render(*m_ed, canvas);
    const QList<GraphicsCall> fills = g->CallsOf(Op::FillRect);
    QCOMPARE(fills.size(), 5); // background, plot, three zones
    // Fixed colours, not taken from the preferences.
    const quint32 colours[3] = {0x006600, 0x666600, 0x660000};
    for (int i = 0; i < 3; ++i) {
        const GraphicsCall &z = fills[2 + i];
        QCOMPARE(QRect(z.x1, z.y1, z.x2, z.y2), zones[i]);
        QCOMPARE(z.color, colours[i]);
        QCOMPARE(z.transparency, 85.0);
    }
    // Transparency goes back to 0 before the titles' successors.
    const int lastZone = IndexOfFirst(g->Calls(), [](const GraphicsCall &c) {
        return c.op == Op::FillRect && c.color == 0x660000;
    });
    QCOMPARE(g->Calls()[lastZone + 1].op, Op::SetTransparency);
    QCOMPARE(g->Calls()[lastZone + 1].value, 0.0);
}

// Kinds 1 to 4, and kind 0 with the flag off, draw only the background and plot fills.
void tst_Rendering::acelDecelOnlyForAutomation()
{
    AllFlags(*m_ed, false);
    m_ed->DrawAcelDecel = true;
    m_ed->curve->timeAcel = 0.25;
    m_ed->curve->timeTravel = 0.75;
    for (qint64 n = 1; n <= 4; ++n) {
        m_ed->curve->ControlPoints = n;
        QCOMPARE(Render(*m_ed, Canvas{550, 440, 1.0})->CallsOf(Op::FillRect).size(), 2);
    }
    m_ed->curve->ControlPoints = 0;
    m_ed->DrawAcelDecel = false;
    QCOMPARE(Render(*m_ed, Canvas{550, 440, 1.0})->CallsOf(Op::FillRect).size(), 2);
}

// ---------------------------------------------------------------------------------------------
// Layers 8 and 9

void tst_Rendering::traceBezier_data()
{
    // One segment per pixel column of the plot: 500 at 1, 1000 at 2 and 700 at 1.5. The curve
    // starts at the bottom-left corner and ends at the top-right one whatever its points, with a
    // pen width of 2 per unit of scale.
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<int>("penWidth");
    for (int n = 1; n <= 4; ++n) {
        QTest::addRow("%d points @1", n)
            << Canvas{550, 440, 1.0} << n << 500 << QPoint(40, 407) << QPoint(540, 7) << 2;
        QTest::addRow("%d points @2", n)
            << Canvas{550, 440, 2.0} << n << 1000 << QPoint(80, 814) << QPoint(1080, 14) << 4;
    }
    QTest::newRow("1 point @1.5") << Canvas{551, 440, 1.5} << 1 << 700 << QPoint(85, 610)
                                  << QPoint(785, 10) << 3;
}

void tst_Rendering::traceBezier()
{
    QFETCH(Canvas, canvas);
    QFETCH(int, points);
    QFETCH(int, segments);
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(int, penWidth);
    AllFlags(*m_ed, false);
    m_ed->DrawBezier = true;
    // mid takes the first n of the four points, so n also sets the kind.
    SetPoints(*m_ed->curve,
              QList<QPointF>{{0.1, 0.9}, {0.3, 0.2}, {0.6, 0.95}, {0.9, 0.1}}.mid(0, points));
    const auto g = Render(*m_ed, canvas);
    const QList<QLine> lines = LinesIn(g->Calls(), kBezier);
    QCOMPARE(lines.size(), segments);
    QCOMPARE(lines.first().p1(), start);
    QCOMPARE(lines.last().p2(), end);
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i].p1(), lines[i - 1].p2()); // one chain
    // These are all the lines in the picture, since the curve is the only layer on.
    for (const GraphicsCall &c : g->CallsOf(Op::Line)) {
        QCOMPARE(c.penWidth, penWidth);
        QCOMPARE(c.transparency, 75.0);
    }

    // The chain follows the curve: at t = 1/2 a quadratic through (x, y) is at
    // (1/4 S + 1/2 C + 1/4 E).
    if (points == 1) {
        const double L = m_ed->edgeBufferLeft, N = 100.0 * m_ed->gridSzX;
        const double T = m_ed->edgeBufferTop, M = 100.0 * m_ed->gridSzY;
        // At @1, S is (40, 407), C (90, 47) and E (540, 7). So mx = 10 + 45 + 135 = 190 and my =
        // 101.75 + 23.5 + 1.75 = 127.25. Segment 250 must start within a pixel of (190, 127),
        // allowing for truncation.
        const double mx = 0.25 * L + 0.5 * (L + 0.1 * N) + 0.25 * (L + N);
        const double my = 0.25 * (T + M) + 0.5 * (T + M - 0.9 * M) + 0.25 * T;
        const QLine mid = lines[segments / 2];
        QVERIFY(qAbs(mid.x1() - int(mx)) <= 1);
        QVERIFY(qAbs(mid.y1() - int(my)) <= 1);
    }
}

// A trace layer draws only when it has both its flag and its curve. With the guide missing or its
// flag off, nothing at all is drawn, not even a pen width setting.
void tst_Rendering::traceGates()
{
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, false);
    ed.DrawGuideCurve = true; // no guide: nothing, no setting changed
    auto g = Render(ed, Canvas{550, 440, 1.0});
    QCOMPARE(g->CallsOf(Op::SetPenWidth).size(), 0);
    QCOMPARE(g->CallsOf(Op::Line).size(), 0);

    ed.guideCurve = std::make_shared<cCurve>();
    ed.DrawGuideCurve = false; // guide but flag off: nothing
    g = Render(ed, Canvas{550, 440, 1.0});
    QCOMPARE(g->CallsOf(Op::SetPenWidth).size(), 0);
    QCOMPARE(g->CallsOf(Op::Line).size(), 0);

    ed.DrawGuideCurve = true;
    ed.DrawBezier = true;
    // Two points make the guide a kind-2 Bezier, unlike the edited curve; at 2 each has 1000
    // segments.
    SetPoints(*ed.guideCurve, {{0.5, 0.1}, {0.5, 0.9}});
    g = Render(ed, Canvas{550, 440, 2.0});
    const QList<QLine> guide = LinesIn(g->Calls(), kGuide);
    const QList<QLine> bezier = LinesIn(g->Calls(), kBezier);
    QCOMPARE(guide.size(), 1000);
    QCOMPARE(bezier.size(), 1000);
    QVERIFY(guide != bezier);
    // The edited curve lies over the guide.
    const int firstBezier = IndexOfFirst(
        g->Calls(), [](const GraphicsCall &c) { return c.op == Op::Line && c.color == kBezier; });
    const int lastGuide = IndexOfFirst(g->Calls(), [](const GraphicsCall &c) {
        return c.op == Op::SetForeColor && c.color == kBezier;
    });
    QVERIFY(lastGuide < firstBezier);
    QVERIFY(
        IndexOfFirst(g->Calls(),
                     [](const GraphicsCall &c) { return c.op == Op::Line && c.color == kGuide; })
        < lastGuide);
}

// A kind-0 curve is drawn point to point through its point array: fewer than two points draw
// nothing, and n points give n - 1 lines.
void tst_Rendering::traceAutomationAndGuideKinds()
{
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, false);
    ed.DrawBezier = true;
    ed.DrawGuideCurve = true;
    cCurve &c = *ed.curve;
    c.ControlPoints = 0;

    c.pointArray.clear();
    QCOMPARE(LinesIn(Render(ed, Canvas{550, 440, 1.0})->Calls(), kBezier).size(), 0);
    c.pointArray = {Point(0.5, 0.5, -1)};
    QCOMPARE(LinesIn(Render(ed, Canvas{550, 440, 1.0})->Calls(), kBezier).size(), 0);
    // Mapped and truncated, not rounded: 40 + 0.2618 * 500 = 170.9 -> 170; 407 - 0.25 * 400 = 307.
    c.pointArray = {Point(0, 0, -1), Point(0.2618, 0.25, -1), Point(0.5, 0.5, -1), Point(1, 1, -1)};
    QList<QLine> lines = LinesIn(Render(ed, Canvas{550, 440, 1.0})->Calls(), kBezier);
    QCOMPARE(lines,
             (QList<QLine>{QLine(40, 407, 170, 307), QLine(170, 307, 290, 207),
                           QLine(290, 207, 540, 7)}));
    // At 2, 80 + 261.8 = 341.8 truncates to 341, and 814 - 200 = 614.
    lines = LinesIn(Render(ed, Canvas{550, 440, 2.0})->Calls(), kBezier);
    QCOMPARE(lines,
             (QList<QLine>{QLine(80, 814, 341, 614), QLine(341, 614, 580, 414),
                           QLine(580, 414, 1080, 14)}));

    // A Bezier guide under an automation curve is evaluated by its own degree, and the reverse.
    ed.guideCurve = std::make_shared<cCurve>();
    SetPoints(*ed.guideCurve, {{0.2, 0.2}, {0.4, 0.4}, {0.6, 0.6}});
    auto g = Render(ed, Canvas{550, 440, 1.0});
    // The guide's three points give 500 segments; the edited automation curve gives 3.
    QCOMPARE(LinesIn(g->Calls(), kGuide).size(), 500);
    QCOMPARE(LinesIn(g->Calls(), kBezier).size(), 3);
    ed.guideCurve->ControlPoints = 0;
    // An automation guide with two points is one line from corner to corner, under a one-point
    // Bezier of 500 segments.
    ed.guideCurve->pointArray = {Point(0, 0, -1), Point(1, 1, -1)};
    SetPoints(c, {{0.3, 0.7}});
    g = Render(ed, Canvas{550, 440, 1.0});
    QCOMPARE(LinesIn(g->Calls(), kGuide), QList<QLine>{QLine(40, 407, 540, 7)});
    QCOMPARE(LinesIn(g->Calls(), kBezier).size(), 500);
}

void tst_Rendering::traceDegenerateWidths()
{
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, false);
    ed.DrawBezier = true;
    // Plot width 0: one step at t = 0/0, nothing drawn.
    QCOMPARE(Render(ed, Canvas{144, 440, 1.0})->CallsOf(Op::Line).size(), 0);
    // Negative width: a Bezier draws nothing, an automation curve is still traced.
    QCOMPARE(Render(ed, Canvas{44, 440, 1.0})->CallsOf(Op::Line).size(), 0);
    ed.curve->ControlPoints = 0;
    ed.curve->pointArray = {Point(0, 0, -1), Point(0.1, 0.5, -1), Point(0.2, 1, -1)};
    // L 87, N -100: x 87, 77, 67; M 400, B 407.
    QCOMPARE(LinesIn(Render(ed, Canvas{44, 440, 1.0})->Calls(), kBezier),
             (QList<QLine>{QLine(87, 407, 77, 207), QLine(77, 207, 67, 7)}));
}

void tst_Rendering::traceAboveThePicture()
{
    // A control point far above the plot takes the curve above the picture: segments that
    // start above it are not drawn; the one that goes there is drawn to its truncated end.
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, false);
    ed.DrawBezier = true;
    SetPoints(*ed.curve, {{0.5, 3.0}});
    const QList<QLine> lines = LinesIn(Render(ed, Canvas{550, 440, 1.0})->Calls(), kBezier);
    // Fewer than 500 segments: those that start above the picture are dropped.
    QVERIFY(lines.size() < 500);
    int endingAbove = 0;
    for (const QLine &l : lines) {
        QVERIFY(l.y1() >= 0);
        if (l.y2() < 0)
            ++endingAbove;
    }
    QCOMPARE(endingAbove, 1);
    QCOMPARE(lines.first().p1(), QPoint(40, 407));
}

// ---------------------------------------------------------------------------------------------
// Layers 10 and 11

void tst_Rendering::sampledCurvesAtGivenFrames_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("gx");
    QTest::addColumn<qint64>("gy");
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<QList<QPointF>>("samples");
    QTest::addColumn<QList<QPoint>>("drawnAt");
    // EOS samples run from 0 to 100 on both axes: x = left + X gx and y = top + (100 - Y) gy. So
    // (50, 25) lands at 30 + 250 = 280 and 7 + 75 x 5 = 382.
    QTest::newRow("EOS") << 30ll << 7ll << 5ll << 5ll << false
                         << QList<QPointF>{{0, 0}, {50, 25}, {100, 100}}
                         << QList<QPoint>{{30, 507}, {280, 382}, {530, 7}};
    // 8-bit samples run from 0 to 255, scaled onto the 100 steps. 128 / 255 x 500 = 250.98, so x =
    // 30 + 250 = 280. 64 / 255 of the height gives y 381, a pixel above the EOS row's 382.
    QTest::newRow("8-bit") << 30ll << 7ll << 5ll << 5ll << true
                           << QList<QPointF>{{0, 0}, {128, 64}, {255, 255}}
                           << QList<QPoint>{{30, 507}, {280, 381}, {530, 7}};
    // 153 / 255 is not exact in double precision: a pixel short of 210 and 180.
    QTest::newRow("8-bit X 153, L 30")
        << 30ll << 30ll << 3ll << 3ll << true << QList<QPointF>{{0, 0}, {153, 102}}
        << QList<QPoint>{{30, 330}, {209, 209}};
    QTest::newRow("8-bit X 153, L 0")
        << 0ll << 30ll << 3ll << 3ll << true << QList<QPointF>{{0, 0}, {153, 102}}
        << QList<QPoint>{{0, 330}, {179, 209}};
}

// Drives the two sample drawers directly on a given frame: n samples make n - 1 lines, joined end
// to end.
void tst_Rendering::sampledCurvesAtGivenFrames()
{
    QFETCH(qint64, left);
    QFETCH(qint64, top);
    QFETCH(qint64, gx);
    QFETCH(qint64, gy);
    QFETCH(bool, eightBit);
    QFETCH(QList<QPointF>, samples);
    QFETCH(QList<QPoint>, drawnAt);
    // Only left, top and the grid steps are set.
    PlotFrame f;
    f.left = left;
    f.top = top;
    f.gridX = gx;
    f.gridY = gy;
    QList<Point> pts;
    for (const QPointF &p : samples)
        pts << Point(p.x(), p.y(), -1);
    RecordingGraphics g(600, 600);
    if (eightBit)
        CurveRendering::Draw8BitSamples(g, f, pts, 0x123456);
    else
        CurveRendering::DrawEOSSamples(g, f, pts, 0x123456);
    const QList<QLine> lines = LinesIn(g.Calls(), 0x123456);
    QCOMPARE(lines.size(), drawnAt.size() - 1);
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].p1(), drawnAt[i]);
        QCOMPARE(lines[i].p2(), drawnAt[i + 1]);
    }

    // An empty array or a single sample draws nothing.
    RecordingGraphics few(600, 600);
    CurveRendering::DrawEOSSamples(few, f, {}, 0x123456);
    CurveRendering::Draw8BitSamples(few, f, {pts.first()}, 0x123456);
    QCOMPARE(few.CallsOf(Op::Line).size(), 0);
}

void tst_Rendering::sampledCurvesOfTheEditor_data()
{
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("@1") << Canvas{550, 440, 1.0} << 2 << QPoint(40, 407) << QPoint(540, 7);
    QTest::newRow("@1.5") << Canvas{551, 440, 1.5} << 3 << QPoint(85, 610) << QPoint(785, 10);
    QTest::newRow("@2") << Canvas{550, 440, 2.0} << 4 << QPoint(80, 814) << QPoint(1080, 14);
}

// One control point at (0.5, 0.5) makes the curve the straight diagonal, so the samples follow the
// grid's diagonal: 100 EOS segments, one per step, and 255 8-bit ones.
void tst_Rendering::sampledCurvesOfTheEditor()
{
    QFETCH(Canvas, canvas);
    QFETCH(int, penWidth);
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, false);
    SetPoints(*ed.curve, {{0.5, 0.5}}); // a straight diagonal

    ed.DrawEOSCurve = true;
    auto g = Render(ed, canvas);
    QList<QLine> eos = LinesIn(g->Calls(), kEOS);
    QCOMPARE(eos.size(), 100);
    QCOMPARE(eos.first().p1(), start);
    QCOMPARE(eos.last().p2(), end);
    for (int i = 0; i < eos.size(); ++i) {
        QCOMPARE(eos[i].x1(), int(ed.edgeBufferLeft + i * ed.gridSzX));
        // Segment i starts i steps across and i steps up: (left + i gx, top + (100 - i) gy).
        QCOMPARE(eos[i].y1(), int(ed.edgeBufferTop + (100 - i) * ed.gridSzY));
    }
    for (const GraphicsCall &c : g->CallsOf(Op::Line)) {
        QCOMPARE(c.penWidth, penWidth);
        QCOMPARE(c.transparency, 25.0);
    }
    QCOMPARE(LinesIn(g->Calls(), k8Bit).size(), 0);

    ed.Draw8BCurve = true;
    g = Render(ed, canvas);
    const QList<QLine> bits = LinesIn(g->Calls(), k8Bit);
    QCOMPARE(bits.size(), 255);
    QCOMPARE(bits.first().p1(), start);
    QCOMPARE(bits.last().p2(), end);
    // The 8-bit line lies over the EOS line.
    const int lastEos = IndexOfFirst(g->Calls(), [](const GraphicsCall &c) {
        return c.op == Op::SetForeColor && c.color == k8Bit;
    });
    QVERIFY(lastEos > IndexOfFirst(g->Calls(), [](const GraphicsCall &c) {
                return c.op == Op::Line && c.color == kEOS;
            }));

    // The 8-bit line is drawn on its own when the EOS layer is off.
    ed.DrawEOSCurve = false;
    g = Render(ed, canvas);
    QCOMPARE(LinesIn(g->Calls(), kEOS).size(), 0);
    QCOMPARE(LinesIn(g->Calls(), k8Bit).size(), 255);
}

// With two points at output 1.0 the curve reaches the top before the right edge. The EOS samples
// end at the first sample that reaches 100, not at the plot's top-right corner.
void tst_Rendering::sampledCurveEndsAtFirstTopLevel()
{
    AllFlags(*m_ed, false);
    m_ed->DrawEOSCurve = true;
    SetPoints(*m_ed->curve, {{0.3, 1.0}, {0.6, 1.0}});
    const QList<QLine> eos = LinesIn(Render(*m_ed, Canvas{550, 440, 1.0})->Calls(), kEOS);
    QVERIFY(!eos.isEmpty());
    QCOMPARE(eos.last().p2(), QPoint(40 + 5 * 80, 7)); // level (80, 100)
}

// ---------------------------------------------------------------------------------------------
// Layer 12

void tst_Rendering::handlesAndPaths_data()
{
    // A path always runs from the start corner to A, and one from the end corner to the last point
    // in use. Three points add A to B and C to B; four add D to C as well. Each handle in use gets
    // a ring and a disc, with discs red, green, blue and purple for A to D. Kind 0 draws neither,
    // and a count above four draws the four handles but no path.
    QTest::addColumn<qint64>("points");
    QTest::addColumn<bool>("handles");
    QTest::addColumn<bool>("paths");
    QTest::addColumn<QList<QLine>>("lines");
    QTest::addColumn<QList<quint32>>("discs");
    // @1: A (0.1, 0.2) -> (90, 327), B (0.3, 0.8) -> (190, 87), C (0.6, 0.4) -> (340, 247),
    // D (0.9, 0.7) -> (490, 127); start corner (40, 407), end corner (540, 7).
    const QLine startA(40, 407, 90, 327);
    // Paths need the handles flag as well.
    QTest::newRow("handles off, paths on")
        << 4ll << false << true << QList<QLine>{} << QList<quint32>{};
    QTest::newRow("four, no paths") << 4ll << true << false << QList<QLine>{}
                                    << QList<quint32>{0xFF0000, 0x00FF00, 0x0000FF, 0xAA00AA};
    QTest::newRow("automation") << 0ll << true << true << QList<QLine>{} << QList<quint32>{};
    QTest::newRow("one") << 1ll << true << true << QList<QLine>{startA, QLine(540, 7, 90, 327)}
                         << QList<quint32>{0xFF0000};
    QTest::newRow("two: A and B not joined")
        << 2ll << true << true << QList<QLine>{startA, QLine(540, 7, 190, 87)}
        << QList<quint32>{0xFF0000, 0x00FF00};
    QTest::newRow("three") << 3ll << true << true
                           << QList<QLine>{startA, QLine(540, 7, 340, 247), QLine(90, 327, 190, 87),
                                           QLine(340, 247, 190, 87)}
                           << QList<quint32>{0xFF0000, 0x00FF00, 0x0000FF};
    QTest::newRow("four") << 4ll << true << true
                          << QList<QLine>{startA, QLine(540, 7, 490, 127), QLine(90, 327, 190, 87),
                                          QLine(340, 247, 190, 87), QLine(490, 127, 340, 247)}
                          << QList<quint32>{0xFF0000, 0x00FF00, 0x0000FF, 0xAA00AA};
    QTest::newRow("count above four") << 5ll << true << true << QList<QLine>{}
                                      << QList<quint32>{0xFF0000, 0x00FF00, 0x0000FF, 0xAA00AA};
}

// Every line here is a path: black, at transparency 75, pen width 2.
void tst_Rendering::handlesAndPaths()
{
    QFETCH(qint64, points);
    QFETCH(bool, handles);
    QFETCH(bool, paths);
    QFETCH(QList<QLine>, lines);
    QFETCH(QList<quint32>, discs);
    AllFlags(*m_ed, false);
    m_ed->DrawHandles = handles;
    m_ed->DrawHandlePaths = paths;
    SetPoints(*m_ed->curve, {{0.1, 0.2}, {0.3, 0.8}, {0.6, 0.4}, {0.9, 0.7}});
    m_ed->curve->ControlPoints = points;
    const auto g = Render(*m_ed, Canvas{550, 440, 1.0});
    QList<QLine> drawn;
    for (const GraphicsCall &c : g->CallsOf(Op::Line)) {
        drawn << QLine(c.x1, c.y1, c.x2, c.y2);
        QCOMPARE(c.color, 0x000000u);
        QCOMPARE(c.transparency, 75.0);
        QCOMPARE(c.penWidth, 2);
    }
    QCOMPARE(drawn, lines);

    // Two ovals per handle: the black ring at transparency 50, then the coloured disc, opaque.
    const QList<GraphicsCall> ovals = g->CallsOf(Op::FillOval);
    QCOMPARE(ovals.size(), 2 * discs.size());
    for (int i = 0; i < discs.size(); ++i) {
        QCOMPARE(ovals[2 * i].color, 0x000000u);
        QCOMPARE(ovals[2 * i].transparency, 50.0);
        QCOMPARE(ovals[2 * i + 1].color, discs[i]);
        QCOMPARE(ovals[2 * i + 1].transparency, 0.0);
    }
    // Paths come before every handle.
    if (!lines.isEmpty() && !discs.isEmpty())
        QVERIFY(
            IndexOfFirst(g->Calls(), [](const GraphicsCall &c) { return c.op == Op::Line; })
            < IndexOfFirst(g->Calls(), [](const GraphicsCall &c) { return c.op == Op::FillOval; }));
}

// The ring reaches 5 pixels per unit of scale from the centre and the disc 4, truncated. At 1.5,
// the centre (225, 310) puts the ring at 217.5, 302.5, 15 across, stored as 217, 302, and the disc
// at 219, 304, 12 across.
void tst_Rendering::handleGeometry_data()
{
    QTest::addColumn<Canvas>("canvas");
    QTest::addColumn<QRect>("ring");
    QTest::addColumn<QRect>("disc");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QPoint>("centre");
    // A at (0.2, 0.5).
    QTest::newRow("@1") << Canvas{550, 440, 1.0} << QRect(135, 202, 10, 10) << QRect(136, 203, 8, 8)
                        << 2 << QPoint(140, 207);
    QTest::newRow("@2") << Canvas{550, 440, 2.0} << QRect(270, 404, 20, 20)
                        << QRect(272, 406, 16, 16) << 4 << QPoint(280, 414);
    QTest::newRow("@1.5") << Canvas{551, 440, 1.5} << QRect(217, 302, 15, 15)
                          << QRect(219, 304, 12, 12) << 3 << QPoint(225, 310);
}

// The default curve has one point, so there are exactly two paths, one from each corner, both
// ending at A's centre.
void tst_Rendering::handleGeometry()
{
    QFETCH(Canvas, canvas);
    QFETCH(QRect, ring);
    QFETCH(QRect, disc);
    QFETCH(int, penWidth);
    QFETCH(QPoint, centre);
    AllFlags(*m_ed, false);
    m_ed->DrawHandles = m_ed->DrawHandlePaths = true;
    const auto g = Render(*m_ed, canvas); // the default curve: A at (0.2, 0.5)
    const QList<QRect> ovals = Boxes(g->Calls(), Op::FillOval);
    QCOMPARE(ovals, (QList<QRect>{ring, disc}));
    for (const GraphicsCall &c : g->CallsOf(Op::Line))
        QCOMPARE(c.penWidth, penWidth);
    // The handle is centred where the hit test looks: the path from the start corner ends there.
    const QList<GraphicsCall> lines = g->CallsOf(Op::Line);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QPoint(lines[0].x2, lines[0].y2), centre);
    QCOMPARE(QPoint(lines[1].x2, lines[1].y2), centre);
}

void tst_Rendering::handlesOutsideThePlot()
{
    // X = -0.1 with L 30 and a plot 600 wide: cx = -30, the ring's left -35. A centre of -2.5
    // gives a line end of -2 (toward zero).
    PlotFrame f;
    f.left = 30;
    f.top = 10;
    f.gridX = 6;
    f.gridY = 4;
    cCurve c;
    c.ControlPoints = 2;
    c.controlPoint[0]->X = -0.1;
    c.controlPoint[0]->Y = 0.0;
    // At output 1, B's centre is at -2.5 on the top row, y 10.
    c.controlPoint[1]->X = -32.5 / 600.0;
    c.controlPoint[1]->Y = 1.0;
    RecordingGraphics g(700, 500);
    CurveRendering::DrawHandles(g, f, c, true);
    const QList<GraphicsCall> lines = g.CallsOf(Op::Line);
    QCOMPARE(lines.size(), 2);
    // From the start corner (30, 410) to A, whose ring is at (-35, 405), 10 across, and whose disc
    // is at (-34, 406).
    QCOMPARE(QLine(lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2), QLine(30, 410, -30, 410));
    // From the end corner (630, 10) to B.
    QCOMPARE(QLine(lines[1].x1, lines[1].y1, lines[1].x2, lines[1].y2), QLine(630, 10, -2, 10));
    const QList<QRect> ovals = Boxes(g.Calls(), Op::FillOval);
    QCOMPARE(ovals[0], QRect(-35, 405, 10, 10));
    QCOMPARE(ovals[1], QRect(-34, 406, 8, 8));
    QCOMPARE(ovals[2].left(), -7); // trunc(-2.5 - 5)
}

// ---------------------------------------------------------------------------------------------
// The whole picture

void tst_Rendering::layerOrder()
{
    // Each layer's first call must come after the previous layer's, for an automation curve at 2
    // and a two-point Bezier at 1, with every layer on and a guide present.
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    ed.guideCurve = std::make_shared<cCurve>();
    SetPoints(*ed.guideCurve, {{0.8, 0.2}});
    for (const bool automation : {true, false}) {
        std::unique_ptr<RecordingGraphics> g;
        if (automation) {
            ed.curve->ControlPoints = 0;
            ed.curve->pointArray = {Point(0, 0, -1), Point(0.5, 0.7, -1), Point(1, 1, -1)};
            ed.curve->timeAcel = 0.3;
            ed.curve->timeTravel = 0.6;
            g = Render(ed, Canvas{550, 440, 2.0});
        } else {
            // SetPoints also makes the curve kind 2 for the second pass.
            SetPoints(*ed.curve, {{0.2, 0.6}, {0.7, 0.3}});
            g = Render(ed, Canvas{550, 440, 1.0});
        }
        const QList<GraphicsCall> &c = g->Calls();
        const auto first = [&](quint32 colour, Op op) {
            return IndexOfFirst(
                c, [&](const GraphicsCall &x) { return x.op == op && x.color == colour; });
        };
        // The order is background, the white plot, the HD grid, the SD grid and the OUTPUT title;
        // then the zones for automation only; then guide, curve, EOS and 8-bit; then paths and
        // handles for a Bezier only.
        QList<int> order = {
            first(kBG, Op::FillRect),
            first(0xFFFFFF, Op::FillRect),
            first(kHD, Op::Line),
            first(kSD, Op::Line),
            IndexOfFirst(c, [](const GraphicsCall &x) { return x.op == Op::TextShape; }),
        };
        if (automation)
            order << first(0x006600, Op::FillRect);
        order << first(kGuide, Op::Line) << first(kBezier, Op::Line) << first(kEOS, Op::Line)
              << first(k8Bit, Op::Line);
        if (!automation)
            order << first(0x000000, Op::Line)
                  << IndexOfFirst(c, [](const GraphicsCall &x) { return x.op == Op::FillOval; });
        for (int i = 0; i < order.size(); ++i) {
            // The -1 check comes first, so a missing layer is reported as missing rather than as
            // out of order.
            QVERIFY2(order[i] >= 0, qPrintable(QStringLiteral("layer %1 missing").arg(i)));
            if (i > 0)
                QVERIFY2(order[i - 1] < order[i],
                         qPrintable(QStringLiteral("layer %1 out of order").arg(i)));
        }
        // Two handles of two ovals each.
        if (automation)
            QCOMPARE(g->CallsOf(Op::FillOval).size(), 0);
        else
            QCOMPARE(g->CallsOf(Op::FillOval).size(), 4);
    }
}

void tst_Rendering::defaultColoursWithoutPreferences()
{
    // Without a registered core the editor draws in built-in colours. The core is registered again
    // right after the render, before any check can end the test.
    AppCore::Register(nullptr);
    AllFlags(*m_ed, true);
    const auto g = Render(*m_ed, Canvas{550, 440, 1.0});
    AppCore::Register(m_app.get());
    QCOMPARE(g->Calls()[2].op, Op::FillRect);
    QCOMPARE(g->Calls()[2].color, 0x00ECECECu);
    QCOMPARE(LinesIn(g->Calls(), 0xBBBBBBBB).size(), 202);
    QCOMPARE(LinesIn(g->Calls(), 0x00AAAAAA).size(), 22);
    QCOMPARE(LinesIn(g->Calls(), 0x000066FF).size(), 500);
    QVERIFY(LinesIn(g->Calls(), 0x00FF6600).size() > 50);
    QVERIFY(LinesIn(g->Calls(), 0x00006600).size() > 100);
}

void tst_Rendering::nonFiniteAndHugeCoordinates_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("nan x") << std::nan("") << 0.5;
    QTest::newRow("nan y") << 0.5 << std::nan("");
    QTest::newRow("+inf") << inf << inf;
    QTest::newRow("-inf") << -inf << 0.5;
    QTest::newRow("1e300") << 1e300 << -1e300;
    QTest::newRow("1e12") << 0.5 << 1e12;
    QTest::newRow("max") << std::numeric_limits<double>::max()
                         << std::numeric_limits<double>::lowest();
}

// For each kind from 1 to 4, the last point in use and the middle point of an automation guide
// take the row's value. Every recorded coordinate must stay within kGraphicsCoordLimit, at both
// scales.
void tst_Rendering::nonFiniteAndHugeCoordinates()
{
    QFETCH(double, x);
    QFETCH(double, y);
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    for (qint64 n = 1; n <= 4; ++n) {
        SetPoints(*ed.curve, {{0.2, 0.3}, {0.4, 0.6}, {0.6, 0.3}, {0.8, 0.6}});
        ed.curve->ControlPoints = n;
        ed.curve->controlPoint[n - 1]->X = x;
        ed.curve->controlPoint[n - 1]->Y = y;
        ed.guideCurve = std::make_shared<cCurve>();
        ed.guideCurve->ControlPoints = 0;
        ed.guideCurve->pointArray = {Point(0, 0, -1), Point(x, y, -1), Point(1, 1, -1)};
        for (double s : {1.0, 2.0}) {
            const auto g = Render(ed, Canvas{550, 440, s});
            for (const GraphicsCall &c : g->Calls())
                for (int v : {c.x1, c.y1, c.x2, c.y2}) {
                    QVERIFY(v <= kGraphicsCoordLimit);
                    QVERIFY(v >= -kGraphicsCoordLimit);
                }
            // Through the real painter as well: nothing undefined, no crash, the picture is
            // still painted.
            ed.setBackingScaleForTesting(s);
            QImage img(int(550 * s), int(440 * s), QImage::Format_ARGB32_Premultiplied);
            img.fill(0);
            {
                PainterGraphics pg(&img);
                ed.DrawCurve(pg);
            }
            // Pixel (2, 2) lies in the margin, so a high alpha shows the background was still
            // painted.
            QVERIFY(qAlpha(img.pixel(2, 2)) > 200);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The picture through the real painter

void tst_Rendering::paintHandsNothingToThePool()
{
    // Qt 6.4's raster engine hands the larger blends of a picture painted outside its global
    // thread pool to that pool, starting a thread per task up to the pool's limit. The canvas's
    // paint, picture and draw-back included, paints on pool threads: one, or two when a busy
    // machine hands a picture to a second thread before the first has gone back to the pool.
    if (!QDir(QStringLiteral("/proc/self/task")).exists())
        QSKIP("needs /proc/self/task");
    // The thread count alone cannot tell painting threads from a hand-off when the pool holds
    // fewer than four threads.
    if (QThreadPool::globalInstance()->maxThreadCount() < 4)
        QSKIP("a pool this small cannot tell the painting threads from a hand-off");
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    Quintic(*ed.curve);
    ed.guideCurve = std::make_shared<cCurve>();
    ed.resize(550, 440);
    // An image of 1100 x 880 at device pixel ratio 2 is the editor's 550 x 440 points.
    ed.setBackingScaleForTesting(2.0);
    QImage screen(1100, 880, QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(2.0);
    screen.fill(Qt::gray);
    // Threads are counted before and after one render; at most two new ones are allowed.
    const int before = ThreadCount();
    ed.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY2(
        ThreadCount() <= before + 2,
        qPrintable(QStringLiteral("%1 threads before, %2 after").arg(before).arg(ThreadCount())));
    // Pixel (1000, 100) lies on the plot and (2, 2) on the background margin.
    QVERIFY(screen.pixel(1000, 100) != screen.pixel(2, 2)); // the picture is on the canvas
}

// Four scenes at three scales, each in default and in test colours: 24 rows.
void tst_Rendering::pictureMatchesPlainQPainter_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("defaultColours");
    for (const char *scene : {"defaults", "full", "automation", "handles"})
        for (double scale : {1.0, 1.5, 2.0})
            for (bool defaults : {true, false})
                QTest::addRow("%s @%g%s", scene, scale, defaults ? "" : ", test colours")
                    << QString::fromLatin1(scene) << scale << defaults;
}

void tst_Rendering::pictureMatchesPlainQPainter()
{
    // The paint's measures (the cached layers restored in part, curves thinned before they are
    // stroked, grid lines filled, the painting on a pool thread) may change the picture only
    // where a thinned curve passes: by up to a third of a pixel beside the pixels its points
    // were truncated into, so the staircase of a curve traced a pixel at a time is stroked
    // smooth. Elsewhere (the "defaults" scene has no such curve) the pictures are the same up to
    // smoothing noise.
    QFETCH(QString, scene);
    QFETCH(double, scale);
    QFETCH(bool, defaultColours);
    ctlCurveEditor &ed = *m_ed;
    // The "defaults" scene keeps the editor's own flags and curve.
    if (scene != QLatin1String("defaults"))
        AllFlags(ed, true);
    if (scene == QLatin1String("full")) {
        Quintic(*ed.curve);
        ed.guideCurve = std::make_shared<cCurve>();
        // A fresh curve with two points serves as the guide.
        ed.guideCurve->ControlPoints = 2;
    } else if (scene == QLatin1String("automation")) {
        ed.curve->ControlPoints = 0;
        ed.curve->autoAcel = 20;
        ed.curve->autoDecel = 10;
        ed.curve->autoVelocity = 30;
        ed.curve->autoDistance = 100;
        // The automation settings become the point array that the trace follows.
        ed.curve->CalculatePointArray();
        ed.curve->timeAcel = 0.3;
        ed.curve->timeTravel = 0.8;
        ed.guideCurve = std::make_shared<cCurve>();
        Quintic(*ed.guideCurve);
    } else if (scene == QLatin1String("handles")) {
        AllFlags(ed, false);
        ed.DrawHandles = ed.DrawHandlePaths = ed.DrawBezier = true;
        SetPoints(*ed.curve, {{0.3, 1.0}, {0.6, 1.0}});
    }
    if (defaultColours)
        for (const EditorColorLayer &layer : AppCore::EditorColorLayers())
            m_app->SetEditorColor(QLatin1String(layer.keyPrefix), layer.defaultColor);

    ed.setBackingScaleForTesting(scale);
    const int w = int(550 * scale), h = int(440 * scale);
    // The picture from the editor's own paint, compared with the plain one of the same size and
    // format.
    const QImage mine = ed.PaintPicture(w, h);
    const QImage plain = PlainPicture(ed, w, h, mine.format());
    // The labels and titles: the same texts in the same fonts at the same places.
    const int inMargins = WorstInMargins(ed, mine, plain);
    QVERIFY2(inMargins <= 4, qPrintable(QStringLiteral("%1 beside the plot").arg(inMargins)));
    const PictureDifference d = Compare(mine, plain, 16);
    const QString found = QStringLiteral("largest difference %1, averaged %2; %3 pixels beyond 16")
                              .arg(d.worstRaw)
                              .arg(d.worstAveraged)
                              .arg(d.beyond);
    if (scene == QLatin1String("defaults")) {
        QVERIFY2(d.worstRaw <= 4, qPrintable(found));
    } else {
        // 12 % of a channel averaged over a pixel's neighbourhood and a third in one pixel: the
        // edge of a curve three quarters opaque, against the light plot, moved by less than
        // half a pixel.
        QVERIFY2(d.worstAveraged <= 31 && d.worstRaw <= 85, qPrintable(found));
    }
}

void tst_Rendering::textIsDrawnInTheFamilyItNames_data()
{
    QTest::addColumn<bool>("sdGrid");
    QTest::addColumn<double>("scale");
    for (bool sdGrid : {true, false})
        for (double scale : {1.0, 2.0})
            QTest::addRow("SD grid %s @%g", sdGrid ? "on" : "off", scale) << sdGrid << scale;
}

void tst_Rendering::textIsDrawnInTheFamilyItNames()
{
    // The labels and the titles are set in "Arial"; without the SD grid "CONTROL INPUT" is set
    // in the font the picture's context starts with, the application's. Both are checked here
    // against families pinned by name, so the test cannot pass by the accident of what font
    // packages happen to be installed: Qt matches an empty family name with whichever installed
    // family sorts first (DejaVu Sans on a bare machine, the application's font there by chance;
    // a serif once fonts-urw-base35 is installed).
    QFETCH(bool, sdGrid);
    QFETCH(double, scale);
    // GraphicsFont builds the font the drawing layer uses. Its family must resolve to Arial or to
    // a listed family with Arial's metrics.
    const QString arial = FamilyOf(GraphicsFont(QStringLiteral("Arial"), 10.0 * scale, true));
    QVERIFY2((QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Arimo")})
                 .contains(arial),
             qPrintable(QStringLiteral("Arial is drawn in %1, not Arial's metrics; "
                                       "scripts/deps.sh installs fonts-liberation2")
                            .arg(arial)));
    // Qt's match for the empty family name.
    const QString unnamed = FamilyOf(QFont(QString()));
    const QString distinct = FamilyUnlike({arial, unnamed, FamilyOf(QGuiApplication::font())});
    QVERIFY2(!distinct.isEmpty(), "no family unlike Arial's and the empty name's is installed");
    // The application font becomes the distinct family, so an empty family name now differs from
    // Qt's empty-name match.
    const ApplicationFont appFont{QFont(distinct)};
    // An empty family in GraphicsFont follows the application font, not the empty-name match.
    QCOMPARE(FamilyOf(GraphicsFont(QString(), 10.0 * scale, true)), distinct);
    QCOMPARE(FamilyOf(GraphicsFont(QStringLiteral("Arial"), 9.0 * scale, false)), arial);

    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, false);
    ed.DrawSDGrid = sdGrid;
    ed.setBackingScaleForTesting(scale);
    const int w = int(550 * scale), h = int(440 * scale);
    const QImage mine = ed.PaintPicture(w, h);
    const QImage plain = PlainPicture(ed, w, h, mine.format());
    // The reference resolves families in the same way as the editor.
    QCOMPARE(DrawnFamily(QString()), distinct);
    QCOMPARE(DrawnFamily(QStringLiteral("Arial")), arial);
    const PictureDifference d = Compare(mine, plain, 4);
    QVERIFY2(d.worstRaw <= 4,
             qPrintable(QStringLiteral("largest difference %1; %2 pixels beyond 4")
                            .arg(d.worstRaw)
                            .arg(d.beyond)));
    if (!sdGrid) {
        // The comparison sees the family: "CONTROL INPUT" set in Qt's match for an empty name,
        // as a reference that builds its font from the empty name would set it, is a failure.
        const ApplicationFont asUnnamed{QFont(unnamed)};
        const QImage unnamedTitle = PlainPicture(ed, w, h, mine.format());
        QVERIFY(Compare(mine, unnamedTitle, 16).beyond > 50);
    }
}

// 21 changes at two scales each: 42 rows.
void tst_Rendering::cachedLayersFollowWhatTheyShow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("scale");
    for (const char *change : {"nothing",
                               "control point dragged",
                               "curve off",
                               "samples off",
                               "handles off",
                               "background colour",
                               "background see-through",
                               "HD grid colour",
                               "SD grid colour",
                               "guide colour",
                               "EOS colour",
                               "HD grid off",
                               "SD grid off",
                               "guide moved in place",
                               "guide removed",
                               "guide flag off",
                               "zones",
                               "zone times",
                               "canvas resized",
                               "backing scale",
                               "application font"})
        for (double scale : {1.0, 2.0})
            QTest::addRow("%s @%g", change, scale) << QString::fromLatin1(change) << scale;
}

void tst_Rendering::cachedLayersFollowWhatTheyShow()
{
    // The paint keeps the layers below the edited curve between pictures and restores only what
    // the last picture's curve layers touched. After any change the picture must be the one an
    // editor without that history draws, pixel for pixel.
    QFETCH(QString, change);
    QFETCH(double, scale);
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    Quintic(*ed.curve);
    ed.guideCurve = std::make_shared<cCurve>();
    ed.guideCurve->ControlPoints = 2;
    const auto is = [&](const char *name) { return change == QLatin1String(name); };
    // With the SD grid off, the title's font depends on the application font.
    if (is("application font"))
        ed.DrawSDGrid = false; // "CONTROL INPUT" is then set in the application's font
    ed.setBackingScaleForTesting(scale);
    int w = int(550 * scale), h = int(440 * scale);
    // Two pictures before the change give the editor a cache and a curve drawn over an earlier
    // one.
    ed.PaintPicture(w, h);
    ed.curve->controlPoint[1]->Y = 0.3; // a picture over one drawn before it
    ed.PaintPicture(w, h);

    std::optional<ApplicationFont> appFont;
    if (is("control point dragged")) {
        ed.curve->controlPoint[2]->X = 0.4;
        ed.curve->controlPoint[2]->Y = 0.2;
    } else if (is("curve off")) {
        ed.DrawBezier = false;
    } else if (is("samples off")) {
        ed.DrawEOSCurve = ed.Draw8BCurve = false;
    } else if (is("handles off")) {
        ed.DrawHandles = false;
    } else if (is("background colour")) {
        m_app->setEditorColorBG(0x00203040);
    } else if (is("background see-through")) {
        m_app->setEditorColorBG(0x80203040);
    } else if (is("HD grid colour")) {
        m_app->setEditorColorHDGrid(0x00FF0000);
    } else if (is("SD grid colour")) {
        m_app->setEditorColorSDGrid(0x000000FF);
    } else if (is("guide colour")) {
        m_app->setEditorColorGuideCurve(0x0000FF00);
    } else if (is("EOS colour")) {
        m_app->setEditorColorEOSCurve(0x00000000);
    } else if (is("HD grid off")) {
        ed.DrawHDGrid = false;
    } else if (is("SD grid off")) {
        ed.DrawSDGrid = false;
    } else if (is("guide moved in place")) {
        ed.guideCurve->controlPoint[0]->Y = 0.9;
    } else if (is("guide removed")) {
        ed.guideCurve.reset();
    } else if (is("guide flag off")) {
        ed.DrawGuideCurve = false;
    } else if (is("zones") || is("zone times")) {
        ed.curve->ControlPoints = 0;
        ed.curve->pointArray = {Point(0, 0, -1), Point(0.5, 0.7, -1), Point(1, 1, -1)};
        ed.curve->timeAcel = 0.3;
        ed.curve->timeTravel = 0.6;
        if (is("zone times")) {
            // One more picture with zones first, so that the time change reaches zones already
            // cached.
            ed.PaintPicture(w, h);
            ed.curve->timeAcel = 0.1;
        }
    } else if (is("canvas resized")) {
        // The new size goes to the final PaintPicture.
        w -= 37;
        h += 20;
    } else if (is("backing scale")) {
        ed.setBackingScaleForTesting(scale + 0.5);
    } else if (is("application font")) {
        // The desktop's font changed under a running program.
        const QString now = FamilyOf(QGuiApplication::font());
        // A family unlike the current one and Arial's becomes the application font, and stays so
        // until appFont is destroyed at the end of the test.
        appFont.emplace(QFont(FamilyUnlike({now, FamilyOf(QFont(QStringLiteral("Arial")))})));
        QVERIFY(FamilyOf(QGuiApplication::font()) != now);
    }
    const QImage painted = ed.PaintPicture(w, h);
    // The reference: DrawCurve straight through PainterGraphics into a fresh transparent image,
    // with no earlier paint.
    QImage fresh(w, h, painted.format());
    fresh.fill(Qt::transparent);
    {
        PainterGraphics g(&fresh);
        ed.DrawCurve(g);
    }
    QCOMPARE(painted.size(), fresh.size());
    const PictureDifference d = Compare(painted, fresh, 0);
    QVERIFY2(
        d.worstRaw == 0,
        qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(d.beyond).arg(d.worstRaw)));
}

void tst_Rendering::keptPictureIsAFreshEditorsAfterAnyChanges_data()
{
    // Seeds 1 to 8, each a run that repeats exactly.
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void tst_Rendering::keptPictureIsAFreshEditorsAfterAnyChanges()
{
    // The editor keeps its picture from paint to paint and restores only what the last one drew
    // over. After any run of changes, painted one after the other, the canvas must show what an
    // editor that never painted before shows for the same state, pixel for pixel: nothing of an
    // earlier curve, sample or handle may stay behind. The run starts as a document window does
    // and goes on at random, reproducibly for its seed.
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    ctlCurveEditor &ed = *m_ed;
    AllFlags(ed, true);
    // The 8-bit samples start off.
    ed.Draw8BCurve = false;
    Quintic(*ed.curve);
    double scale = 1.0;
    ed.setBackingScaleForTesting(scale);
    ed.resize(550, 440);
    QStringList steps;
    // Maps 0 to 8 onto the nine Draw flags, 8 being the guide's, with a name for the step log.
    const auto flag = [&](int i) -> std::pair<bool *, const char *> {
        switch (i) {
        case 0:
            return {&ed.DrawHDGrid, "HD grid"};
        case 1:
            return {&ed.DrawSDGrid, "SD grid"};
        case 2:
            return {&ed.DrawBezier, "curve"};
        case 3:
            return {&ed.DrawEOSCurve, "EOS samples"};
        case 4:
            return {&ed.Draw8BCurve, "8-bit samples"};
        case 5:
            return {&ed.DrawHandles, "handles"};
        case 6:
            return {&ed.DrawHandlePaths, "handle paths"};
        case 7:
            return {&ed.DrawAcelDecel, "zones"};
        default:
            return {&ed.DrawGuideCurve, "guide flag"};
        }
    };
    for (int step = 0; step < 40; ++step) {
        // Eight kinds of step, with moving a point twice as likely as the others: load a random
        // curve, move a point, toggle a flag, change the kind, resize, switch the scale, or add or
        // remove the guide.
        switch (rng.bounded(8)) {
        case 0: {
            const qint64 kind = rng.bounded(5);
            // Loads the random curve into the editor's own curve object through its JSON form.
            ed.curve->setAsJSON(RandomCurve(rng, kind)->AsJSON());
            steps << QStringLiteral("curve of kind %1 loaded").arg(kind);
            break;
        }
        case 1:
        case 2: {
            // Any of the four points, whether the kind uses it or not.
            const int i = int(rng.bounded(4));
            ed.curve->controlPoint[size_t(i)]->X = rng.bounded(1.4) - 0.2;
            ed.curve->controlPoint[size_t(i)]->Y = rng.bounded(1.4) - 0.2;
            steps << QStringLiteral("point %1 moved").arg(i);
            break;
        }
        case 3: {
            const auto [f, name] = flag(int(rng.bounded(9)));
            *f = !*f;
            steps << QStringLiteral("%1 %2").arg(QLatin1String(name),
                                                 QLatin1String(*f ? "on" : "off"));
            // Half the time the samples and handles go off too, as they do in the preview, so
            // that the curve's own trace is often the top layer.
            if (rng.bounded(2)) {
                ed.DrawEOSCurve = ed.Draw8BCurve = ed.DrawHandles = false;
                steps << QStringLiteral("samples and handles off");
            }
            break;
        }
        case 4: {
            const qint64 kind = rng.bounded(5);
            ed.curve->ControlPoints = kind;
            if (kind == 0) {
                // timeTravel is never below timeAcel; the point array is computed only when the
                // curve has none.
                ed.curve->timeAcel = rng.bounded(0.5);
                ed.curve->timeTravel = ed.curve->timeAcel + rng.bounded(0.5);
                if (ed.curve->pointArray.isEmpty())
                    ed.curve->CalculatePointArray();
            }
            steps << QStringLiteral("kind %1").arg(kind);
            break;
        }
        case 5: {
            // From 120 to 719 points wide and from 100 to 519 high.
            ed.resize(120 + int(rng.bounded(600)), 100 + int(rng.bounded(420)));
            steps << QStringLiteral("resized to %1 x %2").arg(ed.width()).arg(ed.height());
            break;
        }
        case 6: {
            // Alternates between 1 and 2.
            scale = 3.0 - scale;
            ed.setBackingScaleForTesting(scale);
            steps << QStringLiteral("scale %1").arg(scale);
            break;
        }
        default:
            if (ed.guideCurve) {
                ed.guideCurve.reset();
                steps << QStringLiteral("guide removed");
            } else {
                ed.guideCurve = RandomCurve(rng, rng.bounded(5));
                steps << QStringLiteral("guide of kind %1").arg(ed.guideCurve->ControlPoints);
            }
            break;
        }
        const QImage kept = Screen(ed, scale);
        // The top-left pixel is not the grey fill, so the paint reached the canvas.
        QVERIFY(kept.pixel(0, 0) != QColor(Qt::gray).rgba()); // painted
        // A new editor at each step, one that has never painted.
        ctlCurveEditor fresh;
        CopyWhatIsShown(ed, fresh, scale);
        const int differ = PixelsThatDiffer(kept, Screen(fresh, scale));
        // The failure message lists the steps so far, so a failing run can be read back step by
        // step.
        QVERIFY2(differ == 0,
                 qPrintable(QStringLiteral("%1 pixels differ after: %2")
                                .arg(differ)
                                .arg(steps.join(QStringLiteral(", ")))));
    }
}

namespace {

// An editor whose picture fails half way, by a standard exception or by anything else.
class FailingEditor : public ctlCurveEditor
{
public:
    int failure = 0; // 0: none; 1 and 2: two standard exceptions; 3: not a standard exception
    // Fills a 10 x 10 square before failing, so the failed picture has already been drawn into.
    void DrawCurve(Graphics &g) override
    {
        g.FillRect(0, 0, 10, 10);
        if (failure == 1)
            throw std::runtime_error("the curve is gone");
        if (failure == 2)
            throw std::length_error("too many points");
        // Not derived from std::exception.
        if (failure == 3)
            throw 42;
        ctlCurveEditor::DrawCurve(g);
    }
};

// A message handler is a plain function, so it collects into a list at file scope.
QStringList warnings;

// Keeps only warnings.
void CollectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

} // namespace

void tst_Rendering::paintFailuresAreLoggedOncePerKind()
{
    // A failure inside the paint is caught at the event's boundary and reported once for each
    // kind: a fault that recurs does so at every paint, many times a second during a drag.
    FailingEditor ed;
    ed.resize(200, 150);
    QImage screen(200, 150, QImage::Format_ARGB32_Premultiplied);
    // One paint of the whole editor onto a grey-filled screen, with the given failure.
    const auto paint = [&](int failure) {
        ed.failure = failure;
        screen.fill(Qt::gray);
        ed.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    };
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    // Three rounds of the three failures and one good paint make nine failures, yet only three
    // warnings, one per kind, in the order they first came. A standard exception's message follows
    // a colon; the other kind has none.
    for (int round = 0; round < 3; ++round)
        for (int failure : {1, 2, 3, 0})
            paint(failure);
    // The previous handler is back before the comparison.
    qInstallMessageHandler(previous);

    QCOMPARE(warnings,
             (QStringList{QStringLiteral("Painting the curve editor failed: the curve is gone"),
                          QStringLiteral("Painting the curve editor failed: too many points"),
                          QStringLiteral("Painting the curve editor failed")}));
    // A failed picture is not put on the canvas; the next good one is, whole, though the
    // failed one left a fill in the editor's picture.
    paint(1);
    // Pixel (100, 75) keeps the grey fill: the failed paint put nothing on the canvas.
    QCOMPARE(screen.pixel(100, 75), QColor(Qt::gray).rgba());
    paint(0);
    // An editor that has never failed, of the same size. It is also a FailingEditor, with failure
    // 0, so it draws the same 10 x 10 fill first.
    FailingEditor fresh;
    fresh.resize(200, 150);
    QImage freshScreen(200, 150, QImage::Format_ARGB32_Premultiplied);
    freshScreen.fill(Qt::gray);
    fresh.render(&freshScreen, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(screen.pixel(100, 75) != QColor(Qt::gray).rgba());
    // The whole screens must match.
    QCOMPARE(screen, freshScreen);
}

// Runs the slots in declaration order, so paintHandsNothingToThePool runs first.
QTEST_MAIN(tst_Rendering)
#include "tst_rendering.moc"
