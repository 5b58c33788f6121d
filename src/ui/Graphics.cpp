#include "ui/Graphics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <numbers>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FLEX_X86_64_GNU 1
#else
#define FLEX_X86_64_GNU 0
#endif

// ---------------------------------------------------------------------------------------------
// The two measures against Qt 6.4

namespace {

#if FLEX_X86_64_GNU
__attribute__((target("avx"))) void ZeroUpper()
{
    _mm256_zeroupper();
}
#endif

// After Qt's painting, on the thread that painted. Qt 6.4's AVX2 raster routines (image copies
// and fills, the blends under a stroke) can return with the upper halves of the vector registers
// still in use; until something clears them every call into the C library's power function,
// which the curve generators make up to ten times per point, pays a state transition both ways:
// it was measured two to three times slower when the curves were traced on the thread that had
// just painted. The editor traces on the calling thread and paints on a pool thread, so this
// matters where RunPainting paints inline, on a pool thread that goes on to trace; it costs one
// instruction.
void ClearUpperVectors()
{
#if FLEX_X86_64_GNU
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ZeroUpper();
#endif
}

} // namespace

void RunPainting(const std::function<void()> &paint)
{
    // Qt 6.4's raster engine (qdrawhelper.cpp) splits every blend of 96 or more pixel runs (a
    // fill of a hundred rows, a stroke a hundred rows high) into tasks on
    // QThreadPool::globalInstance() and waits for them, unless the painting thread belongs to
    // that pool itself. Measured here, that hand-off cost 2-8 ms per editor picture, more than
    // the pixels; on a thread of the pool the engine blends in place. Later Qt versions hand
    // blends to a pool of QtGui's own instead, and the test paintingHandsNothingToThePool
    // (tests/ui) then fails.
    const auto painting = [&] {
        struct AfterQt
        {
            ~AfterQt() { ClearUpperVectors(); }
        } afterQt;
        paint();
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        painting();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    // First in the queue. A pool thread that has just run the previous picture may still count
    // as busy; it takes this one next. Nothing run here waits for the calling thread.
    pool->start(
        [&] {
            try {
                painting();
            } catch (...) {
                failure = std::current_exception();
            }
            done.release();
        },
        std::numeric_limits<int>::max());
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Graphics

Graphics::~Graphics() = default;

void Graphics::SetTransparency(double percent)
{
    m_transparency = percent;
}
void Graphics::SetForeColor(quint32 argb)
{
    m_foreColor = argb;
}
void Graphics::SetPenWidth(int width)
{
    m_penWidth = width;
}
void Graphics::SetTextFont(const QString &family)
{
    m_textFont = family;
}
void Graphics::SetTextSize(float pixels)
{
    m_textSize = pixels;
}
void Graphics::SetBold(bool bold)
{
    m_bold = bold;
}
void Graphics::SetAntiAlias(bool on)
{
    m_antiAlias = on;
}

// ---------------------------------------------------------------------------------------------
// PainterGraphics

QFont GraphicsFont(const QString &family, double pixels, bool bold)
{
    // QFont() is the application's font (the desktop's, or the platform's default); QFont with
    // an empty family would take the first family of the font database instead.
    QFont f = family.isEmpty() ? QFont() : QFont(family);
    const int px = SaturatingTrunc(pixels);
    f.setPixelSize(px > 0 ? px : 12);
    f.setBold(bold);
    return f;
}

namespace {

// Douglas-Peucker over truncated points: the polyline without the points it can pass within a
// tolerance of. A point less than a pixel to the side of both its neighbours is a step of a curve
// traced column by column (one step per pixel of the plot's width, climbing as many rows as the
// curve does): where in its pixel the curve passed is not known (the caller truncated it), so the
// chord may pass anywhere through that pixel, within the tolerance. Other points (the corners of
// sampled levels, several pixels apart) keep to within the tolerance of where they are. Qt's
// stroker pays a join for every point kept; the staircase of a traced curve costs it a thousand.
QPolygonF Simplify(const QPolygonF &in, double tolerance)
{
    const qsizetype n = in.size();
    if (n < 3)
        return in;
    const auto near = [&](qsizetype i, qsizetype j) {
        return std::abs(in[j].x() - in[i].x()) <= 1.0;
    };
    std::vector<bool> step(size_t(n), false);
    for (qsizetype i = 1; i + 1 < n; ++i)
        step[size_t(i)] = near(i - 1, i) && near(i, i + 1);
    std::vector<bool> keep(size_t(n), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<qsizetype, qsizetype>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        const QPointF a = in[first];
        const QPointF d = in[last] - a;
        const double len2 = QPointF::dotProduct(d, d);
        const double len = std::sqrt(len2);
        // How far a pixel reaches from its centre across the chord.
        const double reach =
            len > 0.0 ? 0.5 * (std::abs(d.x()) + std::abs(d.y())) / len : std::numbers::sqrt2 / 2;
        const double within[2] = {tolerance, tolerance + reach};
        const double within2[2] = {within[0] * within[0], within[1] * within[1]};
        double worst = 0.0;
        qsizetype at = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const QPointF v = in[i] - a;
            const double t = len2 > 0.0 ? QPointF::dotProduct(v, d) / len2 : 0.0;
            // Beyond either end of the chord the distance is to that end.
            const QPointF off = v - d * std::clamp(t, 0.0, 1.0);
            const double dist2 = QPointF::dotProduct(off, off);
            const bool s = step[size_t(i)];
            if (dist2 <= within2[s])
                continue;
            const double beyond = std::sqrt(dist2) - within[s];
            if (beyond > worst) {
                worst = beyond;
                at = i;
            }
        }
        if (at >= 0) {
            keep[size_t(at)] = true;
            stack.push_back({first, at});
            stack.push_back({at, last});
        }
    }
    QPolygonF out;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[size_t(i)])
            out << in[i];
    return out;
}

// Thick chains of more points than this are thinned before they are stroked.
constexpr qsizetype kThinFrom = 8;

// Qt 6.4's antialiasing rasteriser works through a shape in bands of about 32 rows and walks
// every edge that reaches into a band for each band it crosses: a stroke is cheapest when no
// segment spans more rows than that. Splitting a segment where it lies changes no pixel.
constexpr double kBandRows = 32.0;

QPolygonF SplitTallSegments(const QPolygonF &in)
{
    QPolygonF out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (i > 0) {
            const QPointF a = in[i - 1], d = in[i] - a;
            const int pieces = int(std::min(std::ceil(std::abs(d.y()) / kBandRows), 4096.0));
            for (int k = 1; k < pieces; ++k)
                out << a + d * (double(k) / pieces);
        }
        out << in[i];
    }
    return out;
}

} // namespace

