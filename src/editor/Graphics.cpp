#include "Graphics.h"

#include "model/Numbers.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <vector>
#include <numbers>

int SaturatingTrunc(double v)
{
    return static_cast<int>(std::clamp<qint64>(saturatingInt64(v), -kGraphicsCoordLimit, kGraphicsCoordLimit));
}

// ---------------------------------------------------------------------------------------------
// Graphics

Graphics::~Graphics() = default;

void Graphics::SetTransparency(double percent) { transparency_ = percent; }
void Graphics::SetForeColor(quint32 argb) { foreColor_ = argb; }
void Graphics::SetPenWidth(int width) { penWidth_ = width; }
void Graphics::SetTextFont(const QString &family) { textFont_ = family; }
void Graphics::SetTextSize(float pixels) { textSize_ = pixels; }
void Graphics::SetBold(bool bold) { bold_ = bold; }
void Graphics::SetAntiAlias(bool on) { antiAlias_ = on; }

// ---------------------------------------------------------------------------------------------
// PainterGraphics

namespace {

// Coordinates within this box reach QPainter unchanged. Anything beyond is clipped in double
// precision first: the raster engine works in fixed point and loses what lies far outside.
constexpr double kSafeExtent = 1 << 20;

bool WithinSafeBox(double x, double y)
{
    return std::abs(x) <= kSafeExtent && std::abs(y) <= kSafeExtent;
}

// Qt's own premultiplied byte multiply: every channel of x times a / 255, rounded.
inline quint32 ByteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

bool WithinSafeBox(const QRectF &r)
{
    return WithinSafeBox(r.left(), r.top()) && WithinSafeBox(r.right(), r.bottom());
}

// Margin around the picture beyond which cut edges of clipped shapes may lie: wider than any pen,
// so neither fills nor outlines show them.
QRectF ClipBounds(int w, int h, int pen)
{
    const double m = std::abs(static_cast<double>(pen)) + 2.0;
    return QRectF(-m, -m, w + 2 * m, h + 2 * m);
}

// Liang-Barsky: clips the segment p0-p1 to r in place; false when nothing of it is inside.
bool ClipSegment(QPointF &p0, QPointF &p1, const QRectF &r)
{
    const double dx = p1.x() - p0.x();
    const double dy = p1.y() - p0.y();
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {p0.x() - r.left(), r.right() - p0.x(), p0.y() - r.top(), r.bottom() - p0.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    const QPointF a = p0;
    p0 = QPointF(a.x() + t0 * dx, a.y() + t0 * dy);
    p1 = QPointF(a.x() + t1 * dx, a.y() + t1 * dy);
    return true;
}

} // namespace

namespace {

// Sutherland-Hodgman: the part of a closed polygon inside r.
QPolygonF ClipPolygon(const QPolygonF &poly, const QRectF &r)
{
    QPolygonF out = poly;
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        const auto inside = [&](const QPointF &p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        const auto cross = [&](const QPointF &a, const QPointF &b) {
            double t;
            switch (edge) {
            case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
            case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
            case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
            default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
            }
            return QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
        };
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF &cur = in[i];
            const QPointF &prev = in[(i + in.size() - 1) % in.size()];
            if (inside(cur)) {
                if (!inside(prev))
                    out << cross(prev, cur);
                out << cur;
            } else if (inside(prev)) {
                out << cross(prev, cur);
            }
        }
    }
    return out;
}

bool WithinSafeBox(const QPolygonF &poly)
{
    for (const QPointF &p : poly)
        if (!WithinSafeBox(p.x(), p.y()))
            return false;
    return true;
}

// Half-width of the ellipse with centre cy and half-axes a, b on the pixel row y (0 when the row
// misses it).
double EllipseHalfSpan(double a, double b, double cy, double y)
{
    if (a <= 0.0 || b <= 0.0)
        return 0.0;
    const double d = (y - cy) / b;
    return d >= 1.0 || d <= -1.0 ? 0.0 : a * std::sqrt(1.0 - d * d);
}


// Douglas-Peucker: the points of the polyline without those that lie within tolerance of the
// chord between their kept neighbours. A thick stroke through a thousand points a pixel apart
// costs the stroker a join per point; the picture cannot show the difference.
QPolygonF Simplify(const QPolygonF &in, double tolerance)
{
    const qsizetype n = in.size();
    if (n < 3)
        return in;
    std::vector<bool> keep(static_cast<size_t>(n), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<qsizetype, qsizetype>> stack{{0, n - 1}};
    const double tol2 = tolerance * tolerance;
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        const QPointF a = in[first];
        const QPointF d = in[last] - a;
        const double len2 = d.x() * d.x() + d.y() * d.y();
        double worst = -1.0;
        qsizetype at = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const QPointF v = in[i] - a;
            double dist2;
            if (len2 == 0.0) {
                dist2 = v.x() * v.x() + v.y() * v.y();
            } else {
                const double cross = v.x() * d.y() - v.y() * d.x();
                dist2 = cross * cross / len2;
                // Beyond either end of the chord counts by the distance to that end.
                const double t = (v.x() * d.x() + v.y() * d.y()) / len2;
                if (t < 0.0)
                    dist2 = v.x() * v.x() + v.y() * v.y();
                else if (t > 1.0) {
                    const QPointF w = in[i] - in[last];
                    dist2 = w.x() * w.x() + w.y() * w.y();
                }
            }
            if (dist2 > worst) {
                worst = dist2;
                at = i;
            }
        }
        if (at >= 0 && worst > tol2) {
            keep[static_cast<size_t>(at)] = true;
            stack.push_back({first, at});
            stack.push_back({at, last});
        }
    }
    QPolygonF out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        if (keep[static_cast<size_t>(i)])
            out << in[i];
    return out;
}

