// Today's drawing layer before the move back to plain QPainter, kept here unchanged (only
// renamed) as the reference the editor benchmark measures the new layer against in the same run.
// Not part of the program.

#include "LegacyGraphics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FLEX_X86_64_GNU 1
#else
#define FLEX_X86_64_GNU 0
#endif
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// LegacyPainterGraphics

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

#if FLEX_X86_64_GNU
__attribute__((target("avx"))) void ZeroUpper()
{
    _mm256_zeroupper();
}
#endif

// Qt's AVX2 raster routines (an image fill, a glyph blit) return with the upper halves of the
// vector registers still in use. Until something clears them every call into the C library's
// power function, which the curve generators make ten times per point, pays a state transition
// both ways: measured here, a quintic traced across 1000 pixels took 0.9 ms instead of 0.07.
// Cleared after every call into QPainter and on the way in.
void LegacyClearUpperVectors()
{
#if FLEX_X86_64_GNU
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ZeroUpper();
#endif
}

struct ClearVectorsOnExit
{
    ~ClearVectorsOnExit() { LegacyClearUpperVectors(); }
};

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
    const double q[4] = {p0.x() - r.left(), r.right() - p0.x(), p0.y() - r.top(),
                         r.bottom() - p0.y()};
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
            case 0:
                return p.x() >= r.left();
            case 1:
                return p.x() <= r.right();
            case 2:
                return p.y() >= r.top();
            default:
                return p.y() <= r.bottom();
            }
        };
        const auto cross = [&](const QPointF &a, const QPointF &b) {
            double t;
            switch (edge) {
            case 0:
                t = (r.left() - a.x()) / (b.x() - a.x());
                break;
            case 1:
                t = (r.right() - a.x()) / (b.x() - a.x());
                break;
            case 2:
                t = (r.top() - a.y()) / (b.y() - a.y());
                break;
            default:
                t = (r.bottom() - a.y()) / (b.y() - a.y());
                break;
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

bool DirectFormat(const QImage &img)
{
    return img.format() == QImage::Format_ARGB32_Premultiplied
        || img.format() == QImage::Format_RGB32;
}

// Source-over of one premultiplied colour over pixels from..to (inclusive) of a row, as Qt's
// raster engine blends a solid colour. The last pixel blended and its result are kept in memo:
// over the even background of a plot most pixels repeat it, and a grid line costs a compare.
struct BlendMemo
{
    quint32 in = 0;
    quint32 out = 0;
    bool valid = false;
};

inline void BlendRow(quint32 *row, int from, int to, quint32 src, BlendMemo &memo)
{
    const quint32 keep = 255 - qAlpha(src);
    if (from == to) { // a grid column
        const quint32 d = row[from];
        if (keep != 0 && (!memo.valid || d != memo.in)) {
            memo.in = d;
            memo.out = src + ByteMul(d, keep);
            memo.valid = true;
        }
        row[from] = keep == 0 ? src : memo.out;
        return;
    }
    if (keep == 0) {
        std::fill(row + from, row + to + 1, src);
        return;
    }
    for (int x = from; x <= to;) {
        const quint32 d = row[x];
        if (!memo.valid || d != memo.in) {
            memo.in = d;
            memo.out = src + ByteMul(d, keep);
            memo.valid = true;
        }
        // The run of pixels alike takes the same result.
        int e = x + 1;
#if FLEX_X86_64_GNU
        const __m128i same = _mm_set1_epi32(static_cast<int>(d));
        while (e + 3 <= to) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + e));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, same)) != 0xFFFF)
                break;
            e += 4;
        }
#endif
        while (e <= to && row[e] == d)
            ++e;
        std::fill(row + x, row + e, memo.out);
        x = e;
    }
}

// Pixel runs the raster engine may be handed at once without passing them to its thread pool
// (it does so from 96 runs on, when called from any other thread).
constexpr int kInPlaceRuns = 95;

// Share of a pixel, a unit square about its centre, on the side e.n <= t of a line with unit
// normal n, e measured from the pixel's centre: the exact coverage of a straight edge at any
// angle, as an area sampler gives it.
class EdgeProfile
{
public:
    EdgeProfile(double nx, double ny) : m_a(std::abs(nx)), m_b(std::abs(ny))
    {
        if (m_a < m_b)
            std::swap(m_a, m_b);
        m_half = 0.5 * (m_a + m_b);
        m_invA = 1.0 / m_a;
        m_inv2AB = m_b > 0.0 ? 0.5 / (m_a * m_b) : 0.0;
    }