// The polyline being drawn, through pixel centres, with the settings it was begun with.
struct PainterGraphics::Chain
{
    QPolygonF points;
    QPoint end;
    QColor colour;
    int penWidth = 1;
    bool antiAlias = true;
    // The painted colour last worked out, and what it was worked out from: a traced curve
    // draws a thousand segments in one colour.
    bool paintedKnown = false;
    quint32 paintedFrom = 0;
    double paintedAt = 0.0;
    QColor painted;
};

PainterGraphics::PainterGraphics(QImage *image) : m_image(image), m_chain(std::make_unique<Chain>())
{ }

PainterGraphics::~PainterGraphics()
{
    try {
        End();
    } catch (...) {
        // Nothing may leave a destructor; End() called by the owner reports instead.
    }
}

bool PainterGraphics::Active() const
{
    return !m_ended && m_image && !m_image->isNull();
}

int PainterGraphics::Width() const
{
    return m_image ? m_image->width() : 0;
}

int PainterGraphics::Height() const
{
    return m_image ? m_image->height() : 0;
}

QColor PainterGraphics::PaintColor(quint32 argb) const
{
    double t = m_transparency;
    if (!(t > 0.0)) // NaN counts as opaque
        t = 0.0;
    t = std::min(t, 100.0);
    QColor c(QRgb(argb & 0xFFFFFF));
    c.setAlphaF(float((255 - (argb >> 24)) / 255.0 * (1.0 - t / 100.0)));
    return c;
}