// Premultiplied source-over of one colour over pixel-aligned area. Thin areas are blended
// straight into the picture's memory (the raster engine draws synchronously into the same
// buffer, so the order of operations is kept): a one-pixel column is otherwise hundreds of
// one-pixel spans for the raster engine.
void BlendRectInto(QPainter &p, QImage &img, const QRect &area, const QColor &colour)
{
    const QRect r = area.intersected(QRect(0, 0, img.width(), img.height()));
    if (r.isEmpty())
        return;
    const QImage::Format format = img.format();
    const bool thin = r.width() <= 8 || r.height() <= 8;
    if (!thin || (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)) {
        p.fillRect(r, colour);
        return;
    }
    const quint32 src = qPremultiply(colour.rgba());
    if (qAlpha(src) == 0)
        return;
    const quint32 keep = 255 - qAlpha(src);
    const qsizetype stride = img.bytesPerLine();
    uchar *bits = img.bits();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
        if (keep == 0) {
            std::fill(row + r.left(), row + r.right() + 1, src);
        } else {
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = src + ByteMul(row[x], keep);
        }
    }
}

// Ovals far larger than the picture are filled row by row from the ellipse equation; QPainter
// would have to flatten a curve millions of pixels long and lose precision doing it.
void FillHugeOvalInto(QPainter &p, QImage &img, const QRectF &outer, const QRectF &inner, const QColor &c)
{
    const double cx = outer.center().x();
    const double cy = outer.center().y();
    for (int row = 0; row < img.height(); ++row) {
        const double y = row + 0.5;
        const double ho = EllipseHalfSpan(outer.width() / 2, outer.height() / 2, cy, y);
        if (ho <= 0.0)
            continue;
        const double hi = inner.isEmpty() ? 0.0 : EllipseHalfSpan(inner.width() / 2, inner.height() / 2, cy, y);
        const auto span = [&](double from, double to) {
            const double l = std::floor(std::max(from, 0.0) + 0.5);
            const double r = std::floor(std::min(to, static_cast<double>(img.width())) + 0.5);
            if (r > l)
                BlendRectInto(p, img, QRect(int(l), row, int(r - l), 1), c);
        };
        if (hi <= 0.0) {
            span(cx - ho, cx + ho);
        } else {
            span(cx - ho, cx - hi);
            span(cx + hi, cx + ho);
        }
    }
}

} // namespace

struct PainterGraphics::Recorded
{
    QPolygonF points;   // the pending polyline, through pixel centres
    QPoint last;        // integer end of its last segment
    std::vector<std::function<void(QPainter &, QImage &)>> ops;
};