    double operator()(double t) const
    {
        const double u = t + m_half;
        if (u <= 0.0)
            return 0.0;
        if (u >= m_a + m_b)
            return 1.0;
        if (u < m_b)
            return u * u * m_inv2AB;
        if (u <= m_a)
            return (u - 0.5 * m_b) * m_invA;
        const double v = m_a + m_b - u;
        return 1.0 - v * v * m_inv2AB;
    }

private:
    double m_a; // the larger of |nx| and |ny|; at least 0.7
    double m_b;
    double m_half;
    double m_invA;
    double m_inv2AB;
};

// How far beyond a shape's edge a pixel centre can still be partly covered.
constexpr double kEdgeReach = 0.75;

// Floor and ceiling of a coordinate within reach of the picture (clamped well inside int), without
// a call into the maths library.
int FloorToInt(double v)
{
    if (v != v)
        return 0;
    v = std::clamp(v, -double(kGraphicsCoordLimit), double(kGraphicsCoordLimit));
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}

int CeilToInt(double v)
{
    if (v != v)
        return 0;
    v = std::clamp(v, -double(kGraphicsCoordLimit), double(kGraphicsCoordLimit));
    const int i = static_cast<int>(v);
    return i + (v > i ? 1 : 0);
}

// The coverage of one stroke, kept per pixel as the largest share any of its pieces covers, so
// that pieces overlapping at joints blend once. Composited into the picture in one pass.
class StrokeMask
{
public:
    void Prepare(int w, int h)
    {
        if (w == m_w && h == m_h)
            return;
        m_w = w;
        m_h = h;
        m_cover.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        m_left.assign(static_cast<size_t>(h), std::numeric_limits<int>::max());
        m_right.assign(static_cast<size_t>(h), -1);
        m_top = h;
        m_bottom = -1;
    }

    int Height() const { return m_h; }

    // Raises pixels x0..x1 of row y to the share cover(x centre) gives.
    template <typename Cover>
    void Row(int y, int x0, int x1, Cover cover)
    {
        if (y < 0 || y >= m_h)
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, m_w - 1);
        if (x0 > x1)
            return;
        quint8 *row = m_cover.data() + static_cast<size_t>(y) * static_cast<size_t>(m_w);
        bool any = false;
        for (int x = x0; x <= x1; ++x) {
            if (row[x] == 255) { // covered whole by an earlier piece
                any = true;
                continue;
            }
            const double c = cover(x + 0.5);
            if (!(c > 0.0))
                continue;
            const int v = c >= 1.0 ? 255 : static_cast<int>(c * 255.0 + 0.5);
            if (v > row[x])
                row[x] = static_cast<quint8>(v);
            any = true;
        }
        if (any) {
            m_left[y] = std::min(m_left[y], x0);
            m_right[y] = std::max(m_right[y], x1);
            m_top = std::min(m_top, y);
            m_bottom = std::max(m_bottom, y);
        }
    }

    // Blends src (premultiplied) by the coverage into 32-bit pixels and clears the mask.
    void Composite(uchar *bits, qsizetype stride, quint32 src)
    {
        constexpr int ahead = 4; // rows: a stroke touches a few pixels of each, far apart
        for (int y = m_top; y <= m_bottom; ++y) {
            if (y + ahead <= m_bottom && m_left[y + ahead] <= m_right[y + ahead]) {
                __builtin_prefetch(bits + (y + ahead) * stride + m_left[y + ahead] * 4, 1);
                __builtin_prefetch(m_cover.data()
                                       + static_cast<size_t>(y + ahead) * static_cast<size_t>(m_w)
                                       + m_left[y + ahead],
                                   1);
            }
            const int l = m_left[y];
            const int r = m_right[y];
            m_left[y] = std::numeric_limits<int>::max();
            m_right[y] = -1;
            if (l > r)
                continue;
            quint8 *cov = m_cover.data() + static_cast<size_t>(y) * static_cast<size_t>(m_w);
            auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
            for (int x = l; x <= r; ++x) {
                const quint32 c = cov[x];
                if (!c)
                    continue;
                cov[x] = 0;
                const quint32 s = c == 255 ? src : ByteMul(src, c);
                row[x] = s + ByteMul(row[x], 255 - qAlpha(s));
            }
        }
        m_top = m_h;
        m_bottom = -1;
    }

private:
    int m_w = -1;
    int m_h = -1;
    std::vector<quint8> m_cover;
    std::vector<int> m_left;
    std::vector<int> m_right;
    int m_top = 0;
    int m_bottom = -1;
};

// The stroke of a polyline with round caps and mitred joins (a mitre cut square at twice the pen
// width from its joint, as Qt's stroker does), built of pieces: a band along every segment,
// cut square at its ends, the corner of every join and a disc at both ends.
class PolylineStroker
{
public:
    PolylineStroker(StrokeMask &mask, double radius) : m_mask(mask), m_r(radius) { }

