#include "model/cCurve.h"

#include "core/AppCore.h"
#include "model/BezierWeights.h"
#include "model/JsonWriter.h"
#include "model/Numbers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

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

cCurve::cCurve()
{
    controlPoint[0] = std::make_shared<Point>(0.2, 0.5, 0);
    controlPoint[1] = std::make_shared<Point>(0.4, 0.5, 1);
    controlPoint[2] = std::make_shared<Point>(0.6, 0.5, 2);
    controlPoint[3] = std::make_shared<Point>(0.8, 0.5, 3);
    // The preferred units, when the store holds a code the program knows: a code the preferences
    // window cannot show (an empty text, a typo in the file) would give the curve a unit the user
    // can neither see chosen nor choose, so such a curve keeps "in" and "s".
    if (AppCore *app = App(); app && app->prefs) {
        const QString time = app->prefs->stringForKey(QStringLiteral("UnitsTime"));
        if (TimeUnitCodes().contains(time))
            unitsTime = time;
        const QString distance = app->prefs->stringForKey(QStringLiteral("UnitsDistance"));
        if (DistanceUnitCodes().contains(distance))
            unitsDistance = distance;
    }
}

cCurve::~cCurve() = default;

const QStringList &cCurve::DistanceUnitCodes()
{
    static const QStringList codes = {QStringLiteral("mm"), QStringLiteral("cm"),
                                      QStringLiteral("in"), QStringLiteral("ft"),
                                      QStringLiteral("m"),  QStringLiteral("pc")};
    return codes;
}

const QStringList &cCurve::TimeUnitCodes()
{
    static const QStringList codes = {QStringLiteral("s"), QStringLiteral("m"),
                                      QStringLiteral("h")};
    return codes;
}

void cCurve::GenerateQuadraticCurve(double &x, double &y, double t, double p0x, double p0y,
                                    double p1x, double p1y, double p2x, double p2y) const
{
    const double u = 1.0 - t;
    double w[3];
    BezierWeights::quadratic(t, u, w);
    const double px[] = {p0x, p1x, p2x};
    const double py[] = {p0y, p1y, p2y};
    x = BezierWeights::combine(w, px, 3);
    y = BezierWeights::combine(w, py, 3);
}

void cCurve::GenerateCubicCurve(double &x, double &y, double t, double p0x, double p0y, double p1x,
                                double p1y, double p2x, double p2y, double p3x, double p3y) const
{
    const double u = 1.0 - t;
    double w[4];
    BezierWeights::cubic(t, u, w);
    const double px[] = {p0x, p1x, p2x, p3x};
    const double py[] = {p0y, p1y, p2y, p3y};
    x = BezierWeights::combine(w, px, 4);
    y = BezierWeights::combine(w, py, 4);
}

void cCurve::GenerateQuarticCurve(double &x, double &y, double t, double p0x, double p0y,
                                  double p1x, double p1y, double p2x, double p2y, double p3x,
                                  double p3y, double p4x, double p4y) const
{
    const double u = 1.0 - t;
    double w[5];
    BezierWeights::quartic(t, u, BezierWeights::quarticPowers(t, u), w);
    const double px[] = {p0x, p1x, p2x, p3x, p4x};
    const double py[] = {p0y, p1y, p2y, p3y, p4y};
    x = BezierWeights::combine(w, px, 5);
    y = BezierWeights::combine(w, py, 5);
}

void cCurve::GenerateQuinticCurve(double &x, double &y, double t, double p0x, double p0y,
                                  double p1x, double p1y, double p2x, double p2y, double p3x,
                                  double p3y, double p4x, double p4y, double p5x, double p5y) const
{
    const double u = 1.0 - t;
    double w[6];
    BezierWeights::quintic(BezierWeights::quinticPowers(t, u), w);
    const double px[] = {p0x, p1x, p2x, p3x, p4x, p5x};
    const double py[] = {p0y, p1y, p2y, p3y, p4y, p5y};
    x = BezierWeights::combine(w, px, 6);
    y = BezierWeights::combine(w, py, 6);
}

int cCurve::SortPointByX(const Point &a, const Point &b) const
{
    if (a.X > b.X)
        return 1;
    if (a.X < b.X)
        return -1;
    return 0;
}

void cCurve::CalculatePointArray()
{
    // Only the points are kept: a file full of curves near the step bound must not build a
    // million records for each.
    MotionProfile profile;
    const std::optional<ProfileReport> report =
        CalculateProfilePoints(profile, autoAcel, autoVelocity, autoDecel, autoDistance);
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