PainterGraphics::PainterGraphics(QImage *image)
    : image_(image), rec_(std::make_unique<Recorded>())
{
}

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
    return !ended_ && image_ && !image_->isNull();
}

void PainterGraphics::Record(std::function<void(QPainter &, QImage &)> op)
{
    rec_->ops.push_back(std::move(op));
}

// The recorded picture is painted in one go. On a thread of Qt's pool it is painted there: the
// raster engine hands every larger blend to that pool when called from any other thread, and a
// paint of the editor makes a few hundred such hand-offs, each a thread wake-up that can cost
// more than the pixels. Painted from a pool thread, the engine blends in place. The caller waits
// for the result, so nothing else touches the picture meanwhile.
void PainterGraphics::End()
{
    if (ended_)
        return;
    Flush();
    ended_ = true;
    if (!image_ || image_->isNull() || rec_->ops.empty())
        return;
    std::vector<std::function<void(QPainter &, QImage &)>> ops;
    ops.swap(rec_->ops);
    QImage *image = image_;
    const auto replay = [image, &ops] {
        QPainter p(image);
        if (!p.isActive())
            return;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        for (const auto &op : ops)
            op(p, *image);
        p.end();
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool && !pool->contains(QThread::currentThread())) {
        QSemaphore done;
        std::exception_ptr error;
        const bool started = pool->tryStart([&] {
            try {
                replay();
            } catch (...) {
                error = std::current_exception();
            }
            done.release();
        });
        if (started) {
            done.acquire();
            if (error)
                std::rethrow_exception(error);
            return;
        }
    }
    replay();
}

int PainterGraphics::Width() const
{
    return image_ ? image_->width() : 0;
}

int PainterGraphics::Height() const
{
    return image_ ? image_->height() : 0;
}

void PainterGraphics::SetTransparency(double percent)
{
    if (percent != transparency_)
        Flush();
    Graphics::SetTransparency(percent);
}

void PainterGraphics::SetForeColor(quint32 argb)
{
    if (argb != foreColor_)
        Flush();
    Graphics::SetForeColor(argb);
}

void PainterGraphics::SetPenWidth(int width)
{
    if (width != penWidth_)
        Flush();
    Graphics::SetPenWidth(width);
}

void PainterGraphics::SetTextFont(const QString &family) { Graphics::SetTextFont(family); }
void PainterGraphics::SetTextSize(float pixels) { Graphics::SetTextSize(pixels); }
void PainterGraphics::SetBold(bool bold) { Graphics::SetBold(bold); }

void PainterGraphics::SetAntiAlias(bool on)
{
    if (on == antiAlias_)
        return;
    Flush();
    Graphics::SetAntiAlias(on);
    if (Active())
        Record([on](QPainter &p, QImage &) { p.setRenderHint(QPainter::Antialiasing, on); });
}

QColor PainterGraphics::PaintColor(quint32 argb) const
{
    double t = transparency_;
    if (!(t > 0.0))   // NaN counts as opaque
        t = 0.0;
    if (t > 100.0)
        t = 100.0;
    const int a = static_cast<int>((argb >> 24) & 0xFF);
    QColor c(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
             static_cast<int>(argb & 0xFF));
    c.setAlphaF(static_cast<float>((255 - a) / 255.0 * (1.0 - t / 100.0)));
    return c;
}

QFont PainterGraphics::CurrentFont() const
{
    QFont f = textFont_.isEmpty() ? QFont() : QFont(textFont_);
    const int px = SaturatingTrunc(textSize_);
    f.setPixelSize(px > 0 ? px : 12);
    f.setBold(bold_);
    return f;
}

QPen PainterGraphics::CurrentPen(Qt::PenJoinStyle join) const
{
    QPen pen(PaintColor(foreColor_));
    pen.setWidth(penWidth_ > 0 ? penWidth_ : 1);
    pen.setJoinStyle(join);
    return pen;
}