QPen PainterGraphics::CurrentPen() const
{
    QPen pen(PaintColor(m_foreColor));
    pen.setWidth(std::max(m_penWidth, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QFont PainterGraphics::CurrentFont() const
{
    return GraphicsFont(m_textFont, m_textSize, m_bold);
}

void PainterGraphics::Queue(Paint paint, const QRect &touches)
{
    CloseChain();
    m_queue.emplace_back(m_antiAlias, std::move(paint));
    m_touched.push_back(touches);
}

void PainterGraphics::CloseChain()
{
    Chain &c = *m_chain;
    if (c.points.isEmpty())
        return;
    QPolygonF points;
    points.swap(c.points);
    if (c.penWidth > 1 && points.size() > kThinFrom)
        points = Simplify(points, 1.0 / 3.0);
    // A single segment is drawn as a line, which Qt's raster engine rasterises directly (with
    // square ends); a longer chain is stroked as a path, cheapest in short bands of rows.
    const bool single = points.size() <= 2;
    if (!single && c.penWidth > 1 && c.antiAlias)
        points = SplitTallSegments(points);
    QPen pen(c.colour);
    pen.setWidth(std::max(c.penWidth, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    // Every line covers the pixels from its first to its last point and, when thick, half its
    // width beyond them.
    pen.setCapStyle(Qt::SquareCap);
    // A mitred joint reaches up to a pen width from its point; smoothing a pixel further.
    const int reach = 2 * std::max(c.penWidth, 1) + 2;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF a = points[i], b = points[std::max<qsizetype>(i - 1, 0)];
        m_touched.push_back(
            QRectF(a, b).normalized().toAlignedRect().adjusted(-reach, -reach, reach, reach));
    }
    m_queue.emplace_back(c.antiAlias, [pen, points, single](QPainter &p) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (points.size() == 1)
            p.drawPoint(points.first());
        else if (single)
            p.drawLine(points[0], points[1]);
        else
            p.drawPolyline(points);
    });
}

void PainterGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!Active())
        return;
    Chain &c = *m_chain;
    if (!c.paintedKnown || c.paintedFrom != m_foreColor || !(c.paintedAt == m_transparency)) {
        c.paintedKnown = true;
        c.painted = PaintColor(m_foreColor);
        c.paintedFrom = m_foreColor;
        c.paintedAt = m_transparency;
    }
    const QColor colour = c.painted;
    const bool joined = !c.points.isEmpty() && c.end == QPoint(x1, y1) && c.colour == colour
        && c.penWidth == m_penWidth && c.antiAlias == m_antiAlias;
    if (!joined && m_penWidth <= 1 && (x1 == x2 || y1 == y2)) {
        // A grid line: the rectangle of its pixels.
        const QRect pixels(QPoint(std::min(x1, x2), std::min(y1, y2)),
                           QPoint(std::max(x1, x2), std::max(y1, y2)));
        const QRect inside = pixels.intersected(QRect(0, 0, Width(), Height()));
        if (!inside.isEmpty())
            Queue([inside, colour](QPainter &p) { p.fillRect(inside, colour); }, inside);
        return;
    }
    const QPointF b(x2 + 0.5, y2 + 0.5);
    if (joined) {
        if (c.end != QPoint(x2, y2))
            c.points << b;
    } else {
        CloseChain();
        c.points << QPointF(x1 + 0.5, y1 + 0.5);
        if (x1 != x2 || y1 != y2)
            c.points << b;
        c.colour = colour;
        c.penWidth = m_penWidth;
        c.antiAlias = m_antiAlias;
    }
    c.end = QPoint(x2, y2);
}

void PainterGraphics::FillRect(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    // In 64 bits: a left edge plus a width may pass the int range.
    const qint64 right = std::min<qint64>(qint64(x) + w, Width());
    const qint64 bottom = std::min<qint64>(qint64(y) + h, Height());
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    if (right <= left || bottom <= top)
        return;
    const QRect r(left, top, int(right - left), int(bottom - top));
    Queue([r, colour = PaintColor(m_foreColor)](QPainter &p) { p.fillRect(r, colour); }, r);
}

void PainterGraphics::DrawRect(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    const int pw = std::max(m_penWidth, 1);
    if (w <= 2 * pw || h <= 2 * pw) {
        FillRect(x, y, w, h); // the border covers the whole rectangle
        return;
    }
    // The pen lies inside the rectangle.
    const QRectF r(x + pw / 2.0, y + pw / 2.0, double(w) - pw, double(h) - pw);
    Queue(
        [r, pen = CurrentPen()](QPainter &p) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        },
        QRect(x, y, w, h).adjusted(-1, -1, 1, 1));
}