    void Stroke(const QPolygonF &pts)
    {
        if (pts.isEmpty())
            return;
        // The bands first: they cover most of the stroke whole, and the joins and end discs
        // skip what is already covered.
        for (qsizetype i = 1; i < pts.size(); ++i)
            Band(pts[i - 1], pts[i]);
        for (qsizetype i = 1; i + 1 < pts.size(); ++i)
            Join(pts[i - 1], pts[i], pts[i + 1]);
        Disc(pts.first());
        if (pts.size() > 1)
            Disc(pts.last());
    }

    // A filled disc.
    void Dot(const QPointF &centre) { Disc(centre); }

private:
    std::pair<int, int> Rows(double top, double bottom) const
    {
        return {std::max(FloorToInt(top), 0), std::min(FloorToInt(bottom), m_mask.Height() - 1)};
    }

    void Disc(const QPointF &c)
    {
        const double reach = m_r + kEdgeReach;
        const auto [y0, y1] = Rows(c.y() - reach, c.y() + reach);
        for (int y = y0; y <= y1; ++y) {
            const double dy = y + 0.5 - c.y();
            const double h2 = reach * reach - dy * dy;
            if (h2 < 0.0)
                continue;
            const double h = std::sqrt(h2);
            m_mask.Row(y, CeilToInt(c.x() - h - 0.5), FloorToInt(c.x() + h - 0.5), [&](double xc) {
                const double dx = xc - c.x();
                const double d = std::sqrt(dx * dx + dy * dy);
                const EdgeProfile edge =
                    d > 1e-9 ? EdgeProfile(dx / d, dy / d) : EdgeProfile(1.0, 0.0);
                return edge(m_r - d) - edge(-m_r - d);
            });
        }
    }

    void Band(const QPointF &a, const QPointF &b)
    {
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double len = std::sqrt(dx * dx + dy * dy);
        if (!(len > 0.0))
            return;
        const double ux = dx / len, uy = dy / len;
        const double nx = -uy, ny = ux;
        const EdgeProfile edge(nx, ny);
        const double reach = m_r + kEdgeReach;
        const double inner = m_r - kEdgeReach; // closer to the middle, a pixel is covered whole
        // Per row, the pixel centres x with 0 <= (x - ax) ux + ry uy <= len (along the segment)
        // and |(x - ax) nx + ry ny| <= reach (across it).
        const bool alongAny = std::abs(ux) < 1e-12;
        const bool acrossAny = std::abs(nx) < 1e-12;
        const double iux = alongAny ? 0.0 : 1.0 / ux;
        const double inx = acrossAny ? 0.0 : 1.0 / nx;
        const auto [y0, y1] = Rows(std::min(a.y(), b.y()) - reach, std::max(a.y(), b.y()) + reach);
        for (int y = y0; y <= y1; ++y) {
            const double ry = y + 0.5 - a.y();
            double xl = -kSafeExtent * 4, xr = kSafeExtent * 4;
            const double along = ry * uy;
            if (alongAny) {
                if (along < 0.0 || along > len)
                    continue;
            } else {
                const double p = -along * iux, q = (len - along) * iux;
                xl = std::max(xl, std::min(p, q) + a.x());
                xr = std::min(xr, std::max(p, q) + a.x());
            }
            const double across = ry * ny;
            if (acrossAny) {
                if (std::abs(across) > reach)
                    continue;
            } else {
                const double p = (-reach - across) * inx, q = (reach - across) * inx;
                xl = std::max(xl, std::min(p, q) + a.x());
                xr = std::min(xr, std::max(p, q) + a.x());
            }
            if (xl > xr)
                continue;
            m_mask.Row(y, CeilToInt(xl - 0.5), FloorToInt(xr - 0.5), [&](double xc) {
                const double s = std::abs((xc - a.x()) * nx + across);
                if (s <= inner)
                    return 1.0;
                return edge(m_r - s) - edge(-m_r - s);
            });
        }
    }