void PainterGraphics::Flush()
{
    if (rec_->points.isEmpty())
        return;
    QPen pen = CurrentPen(Qt::MiterJoin);
    if (pen.width() <= 1) {
        // A one-pixel line covers exactly the pixels from its first to its last point.
        pen.setCapStyle(Qt::SquareCap);
    } else {
        // Round ends; mitred joins, which a traced curve of a thousand one-pixel segments cannot
        // tell from round ones and which cost a fraction to stroke.
        pen.setCapStyle(Qt::RoundCap);
    }
    QPolygonF points;
    points.swap(rec_->points);
    // Thick strokes keep every point that matters to within a third of a pixel; one-pixel lines
    // keep their exact pixels.
    if (pen.width() > 1 && points.size() > 8)
        points = Simplify(points, 1.0 / 3.0);
    Record([pen, points = std::move(points)](QPainter &p, QImage &) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (points.size() == 1)
            p.drawPoint(points.first());
        else
            p.drawPolyline(points);
    });
}

void PainterGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!Active())
        return;
    QPointF a(x1 + 0.5, y1 + 0.5);
    QPointF b(x2 + 0.5, y2 + 0.5);
    Recorded &r = *rec_;
    if (!WithinSafeBox(a.x(), a.y()) || !WithinSafeBox(b.x(), b.y())) {
        // Keep only what can reach the picture; the cut ends lie outside it, beyond the pen.
        Flush();
        if (!ClipSegment(a, b, ClipBounds(Width(), Height(), penWidth_)))
            return;
        r.points << a << b;
        Flush();
        return;
    }
    const bool joined = !r.points.isEmpty() && r.last == QPoint(x1, y1);
    if (!joined && penWidth_ <= 1 && (x1 == x2 || y1 == y2)) {
        // A one-pixel line along a pixel row or column covers exactly the pixels from its first
        // to its last point.
        Flush();
        const QRect area(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
        Record([area, c = PaintColor(foreColor_)](QPainter &p, QImage &img) { BlendRectInto(p, img, area, c); });
        return;
    }
    if (joined) {
        if (x1 == x2 && y1 == y2)
            return;
        r.points << b;
    } else {
        Flush();
        r.points << a;
        if (x1 != x2 || y1 != y2)
            r.points << b;
    }
    r.last = QPoint(x2, y2);
}

void PainterGraphics::FillRect(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    Flush();
    // In 64 bits: a left edge plus a width may pass the int range.
    const qint64 right = std::min<qint64>(qint64(x) + w, Width());
    const qint64 bottom = std::min<qint64>(qint64(y) + h, Height());
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    if (right <= left || bottom <= top)
        return;
    const QRect area(left, top, int(right - left), int(bottom - top));
    Record([area, c = PaintColor(foreColor_)](QPainter &p, QImage &img) { BlendRectInto(p, img, area, c); });
}

void PainterGraphics::DrawRect(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    Flush();
    const int pw = penWidth_ > 0 ? penWidth_ : 1;
    if (w <= 2 * pw || h <= 2 * pw) {
        // The border fills the whole rectangle.
        FillRect(x, y, w, h);
        return;
    }
    // The pen lies inside the rectangle.
    QRectF r(x + pw / 2.0, y + pw / 2.0, static_cast<double>(w) - pw, static_cast<double>(h) - pw);
    if (!WithinSafeBox(r))
        r = r.intersected(ClipBounds(Width(), Height(), pw));
    if (r.isEmpty())
        return;
    Record([r, pen = CurrentPen(Qt::MiterJoin)](QPainter &p, QImage &) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    });
}

void PainterGraphics::FillOval(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    Flush();
    const QRectF r(x, y, w, h);
    if (!r.intersects(QRectF(0, 0, Width(), Height())))
        return;
    const QColor c = PaintColor(foreColor_);
    if (!WithinSafeBox(r)) {
        Record([r, c](QPainter &p, QImage &img) { FillHugeOvalInto(p, img, r, QRectF(), c); });
        return;
    }
    Record([r, c](QPainter &p, QImage &) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(r);
    });
}

