// cCurve::GetRawCurveData as it stood before the sampling was rewritten (a generic summing loop
// over a table of powers kept per step count, the keep rule called per sample), kept here so the
// benchmark measures the rewrite against it in the same run and checks that both give the same
// points. Not used by the program.
#include "ReferenceSampling.h"

#include "model/cCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bernstein weights, each formed in exactly this order of operations. The power terms come in as
// arguments so the sampling can take them from a table while the evaluators call std::pow; both
// then run the same expressions and give the same bits.
struct QuarticPowers
{
    double u2, u3, u4, t2, t3, t4;
};
struct QuinticPowers
{
    double u1, u2, u3, u4, u5, t1, t2, t3, t4, t5;
};

inline QuarticPowers quarticPowers(double t, double u)
{
    return {std::pow(u, 2.0), std::pow(u, 3.0), std::pow(u, 4.0),
            std::pow(t, 2.0), std::pow(t, 3.0), std::pow(t, 4.0)};
}

inline QuinticPowers quinticPowers(double t, double u)
{
    return {std::pow(u, 1.0), std::pow(u, 2.0), std::pow(u, 3.0), std::pow(u, 4.0),
            std::pow(u, 5.0), std::pow(t, 1.0), std::pow(t, 2.0), std::pow(t, 3.0),
            std::pow(t, 4.0), std::pow(t, 5.0)};
}

inline void quadraticWeights(double t, double u, double w[3])
{
    w[0] = u * u;
    w[1] = (u + u) * t;
    w[2] = t * t;
}

inline void cubicWeights(double t, double u, double w[4])
{
    w[0] = (u * u) * u;
    w[1] = (u * (3 * u)) * t;
    w[2] = ((3 * u) * t) * t;
    w[3] = (t * t) * t;
}

inline void quarticWeights(double t, double u, const QuarticPowers &p, double w[5])
{
    w[0] = p.u4;
    w[1] = (p.u3 * 4) * t;
    w[2] = p.t2 * (p.u2 * 6);
    w[3] = p.t3 * (u * 4);
    w[4] = p.t4;
}

inline void quinticWeights(const QuinticPowers &p, double w[6])
{
    w[0] = p.u5;
    w[1] = p.t1 * (p.u4 * 5);
    w[2] = p.t2 * (p.u3 * 10);
    w[3] = p.t3 * (p.u2 * 10);
    w[4] = p.t4 * (p.u1 * 5);
    w[5] = p.t5;
}

// Terms added one at a time from the start point to the end point.
inline double combine(const double *w, const double *p, int count)
{
    double s = w[0] * p[0];
    for (int i = 1; i < count; ++i)
        s = s + w[i] * p[i];
    return s;
}

// The powers of u and t at every sample t = i / n. They depend on n alone, and the quartic and
// quintic weights need ten calls of std::pow per sample, most of a sampling's time; so the table
// of each recent n is kept. The values are those std::pow returns, so the results are the same.
struct SamplePowers
{
    double u1, u2, u3, u4, u5, t1, t2, t3, t4, t5;
    QuarticPowers quartic() const { return {u2, u3, u4, t2, t3, t4}; }
    QuinticPowers quintic() const { return {u1, u2, u3, u4, u5, t1, t2, t3, t4, t5}; }
};

const SamplePowers *samplePowers(qint64 n)
{
    // Large enough for every sampling the program does (n = 1000 and 2550), small enough that
    // the tables stay a few hundred kilobytes.
    constexpr qint64 largestTabled = 10000;
    constexpr std::size_t tablesKept = 4;
    if (n < 1 || n > largestTabled)
        return nullptr;

    struct Table
    {
        qint64 n;
        std::vector<SamplePowers> powers;
    };
    thread_local std::vector<Table> tables;
    for (const Table &t : tables) {
        if (t.n == n)
            return t.powers.data();
    }
    if (tables.size() == tablesKept)
        tables.erase(tables.begin());

    std::vector<SamplePowers> powers(std::size_t(n) + 1);
    for (qint64 i = 0; i <= n; ++i) {
        const double t = double(i) / double(n);
        const double u = 1.0 - t;
        const QuinticPowers p = quinticPowers(t, u);
        powers[std::size_t(i)] = {p.u1, p.u2, p.u3, p.u4, p.u5, p.t1, p.t2, p.t3, p.t4, p.t5};
    }
    tables.push_back(Table{n, std::move(powers)});
    return tables.back().powers.data();
}

