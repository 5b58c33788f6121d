#include "model/cCurve.h"

#include "model/BezierSamples.h"

#include "core/AppCore.h"
#include "model/JsonWriter.h"
#include "model/Numbers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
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

// A number as it reads back after being written once (at most 15 digits after the point).
// Nothing when it cannot be written (not finite).
std::optional<double> throughWrittenForm(double d)
{
    const std::optional<QByteArray> text = Json::formatDecimal(d);
    if (!text)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text->constData(), text->constData() + text->size(), value);
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

// Reads "x" then "y" into the point the way Point::setAsJSON does: the first of them that is
// missing or not a number ends the reading quietly. Reading a control point has always passed its
// numbers through the written number format once (a copy written and read again), and a curve
// must keep reading as it did; only "x" and "y" go that way now, so other members cost nothing.
// False when "x" or "y" holds a number that cannot be written (only objects built in code can).
bool readControlPoint(const QJsonObject &o, Point &p)
{
    const QJsonValue x = o.value(QLatin1String("x"));
    const QJsonValue y = o.value(QLatin1String("y"));
    std::optional<double> xs;
    std::optional<double> ys;
    if (x.isDouble() && !(xs = throughWrittenForm(x.toDouble())))
        return false;
    if (y.isDouble() && !(ys = throughWrittenForm(y.toDouble())))
        return false;
    if (!xs)
        return true;
    p.X = *xs;
    if (!ys)
        return true;
    p.Y = *ys;
    return true;
}

} // namespace

QList<QPointF> BezierSamples(const cCurve &c, qint64 resolution, qint64 oversampling)
{
    QList<QPointF> samples;
    forEachBezierSample(c, resolution, oversampling,
                        [&](double x, double y) { samples.append(QPointF(x, y)); });
    return samples;
}

cCurve::cCurve()
{
    controlPoint[0] = std::make_shared<Point>(0.2, 0.5, 0);
    controlPoint[1] = std::make_shared<Point>(0.4, 0.5, 1);
    controlPoint[2] = std::make_shared<Point>(0.6, 0.5, 2);
    controlPoint[3] = std::make_shared<Point>(0.8, 0.5, 3);
    // Taken as the store gives them: an empty text becomes an empty unit label.
    if (AppCore *app = App(); app && app->prefs) {
        unitsTime = app->prefs->stringForKey(QStringLiteral("UnitsTime"));
        unitsDistance = app->prefs->stringForKey(QStringLiteral("UnitsDistance"));
    }
}

cCurve::~cCurve() = default;

void cCurve::GenerateQuadraticCurve(double &x, double &y, double t, double p0x, double p0y,
                                    double p1x, double p1y, double p2x, double p2y) const
{
    const double u = 1.0 - t;
    double w[3];
    quadraticWeights(t, u, w);
    const double px[] = {p0x, p1x, p2x};
    const double py[] = {p0y, p1y, p2y};
    x = combine(w, px, 3);
    y = combine(w, py, 3);
}

void cCurve::GenerateCubicCurve(double &x, double &y, double t, double p0x, double p0y, double p1x,
                                double p1y, double p2x, double p2y, double p3x, double p3y) const
{
    const double u = 1.0 - t;
    double w[4];
    cubicWeights(t, u, w);
    const double px[] = {p0x, p1x, p2x, p3x};
    const double py[] = {p0y, p1y, p2y, p3y};
    x = combine(w, px, 4);
    y = combine(w, py, 4);
}

void cCurve::GenerateQuarticCurve(double &x, double &y, double t, double p0x, double p0y,
                                  double p1x, double p1y, double p2x, double p2y, double p3x,
                                  double p3y, double p4x, double p4y) const
{
    const double u = 1.0 - t;
    double w[5];
    quarticWeights(t, u, quarticPowers(t, u), w);
    const double px[] = {p0x, p1x, p2x, p3x, p4x};
    const double py[] = {p0y, p1y, p2y, p3y, p4y};
    x = combine(w, px, 5);
    y = combine(w, py, 5);
}

void cCurve::GenerateQuinticCurve(double &x, double &y, double t, double p0x, double p0y,
                                  double p1x, double p1y, double p2x, double p2y, double p3x,
                                  double p3y, double p4x, double p4y, double p5x, double p5y) const
{
    const double u = 1.0 - t;
    double w[6];
    quinticWeights(quinticPowers(t, u), w);
    const double px[] = {p0x, p1x, p2x, p3x, p4x, p5x};
    const double py[] = {p0y, p1y, p2y, p3y, p4y, p5y};
    x = combine(w, px, 6);
    y = combine(w, py, 6);
}

int cCurve::SortPointByX(const Point &a, const Point &b) const
{
    if (a.X > b.X)
        return 1;
    if (a.X < b.X)
        return -1;
    return 0;
}