void PainterGraphics::DrawOval(int x, int y, int w, int h)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    Flush();
    const int pw = penWidth_ > 0 ? penWidth_ : 1;
    const QRectF outer(x, y, w, h);
    if (!outer.intersects(QRectF(-pw, -pw, Width() + 2.0 * pw, Height() + 2.0 * pw)))
        return;
    if (w <= 2 * pw || h <= 2 * pw) {
        FillOval(x, y, w, h);
        return;
    }
    if (!WithinSafeBox(outer)) {
        Record([outer, inner = outer.adjusted(pw, pw, -pw, -pw), c = PaintColor(foreColor_)](QPainter &p, QImage &img) {
            FillHugeOvalInto(p, img, outer, inner, c);
        });
        return;
    }
    const QRectF r(x + pw / 2.0, y + pw / 2.0, static_cast<double>(w) - pw, static_cast<double>(h) - pw);
    Record([r, pen = CurrentPen(Qt::MiterJoin)](QPainter &p, QImage &) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
    });
}

void PainterGraphics::FillPolygon(const QList<QPoint> &points)
{
    if (!Active() || points.size() < 3)
        return;
    Flush();
    QPolygonF poly;
    poly.reserve(points.size());
    for (const QPoint &pt : points)
        poly << QPointF(pt);
    if (!WithinSafeBox(poly))
        poly = ClipPolygon(poly, ClipBounds(Width(), Height(), 0));
    if (poly.size() < 3)
        return;
    Record([poly, c = PaintColor(foreColor_)](QPainter &p, QImage &) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(poly, Qt::WindingFill);
    });
}

void PainterGraphics::DrawPolygon(const QList<QPoint> &points)
{
    if (!Active() || points.isEmpty())
        return;
    Flush();
    QPolygonF poly;
    poly.reserve(points.size());
    for (const QPoint &pt : points)
        poly << QPointF(pt.x() + 0.5, pt.y() + 0.5);
    const int pw = penWidth_ > 0 ? penWidth_ : 1;
    if (!WithinSafeBox(poly))
        poly = ClipPolygon(poly, ClipBounds(Width(), Height(), pw));
    if (poly.isEmpty())
        return;
    Record([poly, pen = CurrentPen(Qt::MiterJoin)](QPainter &p, QImage &) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(poly);
    });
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
    if (!Active() || text.isEmpty() || !WithinSafeBox(x, y))
        return;
    Flush();
    Record([text, at = QPointF(x, y), font = CurrentFont(), c = PaintColor(foreColor_)](QPainter &p, QImage &) {
        p.setFont(font);
        p.setPen(c);
        p.drawText(at, text);
    });
}

void PainterGraphics::DrawTextShape(const TextShape &shape, int x, int y)
{
    if (!Active() || shape.text.isEmpty())
        return;
    const double ax = shape.x + x;
    const double ay = shape.y + y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !WithinSafeBox(ax, ay) || !std::isfinite(shape.rotation))
        return;
    Flush();
    QFont f = shape.font.isEmpty() ? QFont() : QFont(shape.font);
    const int px = SaturatingTrunc(shape.size);
    f.setPixelSize(px > 0 ? px : 12);
    f.setBold(shape.bold);
    const double w = QFontMetricsF(f).horizontalAdvance(shape.text);
    double dx = 0.0;
    if (shape.horizontalAlignment == TextShape::AlignCenter)
        dx = -0.5 * w;
    else if (shape.horizontalAlignment == TextShape::AlignRight)
        dx = -w;
    const double degrees = shape.rotation * 180.0 / std::numbers::pi;
    Record([text = shape.text, f, ax, ay, dx, degrees, c = PaintColor(shape.fillColor)](QPainter &p, QImage &) {
        p.save();
        p.translate(ax, ay);
        p.rotate(degrees);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QPointF(dx, 0.0), text);
        p.restore();
    });
}



// ---------------------------------------------------------------------------------------------
// RecordingGraphics

RecordingGraphics::RecordingGraphics(int width, int height) : width_(width), height_(height) {}

GraphicsCall RecordingGraphics::Make(GraphicsCall::Op op) const
{
    GraphicsCall c;
    c.op = op;
    c.color = foreColor_;
    c.transparency = transparency_;
    c.penWidth = penWidth_;
    c.font = textFont_;
    c.textSize = textSize_;
    c.bold = bold_;
    return c;
}

