// cCurve::GetRawCurveData: the sampling of a curve to whole output levels.
//
// A Bezier curve is sampled at t = i / n, n = resolution * oversampling, in chunks of samples:
// first every sample of the chunk is evaluated and rounded (two samples at a time where the
// processor has SSE2), then the keep rule walks the chunk in order. The evaluation performs, for
// every sample, the same IEEE operations in the same order as the public evaluators
// (cCurve::Generate...Curve): the same weights (model/BezierWeights.h), each term weight times
// coordinate, the terms added one at a time from the start point. So every sample is bit for bit
// what the evaluator gives at its t; the tests hold the two against each other. Horner's scheme or
// de Casteljau's would be faster still but give other bits, and other points.
//
// The weights depend on n alone. The quartic and quintic weights need ten calls of std::pow per
// sample, most of a first call's time, so the weights of the few most recent step counts are kept
// in one small cache for the whole program; a call for a kept step count takes them from there.
// A table never changes once made, and a caller holds its own reference while it samples, so the
// cache may drop it meanwhile; the lock is held only to look a table up.

#include "model/BezierSamples.h"
#include "model/BezierWeights.h"
#include "model/Numbers.h"
#include "model/cCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Step counts up to this keep their weights (the program samples at n = 1000 and 2550); a larger
// one forms them chunk by chunk on every call. The tables kept take at most about a megabyte, and
// under 200 kilobytes for the program's own two.
constexpr qint64 kLargestTabled = 4096;
constexpr std::size_t kTablesKept = 6;
// Odd, so that every full chunk ends with one sample through the plain code that follows the
// vector code: both then meet the same tests on every machine.
constexpr int kChunk = 255;

// The weights of one degree at every t = i / n, i = 0..n: weight k of sample i at k * (n + 1) + i.
struct WeightTable
{
    qint64 n = -1;
    int degree = 0;
    std::unique_ptr<double[]> w;
};

// The weights of samples first .. first + count - 1 into rows of the given stride.
void FillWeights(int degree, qint64 n, qint64 first, qint64 count, double *rows, qint64 stride)
{
    double w[6];
    for (qint64 j = 0; j < count; ++j) {
        const double t = double(first + j) / double(n);
        const double u = 1.0 - t;
        BezierWeights::weights(degree, t, u, w);
        for (int k = 0; k <= degree; ++k)
            rows[k * stride + j] = w[k];
    }
}

std::shared_ptr<const WeightTable> TableFor(int degree, qint64 n)
{
    if (n > kLargestTabled)
        return nullptr;
    static std::mutex lock;
    static std::array<std::shared_ptr<const WeightTable>, kTablesKept> tables; // most recent first
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto found = std::find_if(tables.begin(), tables.end(), [&](const auto &t) {
            return t && t->n == n && t->degree == degree;
        });
        if (found != tables.end()) {
            std::rotate(tables.begin(), found, found + 1);
            return tables.front();
        }
    }
    // Made outside the lock: two callers may both make the same table, and the later one is kept.
    auto table = std::make_shared<WeightTable>();
    const std::size_t size = std::size_t(degree + 1) * std::size_t(n + 1);
    table->w.reset(new double[size]);
    table->n = n;
    table->degree = degree;
    FillWeights(degree, n, 0, n + 1, table->w.get(), n + 1);
    const std::lock_guard<std::mutex> guard(lock);
    std::rotate(tables.begin(), tables.end() - 1, tables.end()); // the least recent makes room
    tables.front() = table;
    return table;
}

// Round half away from zero, as std::round, for every double. For |x| below 2^52,
// (|x| + 2^52) - 2^52 is |x| rounded to the nearest whole number with ties to even, and a tie that
// went down to even (|x| - r == 0.5, exact) goes up instead; from 2^52 on every double is whole.
// The sign comes back last, so -0.4 gives -0.0 as std::round does.
inline double RoundHalfAway(double x)
{
    constexpr double two52 = 4503599627370496.0;
    const double a = std::fabs(x);
    if (!(a < two52))
        return x; // whole, infinite or NaN
    double r = (a + two52) - two52;
    if (a - r == 0.5)
        r = r + 1.0;
    return std::copysign(r, x);
}