void PainterGraphics::FillOval(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    const QRectF r(x, y, w, h);
    if (!r.intersects(QRectF(0, 0, Width(), Height())))
        return;
    Queue(
        [r, colour = PaintColor(m_foreColor)](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(r);
        },
        QRect(x, y, w, h).adjusted(-1, -1, 1, 1));
}

void PainterGraphics::DrawOval(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    const int pw = std::max(m_penWidth, 1);
    if (w <= 2 * pw || h <= 2 * pw) {
        FillOval(x, y, w, h);
        return;
    }
    const QRectF r(x + pw / 2.0, y + pw / 2.0, double(w) - pw, double(h) - pw);
    Queue(
        [r, pen = CurrentPen()](QPainter &p) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r);
        },
        QRect(x, y, w, h).adjusted(-1, -1, 1, 1));
}

void PainterGraphics::FillPolygon(const QList<QPoint> &points)
{
    if (!Active() || points.size() < 3)
        return;
    const QPolygon poly(points);
    Queue(
        [poly, colour = PaintColor(m_foreColor)](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(poly, Qt::WindingFill);
        },
        poly.boundingRect().adjusted(-1, -1, 1, 1));
}

void PainterGraphics::DrawPolygon(const QList<QPoint> &points)
{
    if (!Active() || points.isEmpty())
        return;
    const int reach = 2 * std::max(m_penWidth, 1) + 2;
    const QPolygon poly(points);
    Queue(
        [poly = QPolygonF(poly).translated(0.5, 0.5), pen = CurrentPen()](QPainter &p) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(poly);
        },
        poly.boundingRect().adjusted(-reach, -reach, reach, reach));
}

double PainterGraphics::TextWidth(const QString &text)
{
    return QFontMetricsF(CurrentFont()).horizontalAdvance(text);
}

int PainterGraphics::TextHeight(const QString &text, int wrapWidth)
{
    const QFontMetrics fm(CurrentFont());
    if (text.isEmpty())
        return fm.height();
    const int wrap = wrapWidth > 0 ? wrapWidth : kGraphicsCoordLimit;
    return fm.boundingRect(QRect(0, 0, wrap, kGraphicsCoordLimit), Qt::TextWordWrap, text).height();
}

void PainterGraphics::DrawText(const QString &text, int x, int y)
{
    if (!Active() || text.isEmpty())
        return;
    // Text may reach anywhere its glyphs do; the whole picture is counted.
    Queue(
        [text, at = QPointF(x, y), font = CurrentFont(),
         colour = PaintColor(m_foreColor)](QPainter &p) {
            p.setFont(font);
            p.setPen(colour);
            p.drawText(at, text);
        },
        QRect(0, 0, Width(), Height()));
}