QList<GraphicsCall> RecordingGraphics::CallsOf(GraphicsCall::Op op) const
{
    QList<GraphicsCall> out;
    for (const GraphicsCall &c : calls_)
        if (c.op == op)
            out << c;
    return out;
}

void RecordingGraphics::SetTransparency(double percent)
{
    Graphics::SetTransparency(percent);
    GraphicsCall c = Make(GraphicsCall::Op::SetTransparency);
    c.value = percent;
    calls_ << c;
}

void RecordingGraphics::SetForeColor(quint32 argb)
{
    Graphics::SetForeColor(argb);
    GraphicsCall c = Make(GraphicsCall::Op::SetForeColor);
    c.value = argb;
    calls_ << c;
}

void RecordingGraphics::SetPenWidth(int width)
{
    Graphics::SetPenWidth(width);
    GraphicsCall c = Make(GraphicsCall::Op::SetPenWidth);
    c.value = width;
    calls_ << c;
}

void RecordingGraphics::SetTextFont(const QString &family)
{
    Graphics::SetTextFont(family);
    GraphicsCall c = Make(GraphicsCall::Op::SetTextFont);
    c.text = family;
    calls_ << c;
}

void RecordingGraphics::SetTextSize(float pixels)
{
    Graphics::SetTextSize(pixels);
    GraphicsCall c = Make(GraphicsCall::Op::SetTextSize);
    c.value = pixels;
    calls_ << c;
}

void RecordingGraphics::SetBold(bool bold)
{
    Graphics::SetBold(bold);
    GraphicsCall c = Make(GraphicsCall::Op::SetBold);
    c.value = bold ? 1 : 0;
    calls_ << c;
}

void RecordingGraphics::SetAntiAlias(bool on)
{
    Graphics::SetAntiAlias(on);
    GraphicsCall c = Make(GraphicsCall::Op::SetAntiAlias);
    c.value = on ? 1 : 0;
    calls_ << c;
}

void RecordingGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    GraphicsCall c = Make(GraphicsCall::Op::Line);
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    calls_ << c;
}

#define FLEX_RECORD_BOX(OP)                  \
    GraphicsCall c = Make(GraphicsCall::Op::OP); \
    c.x1 = x;                                \
    c.y1 = y;                                \
    c.x2 = w;                                \
    c.y2 = h;                                \
    calls_ << c;

void RecordingGraphics::FillRect(int x, int y, int w, int h) { FLEX_RECORD_BOX(FillRect) }
void RecordingGraphics::DrawRect(int x, int y, int w, int h) { FLEX_RECORD_BOX(DrawRect) }
void RecordingGraphics::FillOval(int x, int y, int w, int h) { FLEX_RECORD_BOX(FillOval) }
void RecordingGraphics::DrawOval(int x, int y, int w, int h) { FLEX_RECORD_BOX(DrawOval) }

#undef FLEX_RECORD_BOX

void RecordingGraphics::FillPolygon(const QList<QPoint> &points)
{
    GraphicsCall c = Make(GraphicsCall::Op::FillPolygon);
    c.points = points;
    calls_ << c;
}

void RecordingGraphics::DrawPolygon(const QList<QPoint> &points)
{
    GraphicsCall c = Make(GraphicsCall::Op::DrawPolygon);
    c.points = points;
    calls_ << c;
}

double RecordingGraphics::TextWidth(const QString &text)
{
    return text.size() * static_cast<double>(textSize_) * (bold_ ? 0.55 : 0.5);
}

int RecordingGraphics::TextHeight(const QString &, int)
{
    return SaturatingTrunc(1.25 * static_cast<double>(textSize_));
}

void RecordingGraphics::DrawText(const QString &text, int x, int y)
{
    GraphicsCall c = Make(GraphicsCall::Op::Text);
    c.text = text;
    c.x1 = x;
    c.y1 = y;
    calls_ << c;
}

void RecordingGraphics::DrawTextShape(const TextShape &shape, int x, int y)
{
    GraphicsCall c = Make(GraphicsCall::Op::TextShape);
    c.text = shape.text;
    c.shape = shape;
    c.x1 = x;
    c.y1 = y;
    calls_ << c;
}
