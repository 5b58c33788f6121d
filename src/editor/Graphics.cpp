#include "Graphics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

int SaturatingTrunc(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= kGraphicsCoordLimit)
        return kGraphicsCoordLimit;
    if (v <= -kGraphicsCoordLimit)
        return -kGraphicsCoordLimit;
    return static_cast<int>(v);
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

struct PainterGraphics::Pending
{
    QPolygonF points;   // pixel centres
    QPoint last;        // integer end of the last segment
};

PainterGraphics::PainterGraphics(QImage *image)
    : image_(image), pending_(std::make_unique<Pending>())
{
    if (image_ && !image_->isNull()) {
        painter_ = std::make_unique<QPainter>(image_);
        if (!painter_->isActive()) {
            painter_.reset();
            return;
        }
        painter_->setRenderHint(QPainter::Antialiasing, antiAlias_);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

PainterGraphics::~PainterGraphics()
{
    End();
}

void PainterGraphics::End()
{
    if (!painter_)
        return;
    Flush();
    painter_->end();
    painter_.reset();
}

bool PainterGraphics::Active() const
{
    return painter_ != nullptr;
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
    if (on != antiAlias_)
        Flush();
    Graphics::SetAntiAlias(on);
    if (painter_)
        painter_->setRenderHint(QPainter::Antialiasing, on);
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

void PainterGraphics::Flush()
{
    if (!painter_ || pending_->points.isEmpty())
        return;
    QPen pen(PaintColor(foreColor_));
    const int w = penWidth_ > 0 ? penWidth_ : 1;
    pen.setWidth(w);
    if (w <= 1) {
        // A one-pixel line covers exactly the pixels from its first to its last point.
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        // Round ends; mitred joins, which a traced curve of a thousand one-pixel segments cannot
        // tell from round ones and which cost a fraction to stroke.
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    if (pending_->points.size() == 1)
        painter_->drawPoint(pending_->points.first());
    else
        painter_->drawPolyline(pending_->points);
    pending_->points.clear();
}

void PainterGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!painter_)
        return;
    QPointF a(x1 + 0.5, y1 + 0.5);
    QPointF b(x2 + 0.5, y2 + 0.5);
    if (!WithinSafeBox(a.x(), a.y()) || !WithinSafeBox(b.x(), b.y())) {
        // Keep only what can reach the picture; the cut ends lie outside it, beyond the pen.
        Flush();
        if (!ClipSegment(a, b, ClipBounds(Width(), Height(), penWidth_)))
            return;
        pending_->points << a << b;
        Flush();
        return;
    }
    Pending &p = *pending_;
    const bool joined = !p.points.isEmpty() && p.last == QPoint(x1, y1);
    if (!joined && penWidth_ <= 1 && (x1 == x2 || y1 == y2)) {
        // A one-pixel line along a pixel row or column covers exactly the pixels from its first
        // to its last point.
        Flush();
        BlendRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
        return;
    }
    if (joined) {
        if (x1 == x2 && y1 == y2)
            return;
        p.points << b;
    } else {
        Flush();
        p.points << a;
        if (x1 != x2 || y1 != y2)
            p.points << b;
    }
    p.last = QPoint(x2, y2);
}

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

} // namespace

// Ovals far larger than the picture are filled row by row from the ellipse equation; QPainter
// would have to flatten a curve millions of pixels long and lose precision doing it.
void PainterGraphics::FillHugeOval(const QRectF &outer, const QRectF &inner)
{
    const double cx = outer.center().x();
    const double cy = outer.center().y();
    const QColor c = PaintColor(foreColor_);
    const bool aa = painter_->testRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < Height(); ++row) {
        const double y = row + 0.5;
        const double ho = EllipseHalfSpan(outer.width() / 2, outer.height() / 2, cy, y);
        if (ho <= 0.0)
            continue;
        const double hi = inner.isEmpty() ? 0.0 : EllipseHalfSpan(inner.width() / 2, inner.height() / 2, cy, y);
        const auto span = [&](double from, double to) {
            const double l = std::max(from, 0.0);
            const double r = std::min(to, static_cast<double>(Width()));
            if (r > l)
                painter_->fillRect(QRectF(std::floor(l + 0.5), row, std::floor(r + 0.5) - std::floor(l + 0.5), 1), c);
        };
        if (hi <= 0.0) {
            span(cx - ho, cx + ho);
        } else {
            span(cx - ho, cx - hi);
            span(cx + hi, cx + ho);
        }
    }
    painter_->setRenderHint(QPainter::Antialiasing, aa);
}