    void Join(const QPointF &a, const QPointF &p, const QPointF &b)
    {
        double ux = p.x() - a.x(), uy = p.y() - a.y();
        double vx = b.x() - p.x(), vy = b.y() - p.y();
        const double lu = std::sqrt(ux * ux + uy * uy);
        const double lv = std::sqrt(vx * vx + vy * vy);
        if (!(lu > 0.0) || !(lv > 0.0))
            return;
        ux /= lu;
        uy /= lu;
        vx /= lv;
        vy /= lv;
        const double cross = ux * vy - uy * vx;
        if (std::abs(cross) < 1e-12)
            return; // straight on, or straight back: the bands meet without a corner
        // Normals on the outer side of the turn.
        const double sg = cross > 0.0 ? -1.0 : 1.0;
        const double n1x = -sg * uy, n1y = sg * ux;
        const double n2x = -sg * vy, n2y = sg * vx;
        double mx = n1x + n2x, my = n1y + n2y;
        const double lm = std::sqrt(mx * mx + my * my);
        if (!(lm > 0.0))
            return;
        mx /= lm;
        my /= lm;
        const double cosHalf = n1x * mx + n1y * my;
        if (!(cosHalf > 0.0))
            return;
        // The mitre's tip lies r / cosHalf from the joint; Qt cuts it square at twice the pen
        // width.
        const double limit = 4.0 * m_r;
        const double tipDist = std::min(m_r / cosHalf, limit);
        // Corners of the outline beyond the joint: on each band's edge, and where the edges meet
        // or the cut crosses them.
        std::vector<QPointF> &corner = m_corners;
        corner.assign({p, p + QPointF(m_r * n1x, m_r * n1y), p + QPointF(m_r * n2x, m_r * n2y),
                       p + QPointF(tipDist * mx, tipDist * my)});
        for (const auto &[nx, ny] : {std::pair{n1x, n1y}, std::pair{n2x, n2y}}) {
            const double det = mx * ny - my * nx;
            if (std::abs(det) > 1e-12)
                corner.push_back(
                    p + QPointF((tipDist * ny - my * m_r) / det, (mx * m_r - nx * tipDist) / det));
        }
        double x0 = corner[0].x(), x1 = x0, t0 = corner[0].y(), t1 = t0;
        for (const QPointF &c : corner) {
            x0 = std::min(x0, c.x());
            x1 = std::max(x1, c.x());
            t0 = std::min(t0, c.y());
            t1 = std::max(t1, c.y());
        }
        const EdgeProfile e1(n1x, n1y), e2(n2x, n2y), em(mx, my);
        const auto [y0, y1] = Rows(t0 - 1.0, t1 + 1.0);
        for (int y = y0; y <= y1; ++y) {
            const double qy = y + 0.5 - p.y();
            m_mask.Row(y, FloorToInt(x0 - 1.0), FloorToInt(x1 + 1.0), [&](double xc) {
                const double qx = xc - p.x();
                // Only the wedge beyond the end of the one band and before the start of the next.
                if (qx * ux + qy * uy < 0.0 || qx * vx + qy * vy > 0.0)
                    return 0.0;
                return std::min({e1(m_r - (qx * n1x + qy * n1y)), e2(m_r - (qx * n2x + qy * n2y)),
                                 em(limit - (qx * mx + qy * my))});
            });
        }
    }

    std::vector<QPointF> m_corners;
    StrokeMask &m_mask;
    double m_r;
};