void PainterGraphics::DrawTextShape(const TextShape &shape, int x, int y)
{
    if (!Active() || shape.text.isEmpty())
        return;
    const double ax = shape.x + x;
    const double ay = shape.y + y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(shape.rotation))
        return;
    const QFont f = GraphicsFont(shape.font, shape.size, shape.bold);
    const double w = QFontMetricsF(f).horizontalAdvance(shape.text);
    double dx = 0.0;
    if (shape.horizontalAlignment == TextShape::AlignCenter)
        dx = -0.5 * w;
    else if (shape.horizontalAlignment == TextShape::AlignRight)
        dx = -w;
    QTransform place;
    place.translate(ax, ay);
    place.rotate(shape.rotation * 180.0 / std::numbers::pi);
    Queue(
        [text = shape.text, place, dx, f, colour = PaintColor(shape.fillColor)](QPainter &p) {
            p.save();
            p.setTransform(place, true);
            p.setFont(f);
            p.setPen(colour);
            p.drawText(QPointF(dx, 0.0), text);
            p.restore();
        },
        QRect(0, 0, Width(), Height()));
}

void PainterGraphics::CopyImage(const QImage &image, const std::vector<QRect> &areas)
{
    if (!Active() || image.size() != m_image->size() || image.format() != m_image->format())
        return;
    CloseChain();
    const QRect all(0, 0, Width(), Height());
    if (m_queue.empty()) {
        // Nothing is waiting to be painted below it: copied now, without Qt. The areas overlap
        // (those of a curve's neighbouring points do, by far), so they are gathered into tiles
        // first, and each row of tiles is copied in runs.
        const qsizetype bpl = image.bytesPerLine();
        uchar *to = m_image->bits();
        const uchar *from = image.constBits();
        if (areas.empty()) {
            std::memcpy(to, from, size_t(bpl) * size_t(image.height()));
            return;
        }
        constexpr int kTile = 8;
        const int columns = (Width() + kTile - 1) / kTile;
        const int rows = (Height() + kTile - 1) / kTile;
        std::vector<bool> marked(size_t(columns) * size_t(rows), false);
        for (const QRect &area : areas) {
            const QRect r = area.intersected(all);
            if (r.isEmpty())
                continue;
            for (int ty = r.top() / kTile; ty <= r.bottom() / kTile; ++ty)
                for (int tx = r.left() / kTile; tx <= r.right() / kTile; ++tx)
                    marked[size_t(ty) * size_t(columns) + size_t(tx)] = true;
        }
        const size_t depth = size_t(image.depth() / 8);
        for (int ty = 0; ty < rows; ++ty) {
            for (int tx = 0; tx < columns;) {
                if (!marked[size_t(ty) * size_t(columns) + size_t(tx)]) {
                    ++tx;
                    continue;
                }
                int end = tx + 1;
                while (end < columns && marked[size_t(ty) * size_t(columns) + size_t(end)])
                    ++end;
                const QRect run = QRect(tx * kTile, ty * kTile, (end - tx) * kTile, kTile) & all;
                for (int y = run.top(); y <= run.bottom(); ++y) {
                    const qsizetype at = y * bpl + qsizetype(size_t(run.left()) * depth);
                    std::memcpy(to + at, from + at, size_t(run.width()) * depth);
                }
                tx = end;
            }
        }
    } else {
        // In its turn, and not counted in Touched().
        m_queue.emplace_back(m_antiAlias, [image](QPainter &p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, image);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        });
    }
}

void PainterGraphics::End()
{
    if (m_ended)
        return;
    CloseChain();
    m_ended = true;
    if (m_queue.empty() || !m_image || m_image->isNull())
        return;
    // Detached here, on the calling thread, from any copy of the picture held elsewhere.
    m_image->bits();
    std::vector<std::pair<bool, Paint>> queue;
    queue.swap(m_queue);
    RunPainting([&] {
        QPainter p;
        if (!p.begin(m_image))
            return;
        p.setRenderHint(QPainter::TextAntialiasing, true);
        bool antiAlias = !queue.front().first;
        for (const auto &[aa, paint] : queue) {
            if (aa != antiAlias)
                p.setRenderHint(QPainter::Antialiasing, antiAlias = aa);
            paint(p);
        }
        p.end();
    });
}