#if defined(__SSE2__)
inline __m128d RoundHalfAway(__m128d x)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d two52 = _mm_set1_pd(4503599627370496.0);
    const __m128d a = _mm_andnot_pd(sign, x);
    const __m128d nearestEven = _mm_sub_pd(_mm_add_pd(a, two52), two52);
    const __m128d tie = _mm_cmpeq_pd(_mm_sub_pd(a, nearestEven), _mm_set1_pd(0.5));
    const __m128d r = _mm_add_pd(nearestEven, _mm_and_pd(tie, _mm_set1_pd(1.0)));
    const __m128d small = _mm_cmplt_pd(a, two52); // false for NaN: x passes through
    const __m128d magnitude = _mm_or_pd(_mm_and_pd(small, r), _mm_andnot_pd(small, a));
    return _mm_or_pd(magnitude, _mm_and_pd(x, sign));
}
#endif

// One chunk of samples: the raw point and its rounded coordinates.
struct Chunk
{
    alignas(16) double x[kChunk];
    alignas(16) double y[kChunk];
    alignas(16) double rx[kChunk];
    alignas(16) double ry[kChunk];
};

// Evaluates `count` samples of a curve of degree D from the weight rows (each at the chunk's first
// sample) and the defining points px, py: x = ((w0 * p0 + w1 * p1) + w2 * p2) + ..., the same for y.
template <int D>
void EvaluateChunk(const double *const *w, const double *px, const double *py, int count, Chunk &c)
{
    int j = 0;
#if defined(__SSE2__)
    __m128d PX[D + 1];
    __m128d PY[D + 1];
    for (int k = 0; k <= D; ++k) {
        PX[k] = _mm_set1_pd(px[k]);
        PY[k] = _mm_set1_pd(py[k]);
    }
    for (; j + 2 <= count; j += 2) {
        __m128d wk = _mm_loadu_pd(w[0] + j);
        __m128d x = _mm_mul_pd(wk, PX[0]);
        __m128d y = _mm_mul_pd(wk, PY[0]);
        for (int k = 1; k <= D; ++k) {
            wk = _mm_loadu_pd(w[k] + j);
            x = _mm_add_pd(x, _mm_mul_pd(wk, PX[k]));
            y = _mm_add_pd(y, _mm_mul_pd(wk, PY[k]));
        }
        _mm_store_pd(c.x + j, x);
        _mm_store_pd(c.y + j, y);
        _mm_store_pd(c.rx + j, RoundHalfAway(x));
        _mm_store_pd(c.ry + j, RoundHalfAway(y));
    }
#endif
    for (; j < count; ++j) {
        double x = w[0][j] * px[0];
        double y = w[0][j] * py[0];
        for (int k = 1; k <= D; ++k) {
            x = x + w[k][j] * px[k];
            y = y + w[k][j] * py[k];
        }
        c.x[j] = x;
        c.y[j] = y;
        c.rx[j] = RoundHalfAway(x);
        c.ry[j] = RoundHalfAway(y);
    }
}

// The Bezier samples of a curve of kind 1..4 in sampling order, chunk by chunk: for each chunk
// sink(chunk, count). n is at least 0.
template <typename Sink>
void ForEachChunk(const cCurve &curve, qint64 resolution, qint64 n, Sink &&sink)
{
    const int inner = int(curve.ControlPoints);
    const int degree = inner + 1;
    const double r = double(resolution);
    double px[6];
    double py[6];
    px[0] = 0;
    py[0] = 0;
    for (int k = 0; k < inner; ++k) {
        px[k + 1] = curve.controlPoint[std::size_t(k)]->X * r;
        py[k + 1] = curve.controlPoint[std::size_t(k)]->Y * r;
    }
    px[inner + 1] = r;
    py[inner + 1] = r;

    const std::shared_ptr<const WeightTable> table = TableFor(degree, n);
    double local[6 * kChunk];
    Chunk chunk;
    for (qint64 first = 0; first <= n; first += kChunk) {
        const int count = int(std::min<qint64>(kChunk, n + 1 - first));
        const double *rows[6];
        if (table) {
            for (int k = 0; k <= degree; ++k)
                rows[k] = table->w.get() + qint64(k) * (n + 1) + first;
        } else {
            FillWeights(degree, n, first, count, local, kChunk);
            for (int k = 0; k <= degree; ++k)
                rows[k] = local + k * kChunk;
        }
        switch (degree) {
        case 2:
            EvaluateChunk<2>(rows, px, py, count, chunk);
            break;
        case 3:
            EvaluateChunk<3>(rows, px, py, count, chunk);
            break;
        case 4:
            EvaluateChunk<4>(rows, px, py, count, chunk);
            break;
        default:
            EvaluateChunk<5>(rows, px, py, count, chunk);
            break;
        }
        sink(chunk, count);
    }
}

