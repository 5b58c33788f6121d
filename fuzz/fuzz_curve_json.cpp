// libFuzzer target: curve text through the reader, the writer and the sampling. The input is the
// text of a curve file (any JSON; most of the seeds are real curves). Checked besides the
// sanitizers:
// - a curve read from the input writes as text, that text reads back in full, and after one
//   such pass a write and read changes nothing (label, id, kind, numbers);
// - the sampling's points keep their invariants, and for a Bezier curve they are exactly the
//   public evaluators' samples kept by the rule written out plainly here;
// - the motion profile decides its step bound before the loops as the loops would, and its
//   points-only form (the curve's) reports to the bit what the full form reports;
// - the text found for the whole value and for each element of a collection's array reads as
//   exactly the value the reader read there;
// - the top-level object's members are listed once each, under the name the reader finds them
//   by, each with a text that reads as the reader's value, and none is left out.
#include "model/BezierSamples.h"
#include "model/JsonSource.h"
#include "model/JsonWriter.h"
#include "model/MotionProfile.h"
#include "model/cCurve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b)
        || (std::isnan(a) && std::isnan(b));
}

QPointF evaluate(const cCurve &c, const double *px, const double *py, double t)
{
    double x = 0, y = 0;
    switch (c.ControlPoints) {
    case 1:
        c.GenerateQuadraticCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2]);
        break;
    case 2:
        c.GenerateCubicCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
        break;
    case 3:
        c.GenerateQuarticCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3],
                               px[4], py[4]);
        break;
    default:
        c.GenerateQuinticCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3],
                               px[4], py[4], px[5], py[5]);
        break;
    }
    return QPointF(x, y);
}

// Keep rule, sort and removal of repeated X, written out plainly.
QList<Point> keptPlainly(const QList<QPointF> &samples, double r)
{
    QList<Point> kept;
    double lastX = -1, lastY = -1, lastRawX = -1;
    const auto clamp = [&](double v) {
        return std::isnan(v) ? 0.0 : std::max(0.0, std::min(r, v));
    };
    for (const QPointF &s : samples) {
        const double x = s.x();
        const double rx = std::round(x), ry = std::round(s.y());
        if (rx != lastX && ry != lastY) {
            kept.append(Point(clamp(rx), clamp(ry), -1));
        } else if (lastRawX >= 0 && lastX >= 0 && rx == lastX
                   && std::fabs(lastX - lastRawX) > std::fabs(x - rx)) {
            kept.last() = Point(clamp(rx), clamp(ry), -1);
        } else {
            continue;
        }
        lastX = kept.last().X;
        lastY = kept.last().Y;
        lastRawX = x;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Point &a, const Point &b) { return a.X < b.X; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const Point &a, const Point &b) { return a.X == b.X; }),
               kept.end());
    return kept;
}

// The levels' invariants; with `againstEvaluators` also every sample against the evaluators.
void checkSampling(const cCurve &c, qint64 resolution, bool againstEvaluators)
{
    const QList<Point> levels = c.GetRawCurveData(resolution, 10);
    double lastX = -1;
    for (const Point &p : levels) {
        check(p.X > lastX && p.X == std::floor(p.X) && p.Y == std::floor(p.Y) && p.X >= 0
                  && p.Y >= 0 && p.X <= double(resolution) && p.Y <= double(resolution)
                  && p.id == -1,
              "sampled levels");
        lastX = p.X;
    }
    if (!againstEvaluators || c.ControlPoints < 1 || c.ControlPoints > 4)
        return;

    const double r = double(resolution);
    double px[6] = {0}, py[6] = {0};
    for (int k = 0; k < c.ControlPoints; ++k) {
        px[k + 1] = c.controlPoint[std::size_t(k)]->X * r;
        py[k + 1] = c.controlPoint[std::size_t(k)]->Y * r;
    }
    px[c.ControlPoints + 1] = r;
    py[c.ControlPoints + 1] = r;
    const qint64 n = resolution * 10;
    const QList<QPointF> samples = BezierSamples(c, resolution, 10);
    check(samples.size() == n + 1, "sample count");
    QList<QPointF> expected;
    for (qint64 i = 0; i <= n; ++i) {
        const QPointF e = evaluate(c, px, py, double(i) / double(n));
        check(sameBits(samples[i].x(), e.x()) && sameBits(samples[i].y(), e.y()),
              "sample is the evaluator's");
        expected.append(e);
    }
    check(levels == keptPlainly(expected, r), "levels are the evaluator's samples kept");
}

QJsonValue parse(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue();
}

// Whether the reader can find each of these members by its name. It keeps a name written plainly
// as UTF-8 and one written with an escape as UTF-16, and does not order the two kinds alike where
// a surrogate meets a code unit from U+D800 up. Among two names that hold such units, one of them
// a surrogate, it can miss a member by its own name or keep a name twice, and nothing can be told
// from what it finds; the program refuses to write such a collection back.
bool readerFindsByName(const QList<Json::MemberSource> &members)
{
    bool surrogate = false;
    int high = 0; // names with a code unit from U+D800 up
    for (const Json::MemberSource &m : members) {
        bool any = false;
        for (const QChar c : m.name) {
            surrogate = surrogate || c.isSurrogate();
            any = any || c.unicode() >= 0xD800;
        }
        high += any;
    }
    return !(surrogate && high >= 2);
}