QList<Point> cCurve::GetRawCurveData(qint64 resolution, qint64 oversampling) const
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

    if (ControlPoints != 0) {
        if (!forEachBezierSample(*this, resolution, oversampling, keep))
            return result;
    } else {
        const double r = double(resolution);
        for (const Point &p : pointArray)
            keep(p.X * r, p.Y * r);
    }

    std::stable_sort(result.begin(), result.end(),
                     [this](const Point &a, const Point &b) { return SortPointByX(a, b) < 0; });
    // Of each run of equal X the first stays.
    result.erase(std::unique(result.begin(), result.end(),
                             [](const Point &a, const Point &b) { return a.X == b.X; }),
                 result.end());
    return result;
}

void cCurve::CalculatePointArray()
{
    MotionProfile profile;
    const std::optional<ProfileReport> report =
        CalculateMotionProfile(profile, autoAcel, autoVelocity, autoDecel, autoDistance);
    if (report)
        pointArray = report->points;
    else
        pointArray = {Point(0, 0, -1), Point(1, 1, -1)};
}

Json::Object cCurve::AsJSON() const
{
    Json::Object data;
    if (ControlPoints <= 0) {
        data.insert(QStringLiteral("mode"), QStringLiteral("aceldecel"));
        data.insert(QStringLiteral("acel"), autoAcel);
        data.insert(QStringLiteral("velocity"), autoVelocity);
        data.insert(QStringLiteral("decel"), autoDecel);
        data.insert(QStringLiteral("distance"), autoDistance);
        data.insert(QStringLiteral("unitsDistance"), unitsDistance);
        data.insert(QStringLiteral("unitsTime"), unitsTime);
    } else {
        Json::Array points;
        const qint64 count = std::min<qint64>(ControlPoints, 4);
        for (qint64 i = 0; i < count; ++i)
            points.append(controlPoint[std::size_t(i)]->asJSON());
        data.insert(QStringLiteral("mode"), QStringLiteral("bezier"));
        data.insert(QStringLiteral("controlPoints"), points);
    }

    Json::Object o;
    o.insert(QStringLiteral("object"), QStringLiteral("FlexigraphCurve"));
    o.insert(QStringLiteral("version"), 1.0);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("label"), label);
    o.insert(QStringLiteral("data"), data);
    return o;
}

bool cCurve::CreateFromJSON(const QJsonValue &j)
{
    if (!j.isObject())
        return false;
    const QJsonObject o = j.toObject();

    const QJsonValue idValue = o.value(QLatin1String("id"));
    if (!idValue.isDouble())
        return false;
    id = saturatingInt64(idValue.toDouble());

    const QJsonValue labelValue = o.value(QLatin1String("label"));
    if (!labelValue.isString())
        return false;
    label = labelValue.toString();

    const QJsonValue dataValue = o.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return false;
    const QJsonObject data = dataValue.toObject();
    const QJsonValue mode = data.value(QLatin1String("mode"));

    if (mode.isString() && mode.toString() == QLatin1String("bezier")) {
        // A Bezier curve needs at least one control point; an empty list or an object in its
        // place would make the curve an automation curve without a profile.
        const QJsonValue listValue = data.value(QLatin1String("controlPoints"));
        if (!listValue.isArray())
            return false;
        const QJsonArray list = listValue.toArray();
        if (list.isEmpty())
            return false;
        ControlPoints = std::min<qint64>(list.size(), 4);
        for (qint64 i = 0; i < ControlPoints; ++i) {
            const QJsonValue element = list.at(i);
            // An array has neither "x" nor "y": the point stays as it is, however large the
            // array (it is neither copied nor looked into).
            if (element.isArray())
                continue;
            if (!element.isObject())
                return false;
            if (!readControlPoint(element.toObject(), *controlPoint[std::size_t(i)]))
                return false;
        }
        return true;
    }

    if (mode.isString() && mode.toString() == QLatin1String("aceldecel")) {
        const char *numbers[] = {"acel", "velocity", "decel", "distance"};
        double *fields[] = {&autoAcel, &autoVelocity, &autoDecel, &autoDistance};
        for (int i = 0; i < 4; ++i) {
            const QJsonValue v = data.value(QLatin1String(numbers[i]));
            if (!v.isDouble())
                return false;
            *fields[i] = v.toDouble();
        }
        const QJsonValue ud = data.value(QLatin1String("unitsDistance"));
        if (!ud.isString())
            return false;
        unitsDistance = ud.toString();
        const QJsonValue ut = data.value(QLatin1String("unitsTime"));
        if (!ut.isString())
            return false;
        unitsTime = ut.toString();
        ControlPoints = 0;
        CalculatePointArray();
        return true;
    }

    return false;
}

bool cCurve::CreateFromJSON(const Json::Object &j)
{
    return CreateFromJSON(QJsonValue(j.toQt()));
}

void cCurve::setAsJSON(const QJsonValue &j)
{
    CreateFromJSON(j);
}

void cCurve::setAsJSON(const Json::Object &j)
{
    CreateFromJSON(j);
}