// Thin pixel-aligned fills are blended straight into the picture's memory (the raster engine draws
// synchronously into the same buffer, so the order of operations is kept). QPainter hands every
// blend of more than a few dozen rows to its thread pool, which makes a one-pixel vertical line
// cost more in thread wake-ups than in pixels; a grid is two hundred of them.
void PainterGraphics::BlendRect(const QRect &area)
{
    const QRect r = area.intersected(QRect(0, 0, Width(), Height()));
    if (r.isEmpty())
        return;
    const QImage::Format format = image_->format();
    // Large areas are QPainter's again: one hand-off to its threads pays for itself there.
    const bool thin = r.width() <= 8 || r.height() <= 8;
    if (!thin || (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)) {
        painter_->fillRect(r, PaintColor(foreColor_));
        return;
    }
    const quint32 src = qPremultiply(PaintColor(foreColor_).rgba());
    const quint32 keep = 255 - qAlpha(src);
    if (qAlpha(src) == 0)
        return;
    const qsizetype stride = image_->bytesPerLine();
    uchar *bits = image_->bits();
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

void PainterGraphics::FillRect(int x, int y, int w, int h)
{
    if (!painter_ || w <= 0 || h <= 0)
        return;
    Flush();
    // In 64 bits: a left edge plus a width may pass the int range.
    const qint64 right = std::min<qint64>(qint64(x) + w, Width());
    const qint64 bottom = std::min<qint64>(qint64(y) + h, Height());
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    if (right <= left || bottom <= top)
        return;
    BlendRect(QRect(left, top, int(right - left), int(bottom - top)));
}

void PainterGraphics::DrawRect(int x, int y, int w, int h)
{
    if (!painter_ || w <= 0 || h <= 0)
        return;
    Flush();
    const int p = penWidth_ > 0 ? penWidth_ : 1;
    if (w <= 2 * p || h <= 2 * p) {
        // The border fills the whole rectangle.
        FillRect(x, y, w, h);
        return;
    }
    // The pen lies inside the rectangle.
    QRectF r(x + p / 2.0, y + p / 2.0, static_cast<double>(w) - p, static_cast<double>(h) - p);
    if (!WithinSafeBox(r))
        r = r.intersected(ClipBounds(Width(), Height(), p));
    if (r.isEmpty())
        return;
    QPen pen(PaintColor(foreColor_));
    pen.setWidth(p);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(r);
}

void PainterGraphics::FillOval(int x, int y, int w, int h)
{
    if (!painter_ || w <= 0 || h <= 0)
        return;
    Flush();
    const QRectF r(x, y, w, h);
    if (!r.intersects(QRectF(0, 0, Width(), Height())))
        return;
    if (!WithinSafeBox(r)) {
        FillHugeOval(r, QRectF());
        return;
    }
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(PaintColor(foreColor_));
    painter_->drawEllipse(r);
}

void PainterGraphics::DrawOval(int x, int y, int w, int h)
{
    if (!painter_ || w <= 0 || h <= 0)
        return;
    Flush();
    const int p = penWidth_ > 0 ? penWidth_ : 1;
    const QRectF outer(x, y, w, h);
    if (!outer.intersects(QRectF(-p, -p, Width() + 2.0 * p, Height() + 2.0 * p)))
        return;
    if (w <= 2 * p || h <= 2 * p) {
        FillOval(x, y, w, h);
        return;
    }
    if (!WithinSafeBox(outer)) {
        FillHugeOval(outer, outer.adjusted(p, p, -p, -p));
        return;
    }
    QPen pen(PaintColor(foreColor_));
    pen.setWidth(p);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawEllipse(QRectF(x + p / 2.0, y + p / 2.0, static_cast<double>(w) - p, static_cast<double>(h) - p));
}

void PainterGraphics::FillPolygon(const QList<QPoint> &points)
{
    if (!painter_ || points.size() < 3)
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
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(PaintColor(foreColor_));
    painter_->drawPolygon(poly, Qt::WindingFill);
}

void PainterGraphics::DrawPolygon(const QList<QPoint> &points)
{
    if (!painter_ || points.isEmpty())
        return;
    Flush();
    QPolygonF poly;
    poly.reserve(points.size());
    for (const QPoint &pt : points)
        poly << QPointF(pt.x() + 0.5, pt.y() + 0.5);
    const int p = penWidth_ > 0 ? penWidth_ : 1;
    if (!WithinSafeBox(poly))
        poly = ClipPolygon(poly, ClipBounds(Width(), Height(), p));
    if (poly.isEmpty())
        return;
    QPen pen(PaintColor(foreColor_));
    pen.setWidth(p);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPolygon(poly);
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
    if (!painter_ || text.isEmpty() || !WithinSafeBox(x, y))
        return;
    Flush();
    painter_->setFont(CurrentFont());
    painter_->setPen(PaintColor(foreColor_));
    painter_->drawText(QPointF(x, y), text);
}

void PainterGraphics::DrawTextShape(const TextShape &shape, int x, int y)
{
    if (!painter_ || shape.text.isEmpty())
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
    painter_->save();
    painter_->translate(ax, ay);
    painter_->rotate(shape.rotation * 180.0 / std::numbers::pi);
    painter_->setFont(f);
    painter_->setPen(PaintColor(shape.fillColor));
    painter_->drawText(QPointF(dx, 0.0), shape.text);
    painter_->restore();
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