// std::round (half away from zero) without the library call: the sampling rounds two values per
// sample. x - trunc(x) is exact, so the result is the same for every double.
inline double roundHalfAwayFromZero(double x)
{
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    if (fraction >= 0.5)
        return whole + 1.0;
    if (fraction <= -0.5)
        return whole - 1.0;
    return whole;
}

inline qint64 clampLevel(double v, qint64 resolution)
{
    if (std::isnan(v))
        return 0;
    const double c = std::max(0.0, std::min(double(resolution), v));
    return static_cast<qint64>(c);
}

// The Bezier samples of a curve in sampling order, t = i / n for i = 0..n with n = resolution *
// oversampling, each handed to sink(x, y). False, with no sample, when n is below 0 or does not
// fit 64 bits. A kind outside 1..4 has no evaluator: every sample is (0, 0).
template <typename Sink>
bool forEachBezierSample(const cCurve &c, qint64 resolution, qint64 oversampling, Sink &&sink)
{
    qint64 n = 0;
    if (__builtin_mul_overflow(resolution, oversampling, &n) || n < 0)
        return false;

    const double r = double(resolution);
    const int inner = (c.ControlPoints >= 1 && c.ControlPoints <= 4) ? int(c.ControlPoints) : 0;
    double px[6];
    double py[6];
    px[0] = 0;
    py[0] = 0;
    for (int k = 0; k < inner; ++k) {
        px[k + 1] = c.controlPoint[std::size_t(k)]->X * r;
        py[k + 1] = c.controlPoint[std::size_t(k)]->Y * r;
    }
    px[inner + 1] = r;
    py[inner + 1] = r;
    const int count = inner + 2;
    const SamplePowers *table = inner >= 3 ? samplePowers(n) : nullptr;

    double x = 0;
    double y = 0;
    double w[6];
    for (qint64 i = 0; i <= n; ++i) {
        const double t = double(i) / double(n);
        const double u = 1.0 - t;
        switch (inner) {
        case 1:
            quadraticWeights(t, u, w);
            break;
        case 2:
            cubicWeights(t, u, w);
            break;
        case 3:
            quarticWeights(t, u, table ? table[i].quartic() : quarticPowers(t, u), w);
            break;
        case 4:
            quinticWeights(table ? table[i].quintic() : quinticPowers(t, u), w);
            break;
        default:
            break; // no evaluator: the sample before stands, from (0, 0)
        }
        if (inner != 0) {
            x = combine(w, px, count);
            y = combine(w, py, count);
        }
        sink(x, y);
        if (i == n)
            break; // n may be the largest 64-bit value
    }
    return true;
}

} // namespace

QList<Point> ReferenceRawCurveData(const cCurve &curve, qint64 resolution, qint64 oversampling)
{
    QList<Point> result;
    if (resolution > 0 && resolution <= 100000)
        result.reserve(resolution + 1);

    qint64 lastX = -1;
    qint64 lastY = -1;
    double lastRawX = -1.0;

    auto keep = [&](double x, double y) {
        const double rx = roundHalfAwayFromZero(x);
        const double ry = roundHalfAwayFromZero(y);
        if (rx != double(lastX) && ry != double(lastY)) {
            lastX = clampLevel(rx, resolution);
            lastY = clampLevel(ry, resolution);
            lastRawX = x;
            result.append(Point(double(lastX), double(lastY), -1));
        } else if (lastRawX >= 0 && lastX >= 0 && rx == double(lastX)
                   && std::fabs(double(lastX) - lastRawX) > std::fabs(x - rx)) {
            lastX = clampLevel(rx, resolution);
            lastY = clampLevel(ry, resolution);
            lastRawX = x;
            result.last() = Point(double(lastX), double(lastY), -1);
        }
    };

    if (curve.ControlPoints != 0) {
        if (!forEachBezierSample(curve, resolution, oversampling, keep))
            return result;
    } else {
        const double r = double(resolution);
        for (const Point &p : curve.pointArray)
            keep(p.X * r, p.Y * r);
    }

    std::stable_sort(result.begin(), result.end(), [&curve](const Point &a, const Point &b) {
        return curve.SortPointByX(a, b) < 0;
    });
    // Of each run of equal X the first stays.
    result.erase(std::unique(result.begin(), result.end(),
                             [](const Point &a, const Point &b) { return a.X == b.X; }),
                 result.end());
    return result;
}