// Ovals far larger than the picture are filled row by row from the ellipse equation; QPainter
// would have to flatten a curve millions of pixels long and lose precision doing it.
template <typename Blend>
void FillHugeOval(int width, int height, const QRectF &outer, const QRectF &inner, Blend blend)
{
    const double cx = outer.center().x();
    const double cy = outer.center().y();
    for (int row = 0; row < height; ++row) {
        const double y = row + 0.5;
        const double ho = EllipseHalfSpan(outer.width() / 2, outer.height() / 2, cy, y);
        if (ho <= 0.0)
            continue;
        const double hi =
            inner.isEmpty() ? 0.0 : EllipseHalfSpan(inner.width() / 2, inner.height() / 2, cy, y);
        const auto span = [&](double from, double to) {
            const double l = std::floor(std::max(from, 0.0) + 0.5);
            const double r = std::floor(std::min(to, static_cast<double>(width)) + 0.5);
            if (r > l)
                blend(QRect(int(l), row, int(r - l), 1));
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

struct LegacyPainterGraphics::Canvas
{
    QPainter painter;
    uchar *bits = nullptr; // the picture's memory, for the formats blended directly
    qsizetype stride = 0;
    // The pending polyline, through pixel centres, and the integer end of its last segment.
    QPolygonF points;
    QPoint last;
    // Pending rectangle fills, in the order drawn. They are blended row by row, every fill that
    // covers a row in its turn: the background, the plot and a hundred grid lines then cost one
    // pass over the picture's memory instead of one each (a grid column is otherwise a walk
    // down the whole picture for a pixel per row).
    struct Fill
    {
        QRect area;
        quint32 colour; // premultiplied
        BlendMemo memo;
        // One-pixel columns of the same colour and rows drawn one after the other (a grid's
        // lines) are kept as one fill: these columns, within area.
        std::vector<int> columns;
    };
    std::vector<Fill> fills;
    std::vector<size_t> byTop;
    std::vector<size_t> active;
};

namespace {

// Where a text drawn from (0, 0) on its baseline can leave ink, with room for smoothing.
QRectF InkBounds(const QFont &font, const QString &text)
{
    const QFontMetricsF fm(font);
    const QRectF line(0.0, -fm.ascent(), fm.horizontalAdvance(text), fm.ascent() + fm.descent());
    return line.united(fm.boundingRect(text)).adjusted(-3.0, -3.0, 3.0, 3.0);
}

// One mask per thread, kept between pictures: it is all clear whenever no stroke is being drawn,
// and a picture need not clear a megabyte before its first curve.
StrokeMask &ScratchMask()
{
    thread_local StrokeMask mask;
    return mask;
}

} // namespace

LegacyPainterGraphics::LegacyPainterGraphics(QImage *image)
    : m_image(image), m_canvas(std::make_unique<Canvas>())
{
    LegacyClearUpperVectors(); // the caller has likely just filled the picture
    // Detach from any copy held elsewhere now, before anything is painted.
    if (m_image && !m_image->isNull() && DirectFormat(*m_image)) {
        m_canvas->bits = m_image->bits();
        m_canvas->stride = m_image->bytesPerLine();
    }
}

LegacyPainterGraphics::~LegacyPainterGraphics()
{
    try {
        End();
    } catch (...) {
        // Nothing may leave a destructor; End() called by the owner reports instead.
    }
}

bool LegacyPainterGraphics::Active() const
{
    return !m_ended && m_image && !m_image->isNull();
}

QPainter *LegacyPainterGraphics::Painter()
{
    QPainter &p = m_canvas->painter;
    if (!p.isActive()) {
        if (!p.begin(m_image))
            return nullptr;
        p.setRenderHint(QPainter::Antialiasing, m_antiAlias);
        p.setRenderHint(QPainter::TextAntialiasing, true);
    }
    return &p;
}

void LegacyPainterGraphics::End()
{
    const ClearVectorsOnExit clearVectors;
    if (m_ended)
        return;
    Flush();
    m_ended = true;
    if (m_canvas->painter.isActive())
        m_canvas->painter.end();
}

int LegacyPainterGraphics::Width() const
{
    return m_image ? m_image->width() : 0;
}

int LegacyPainterGraphics::Height() const
{
    return m_image ? m_image->height() : 0;
}

void LegacyPainterGraphics::SetTransparency(double percent)
{
    if (percent != m_transparency)
        FlushChain();
    Graphics::SetTransparency(percent);
}

void LegacyPainterGraphics::SetForeColor(quint32 argb)
{
    if (argb != m_foreColor)
        FlushChain();
    Graphics::SetForeColor(argb);
}

void LegacyPainterGraphics::SetPenWidth(int width)
{
    if (width != m_penWidth)
        FlushChain();
    Graphics::SetPenWidth(width);
}

void LegacyPainterGraphics::SetTextFont(const QString &family)
{
    Graphics::SetTextFont(family);
}
void LegacyPainterGraphics::SetTextSize(float pixels)
{
    Graphics::SetTextSize(pixels);
}
void LegacyPainterGraphics::SetBold(bool bold)
{
    Graphics::SetBold(bold);
}

void LegacyPainterGraphics::SetAntiAlias(bool on)
{
    if (on == m_antiAlias)
        return;
    FlushChain();
    Graphics::SetAntiAlias(on);
    if (m_canvas->painter.isActive())
        m_canvas->painter.setRenderHint(QPainter::Antialiasing, on);
}

QColor LegacyPainterGraphics::PaintColor(quint32 argb) const
{
    double t = m_transparency;
    if (!(t > 0.0)) // NaN counts as opaque
        t = 0.0;
    if (t > 100.0)
        t = 100.0;
    const int a = static_cast<int>((argb >> 24) & 0xFF);
    QColor c(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
             static_cast<int>(argb & 0xFF));
    c.setAlphaF(static_cast<float>((255 - a) / 255.0 * (1.0 - t / 100.0)));
    return c;
}

QFont LegacyPainterGraphics::CurrentFont() const
{
    QFont f = m_textFont.isEmpty() ? QFont() : QFont(m_textFont);
    const int px = SaturatingTrunc(m_textSize);
    f.setPixelSize(px > 0 ? px : 12);
    f.setBold(m_bold);
    return f;
}

QPen LegacyPainterGraphics::CurrentPen(Qt::PenJoinStyle join) const
{
    QPen pen(PaintColor(m_foreColor));
    pen.setWidth(m_penWidth > 0 ? m_penWidth : 1);
    pen.setJoinStyle(join);
    return pen;
}

void LegacyPainterGraphics::Flush()
{
    FlushChain();
    FlushFills();
}

// Text is painted by QPainter straight into the picture: the fills still held are painted first
// only where the text could fall on them, so the grid's lines and the labels beside the plot
// leave the fills to one pass.
void LegacyPainterGraphics::FlushUnder(const QRectF &area)
{
    FlushChain();
    const QRect pixels = area.toAlignedRect();
    for (const Canvas::Fill &f : m_canvas->fills) {
        if (f.area.intersects(pixels)) {
            FlushFills();
            return;
        }
    }
}

void LegacyPainterGraphics::FlushChain()
{
    const ClearVectorsOnExit clearVectors;
    Canvas &cv = *m_canvas;
    if (cv.points.isEmpty())
        return;
    QPolygonF points;
    points.swap(cv.points);
    const int width = m_penWidth > 0 ? m_penWidth : 1;
    // Thick strokes keep every point that matters to within a third of a pixel; one-pixel lines
    // keep their exact pixels.
    if (width > 1 && points.size() > 8)
        points = Simplify(points, 1.0 / 3.0);
    const QColor colour = PaintColor(m_foreColor);
    if (width > 1 && m_antiAlias && cv.bits) {
        if (colour.alpha() == 0)
            return;
        StrokeMask &mask = ScratchMask();
        mask.Prepare(Width(), Height());
        PolylineStroker(mask, width / 2.0).Stroke(points);
        mask.Composite(cv.bits, cv.stride, qPremultiply(colour.rgba()));
        return;
    }
    QPainter *p = Painter();
    if (!p)
        return;
    QPen pen = CurrentPen(Qt::MiterJoin);
    // A one-pixel line covers exactly the pixels from its first to its last point; thick ones
    // end round.
    pen.setCapStyle(width <= 1 ? Qt::SquareCap : Qt::RoundCap);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (points.size() == 1)
        p->drawPoint(points.first());
    else
        p->drawPolyline(points);
}

void LegacyPainterGraphics::FlushFills()
{
    Canvas &cv = *m_canvas;
    if (cv.fills.empty())
        return;
    auto &fills = cv.fills;
    auto &byTop = cv.byTop;
    auto &active = cv.active; // indices into fills, in the order they were drawn
    byTop.resize(fills.size());
    for (size_t i = 0; i < fills.size(); ++i)
        byTop[i] = i;
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](size_t a, size_t b) { return fills[a].area.top() < fills[b].area.top(); });
    active.clear();
    size_t next = 0;
    int y = fills[byTop.front()].area.top();
    while (next < byTop.size() || !active.empty()) {
        if (active.empty())
            y = fills[byTop[next]].area.top();
        for (; next < byTop.size() && fills[byTop[next]].area.top() == y; ++next)
            active.insert(std::lower_bound(active.begin(), active.end(), byTop[next]), byTop[next]);
        auto *row = reinterpret_cast<quint32 *>(cv.bits + y * cv.stride);
        const Canvas::Fill *before = nullptr;
        for (const size_t i : active) {
            Canvas::Fill &f = fills[i];
            if (!f.columns.empty()) {
                for (const int x : f.columns)
                    BlendRow(row, x, x, f.colour, f.memo);
            } else if (before && before->columns.empty() && qAlpha(before->colour) == 255
                       && before->area.left() <= f.area.left()
                       && before->area.right() >= f.area.right()) {
                // Right over an opaque fill (the plot over the background): one colour below.
                BlendRow(row, f.area.left(), f.area.left(), f.colour, f.memo);
                std::fill(row + f.area.left() + 1, row + f.area.right() + 1, row[f.area.left()]);
            } else {
                BlendRow(row, f.area.left(), f.area.right(), f.colour, f.memo);
            }
            before = &f;
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](size_t i) { return fills[i].area.bottom() <= y; }),
                     active.end());
        ++y;
    }
    fills.clear();
}