// `value` is what the reader read from `text`; text it refused is no case.
void checkSources(const QByteArray &text, const QJsonValue &value)
{
    if (!value.isObject() && !value.isArray())
        return;
    check(parse(Json::valueSource(text)) == value, "the value's own text");
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const std::optional<QList<Json::MemberSource>> members = Json::memberSources(text);
    check(members.has_value(), "an object's members are found");
    QSet<QString> names;
    for (const Json::MemberSource &m : *members) {
        check(!names.contains(m.name), "a member listed once");
        names.insert(m.name);
    }
    if (!readerFindsByName(*members))
        return;
    for (const Json::MemberSource &m : *members) {
        check(object.contains(m.name), "a member under the name the reader finds it by");
        check(Json::readValue(m.value) == object.value(m.name), "each member's own text");
    }
    check(members->size() == object.size(), "no member left out");
    const QJsonValue array = value.toObject().value(QLatin1String("collection"));
    const std::optional<QList<QByteArray>> sources =
        Json::arrayElementSources(text, QStringLiteral("collection"));
    check(sources.has_value() == array.isArray(), "the array is found where it stands");
    if (!sources)
        return;
    const QJsonArray elements = array.toArray();
    check(sources->size() == elements.size(), "one text an element");
    for (qsizetype i = 0; i < elements.size(); ++i)
        check(Json::readValue(sources->at(i)) == elements.at(i), "each element's own text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QJsonValue value = parse(input);
    if (value.isUndefined())
        return 0;
    checkSources(input, value);

    cCurve c;
    c.CreateFromJSON(value); // partly read or not: the curve stays whole either way
    checkSampling(c, 100, true);
    checkSampling(c, 255, false);
    checkSampling(c, 1 + (c.id & 63), true);
    // Resolutions near the largest integer: the levels clamp to it; Bezier kinds sample once at
    // oversampling 0 and not at all at 1 (past the step bound).
    const qint64 huge = std::numeric_limits<qint64>::max() - (c.id & 1023);
    for (const Point &p : c.GetRawCurveData(huge, c.id & 1))
        check(p.X >= 0 && p.Y >= 0 && p.X <= double(huge) && p.Y <= double(huge), "huge levels");
    for (const Point &p : c.pointArray)
        check(std::isfinite(p.X) && std::isfinite(p.Y), "point array finite");

    // Numbers read from text are finite, so the curve writes.
    const std::optional<QByteArray> first = Json::write(c.AsJSON());
    check(first.has_value(), "a read curve writes");
    cCurve second;
    check(second.CreateFromJSON(parse(*first)), "written text reads in full");
    check(second.id == c.id && second.label == c.label && second.ControlPoints == c.ControlPoints,
          "id, label and kind survive");
    const std::optional<QByteArray> again = Json::write(second.AsJSON());
    check(again.has_value(), "the read text writes");
    cCurve third;
    check(third.CreateFromJSON(parse(*again)), "rewritten text reads");
    check(Json::write(third.AsJSON()) == again, "a second pass changes nothing");

    // The step bound: forecast and loops agree (a small bound keeps each run short).
    if (c.ControlPoints == 0) {
        for (qsizetype bound : {qsizetype(30), qsizetype(2000)}) {
            MotionProfile forecast, loops;
            const auto rf = CalculateMotionProfile(forecast, c.autoAcel, c.autoVelocity,
                                                   c.autoDecel, c.autoDistance, bound);
            const auto rl = CalculateMotionProfile(loops, c.autoAcel, c.autoVelocity, c.autoDecel,
                                                   c.autoDistance, bound, StepBoundCheck::InLoops);
            check(forecast.error == loops.error && rf.has_value() == rl.has_value()
                      && forecast.output.size() == loops.output.size()
                      && (!rf || rf->points == rl->points),
                  "the forecast agrees with the loops");

            for (const StepBoundCheck how : {StepBoundCheck::Forecast, StepBoundCheck::InLoops}) {
                MotionProfile full, lean;
                const auto r = CalculateMotionProfile(full, c.autoAcel, c.autoVelocity, c.autoDecel,
                                                      c.autoDistance, bound, how);
                const auto p = CalculateProfilePoints(lean, c.autoAcel, c.autoVelocity, c.autoDecel,
                                                      c.autoDistance, bound, how);
                const auto bits = [](double a, double b) {
                    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
                };
                bool same = full.error == lean.error && r.has_value() == p.has_value()
                    && lean.output.isEmpty() && bits(full.endAcelT, lean.endAcelT)
                    && bits(full.endAcelV, lean.endAcelV) && bits(full.endTravelT, lean.endTravelT)
                    && bits(full.endTravelV, lean.endTravelV)
                    && bits(full.endDecelT, lean.endDecelT) && bits(full.endDecelV, lean.endDecelV);
                if (same && r) {
                    same = bits(r->totalTime, p->totalTime) && bits(r->acelEnd, p->acelEnd)
                        && bits(r->travelEnd, p->travelEnd) && bits(r->decelEnd, p->decelEnd)
                        && r->points.size() == p->points.size();
                    for (qsizetype i = 0; same && i < r->points.size(); ++i) {
                        same = bits(r->points[i].X, p->points[i].X)
                            && bits(r->points[i].Y, p->points[i].Y)
                            && r->points[i].id == p->points[i].id;
                    }
                }
                check(same, "the points-only form agrees with the full form");
            }
        }
    }
    return 0;
}