// The number of Bezier steps, or -1 when the curve gives no sample: a product below 0, past 64
// bits or past the bound.
qint64 SampleSteps(qint64 resolution, qint64 oversampling)
{
    qint64 n = 0;
    if (__builtin_mul_overflow(resolution, oversampling, &n) || n < 0 || n > cCurve::MaxSampleSteps)
        return -1;
    return n;
}

// max(0, min(resolution, v)) for a whole (or NaN) v, in integers: a resolution near 2^63 has no
// double of its own, and a double at or past 2^63 has no 64-bit integer. NaN gives 0.
inline qint64 ClampLevel(double v, qint64 resolution)
{
    return std::max<qint64>(0, std::min(resolution, saturatingInt64(v)));
}

// The keep rule with its state: a sample becomes a new point where both its rounded coordinates
// differ from the last point kept; while the rounded input stays on that point's X, a sample
// nearer to X than the one that made the point replaces it.
class Keeper
{
public:
    Keeper(qint64 resolution, QList<Point> &result) : m_resolution(resolution), m_result(result) { }

    void sample(double x, double rx, double ry)
    {
        if (rx != m_lastXd && ry != m_lastYd) {
            take(x, rx, ry);
            m_result.append(Point(m_lastXd, m_lastYd, -1));
        } else if (m_lastRawX >= 0 && m_lastX >= 0 && rx == m_lastXd
                   && std::fabs(m_lastXd - m_lastRawX) > std::fabs(x - rx)) {
            take(x, rx, ry);
            m_result.last() = Point(m_lastXd, m_lastYd, -1);
        }
    }

    void chunk(const Chunk &c, int count)
    {
        for (int j = 0; j < count; ++j)
            sample(c.x[j], c.rx[j], c.ry[j]);
    }

private:
    void take(double x, double rx, double ry)
    {
        m_lastX = ClampLevel(rx, m_resolution);
        m_lastXd = double(m_lastX);
        m_lastYd = double(ClampLevel(ry, m_resolution));
        m_lastRawX = x;
    }

    const qint64 m_resolution;
    QList<Point> &m_result;
    qint64 m_lastX = -1;
    double m_lastXd = -1; // double(m_lastX), as the tests compare
    double m_lastYd = -1;
    double m_lastRawX = -1.0;
};

} // namespace

QList<Point> cCurve::GetRawCurveData(qint64 resolution, qint64 oversampling) const
{
    QList<Point> result;
    Keeper keeper(resolution, result);

    if (ControlPoints != 0) {
        const qint64 n = SampleSteps(resolution, oversampling);
        if (n < 0)
            return result;
        result.reserve(std::min<qint64>({std::max<qint64>(resolution, 0), n, 100000}) + 1);
        if (ControlPoints >= 1 && ControlPoints <= 4)
            ForEachChunk(*this, resolution, n,
                         [&](const Chunk &c, int count) { keeper.chunk(c, count); });
        else
            keeper.sample(0, 0, 0); // no evaluator: every sample stays at (0, 0), kept once
    } else {
        const double r = double(resolution);
        for (const Point &p : pointArray) {
            const double x = p.X * r;
            const double y = p.Y * r;
            keeper.sample(x, RoundHalfAway(x), RoundHalfAway(y));
        }
    }

    // Points of equal X keep their sampling order; of each run the first stays. A curve whose
    // input only rises is sorted already.
    const auto byX = [this](const Point &a, const Point &b) { return SortPointByX(a, b) < 0; };
    if (!std::is_sorted(result.begin(), result.end(), byX))
        std::stable_sort(result.begin(), result.end(), byX);
    result.erase(std::unique(result.begin(), result.end(),
                             [](const Point &a, const Point &b) { return a.X == b.X; }),
                 result.end());
    return result;
}

QList<QPointF> BezierSamples(const cCurve &c, qint64 resolution, qint64 oversampling)
{
    QList<QPointF> samples;
    const qint64 n = SampleSteps(resolution, oversampling);
    if (n < 0)
        return samples;
    if (c.ControlPoints < 1 || c.ControlPoints > 4)
        return QList<QPointF>(n + 1, QPointF(0, 0));
    samples.reserve(n + 1);
    ForEachChunk(c, resolution, n, [&](const Chunk &chunk, int count) {
        for (int j = 0; j < count; ++j)
            samples.append(QPointF(chunk.x[j], chunk.y[j]));
    });
    return samples;
}