// Source-over of one colour over a pixel-aligned area of the picture.
void LegacyPainterGraphics::BlendArea(const QRect &area, const QColor &colour)
{
    const ClearVectorsOnExit clearVectors;
    const QRect r = area.intersected(QRect(0, 0, Width(), Height()));
    if (r.isEmpty() || colour.alpha() == 0)
        return;
    FlushChain();
    Canvas &cv = *m_canvas;
    if (!cv.bits) {
        if (QPainter *p = Painter()) {
            // In bands the raster engine blends in place.
            for (int top = r.top(); top <= r.bottom(); top += kInPlaceRuns)
                p->fillRect(
                    QRect(r.left(), top, r.width(), std::min(kInPlaceRuns, r.bottom() + 1 - top)),
                    colour);
        }
        return;
    }
    const quint32 src = qPremultiply(colour.rgba());
    if (r.width() == 1 && !cv.fills.empty()) {
        Canvas::Fill &last = cv.fills.back();
        const bool column = last.area.width() == 1 || !last.columns.empty();
        if (column && last.colour == src && last.area.top() == r.top()
            && last.area.bottom() == r.bottom()) {
            if (last.columns.empty())
                last.columns.push_back(last.area.left());
            last.columns.push_back(r.left());
            last.area = last.area.united(r);
            return;
        }
    }
    cv.fills.push_back({r, src, {}, {}});
}

void LegacyPainterGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!Active())
        return;
    QPointF a(x1 + 0.5, y1 + 0.5);
    QPointF b(x2 + 0.5, y2 + 0.5);
    Canvas &cv = *m_canvas;
    if (!WithinSafeBox(a.x(), a.y()) || !WithinSafeBox(b.x(), b.y())) {
        // Keep only what can reach the picture; the cut ends lie outside it, beyond the pen.
        Flush();
        if (!ClipSegment(a, b, ClipBounds(Width(), Height(), m_penWidth)))
            return;
        cv.points << a << b;
        FlushChain();
        return;
    }
    const bool joined = !cv.points.isEmpty() && cv.last == QPoint(x1, y1);
    if (!joined && m_penWidth <= 1 && (x1 == x2 || y1 == y2)) {
        // A one-pixel line along a pixel row or column covers exactly the pixels from its first
        // to its last point.
        const QRect area(QPoint(std::min(x1, x2), std::min(y1, y2)),
                         QPoint(std::max(x1, x2), std::max(y1, y2)));
        BlendArea(area, PaintColor(m_foreColor));
        return;
    }
    if (joined) {
        if (x1 == x2 && y1 == y2)
            return;
        cv.points << b;
    } else {
        Flush();
        cv.points << a;
        if (x1 != x2 || y1 != y2)
            cv.points << b;
    }
    cv.last = QPoint(x2, y2);
}

void LegacyPainterGraphics::FillRect(int x, int y, int w, int h)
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
    BlendArea(QRect(left, top, int(right - left), int(bottom - top)), PaintColor(m_foreColor));
}

void LegacyPainterGraphics::DrawRect(int x, int y, int w, int h)
{
    const ClearVectorsOnExit clearVectors;
    if (!Active() || w <= 0 || h <= 0)
        return;
    const int pw = m_penWidth > 0 ? m_penWidth : 1;
    if (w <= 2 * pw || h <= 2 * pw) {
        // The border fills the whole rectangle.
        FillRect(x, y, w, h);
        return;
    }
    Flush();
    // The pen lies inside the rectangle.
    QRectF r(x + pw / 2.0, y + pw / 2.0, static_cast<double>(w) - pw, static_cast<double>(h) - pw);
    if (!WithinSafeBox(r))
        r = r.intersected(ClipBounds(Width(), Height(), pw));
    if (r.isEmpty())
        return;
    if (QPainter *p = Painter()) {
        p->setPen(CurrentPen(Qt::MiterJoin));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
    }
}

void LegacyPainterGraphics::FillOval(int x, int y, int w, int h)
{
    const ClearVectorsOnExit clearVectors;
    if (!Active() || w <= 0 || h <= 0)
        return;
    Flush();
    const QRectF r(x, y, w, h);
    if (!r.intersects(QRectF(0, 0, Width(), Height())))
        return;
    const QColor c = PaintColor(m_foreColor);
    if (!WithinSafeBox(r)) {
        FillHugeOval(Width(), Height(), r, QRectF(),
                     [&](const QRect &span) { BlendArea(span, c); });
        Flush();
        return;
    }
    if (w == h && m_antiAlias && m_canvas->bits) {
        // A handle: a disc, covered as the ends of a thick line are.
        if (c.alpha() == 0)
            return;
        StrokeMask &mask = ScratchMask();
        mask.Prepare(Width(), Height());
        PolylineStroker(mask, w / 2.0).Dot(r.center());
        mask.Composite(m_canvas->bits, m_canvas->stride, qPremultiply(c.rgba()));
        return;
    }
    QPainter *p = Painter();
    if (!p)
        return;
    p->setPen(Qt::NoPen);
    p->setBrush(c);
    // In bands of rows few enough that the raster engine blends them in place: a handle is a
    // few runs per row.
    const QRect rows = r.toAlignedRect().intersected(QRect(0, 0, Width(), Height()));
    const int band = std::max(1, kInPlaceRuns / (std::min(w, Width()) + 2));
    if (rows.height() <= band) {
        p->drawEllipse(r);
        return;
    }
    for (int top = rows.top(); top <= rows.bottom(); top += band) {
        p->setClipRect(QRect(0, top, Width(), band));
        p->drawEllipse(r);
    }
    p->setClipping(false);
}

void LegacyPainterGraphics::DrawOval(int x, int y, int w, int h)
{
    const ClearVectorsOnExit clearVectors;
    if (!Active() || w <= 0 || h <= 0)
        return;
    const int pw = m_penWidth > 0 ? m_penWidth : 1;
    const QRectF outer(x, y, w, h);
    if (!outer.intersects(QRectF(-pw, -pw, Width() + 2.0 * pw, Height() + 2.0 * pw)))
        return;
    if (w <= 2 * pw || h <= 2 * pw) {
        FillOval(x, y, w, h);
        return;
    }
    Flush();
    if (!WithinSafeBox(outer)) {
        const QColor c = PaintColor(m_foreColor);
        FillHugeOval(Width(), Height(), outer, outer.adjusted(pw, pw, -pw, -pw),
                     [&](const QRect &span) { BlendArea(span, c); });
        Flush();
        return;
    }
    const QRectF r(x + pw / 2.0, y + pw / 2.0, static_cast<double>(w) - pw,
                   static_cast<double>(h) - pw);
    if (QPainter *p = Painter()) {
        p->setPen(CurrentPen(Qt::MiterJoin));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(r);
    }
}

void LegacyPainterGraphics::FillPolygon(const QList<QPoint> &points)
{
    const ClearVectorsOnExit clearVectors;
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
    if (QPainter *p = Painter()) {
        p->setPen(Qt::NoPen);
        p->setBrush(PaintColor(m_foreColor));
        p->drawPolygon(poly, Qt::WindingFill);
    }
}

void LegacyPainterGraphics::DrawPolygon(const QList<QPoint> &points)
{
    const ClearVectorsOnExit clearVectors;
    if (!Active() || points.isEmpty())
        return;
    Flush();
    QPolygonF poly;
    poly.reserve(points.size());
    for (const QPoint &pt : points)
        poly << QPointF(pt.x() + 0.5, pt.y() + 0.5);
    const int pw = m_penWidth > 0 ? m_penWidth : 1;
    if (!WithinSafeBox(poly))
        poly = ClipPolygon(poly, ClipBounds(Width(), Height(), pw));
    if (poly.isEmpty())
        return;
    if (QPainter *p = Painter()) {
        p->setPen(CurrentPen(Qt::MiterJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPolygon(poly);
    }
}

double LegacyPainterGraphics::TextWidth(const QString &text)
{
    const ClearVectorsOnExit clearVectors;
    return QFontMetricsF(CurrentFont()).horizontalAdvance(text);
}

int LegacyPainterGraphics::TextHeight(const QString &text, int wrapWidth)
{
    const ClearVectorsOnExit clearVectors;
    const QFontMetrics fm(CurrentFont());
    if (text.isEmpty())
        return fm.height();
    const int wrap = wrapWidth > 0 ? wrapWidth : kGraphicsCoordLimit;
    return fm.boundingRect(QRect(0, 0, wrap, kGraphicsCoordLimit), Qt::TextWordWrap, text).height();
}

void LegacyPainterGraphics::DrawText(const QString &text, int x, int y)
{
    const ClearVectorsOnExit clearVectors;
    if (!Active() || text.isEmpty() || !WithinSafeBox(x, y))
        return;
    const QFont font = CurrentFont();
    FlushUnder(InkBounds(font, text).translated(x, y));
    if (QPainter *p = Painter()) {
        p->setFont(font);
        p->setPen(PaintColor(m_foreColor));
        p->drawText(QPointF(x, y), text);
    }
}

void LegacyPainterGraphics::DrawTextShape(const TextShape &shape, int x, int y)
{
    const ClearVectorsOnExit clearVectors;
    if (!Active() || shape.text.isEmpty())
        return;
    const double ax = shape.x + x;
    const double ay = shape.y + y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !WithinSafeBox(ax, ay)
        || !std::isfinite(shape.rotation))
        return;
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
    QTransform place;
    place.translate(ax, ay);
    place.rotate(shape.rotation * 180.0 / std::numbers::pi);
    FlushUnder(place.mapRect(InkBounds(f, shape.text).translated(dx, 0.0)));
    QPainter *p = Painter();
    if (!p)
        return;
    p->save();
    p->setTransform(place, true);
    p->setFont(f);
    p->setPen(PaintColor(shape.fillColor));
    p->drawText(QPointF(dx, 0.0), shape.text);
    p->restore();
}
