// Sampling, profile calculation and JSON text of one curve.
#include "model/Collection.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// The curves of the sampling benchmarks: the default control points, kind 1 to 4.
void setKind(cCurve &c, qint64 kind)
{
    c.ControlPoints = kind;
}

// The levels the console export (resolution 100) and the ASCII export (255) sample.
void rawCurveData(benchmark::State &state)
{
    cCurve c;
    setKind(c, state.range(0));
    const qint64 resolution = state.range(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.GetRawCurveData(resolution, 10));
}
BENCHMARK(rawCurveData)
    ->Name("RawCurveData")
    ->ArgNames({"kind", "resolution"})
    ->ArgsProduct({{1, 2, 3, 4}, {100, 255}})
    ->Unit(benchmark::kMicrosecond);

// The first call for a step count: its weights (powers) are worked out before any sample. Each
// call takes the next of 16 resolutions around 255, more than the sampling keeps tables for.
void rawCurveDataFirstCall(benchmark::State &state)
{
    cCurve c;
    setKind(c, state.range(0));
    qint64 k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.GetRawCurveData(248 + k, 10));
        k = (k + 1) % 16;
    }
}
BENCHMARK(rawCurveDataFirstCall)
    ->Name("RawCurveDataFirstCall")
    ->ArgName("kind")
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMicrosecond);

void rawCurveDataAutomation(benchmark::State &state)
{
    cCurve c;
    c.autoAcel = 6;
    c.autoVelocity = 24;
    c.autoDecel = 6;
    c.autoDistance = 480;
    c.ControlPoints = 0;
    c.CalculatePointArray();
    const qint64 resolution = state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.GetRawCurveData(resolution, 10));
}
BENCHMARK(rawCurveDataAutomation)
    ->ArgName("resolution")
    ->Arg(100)
    ->Arg(255)
    ->Unit(benchmark::kMicrosecond);

void calculatePointArray(benchmark::State &state)
{
    cCurve c;
    c.autoAcel = 6;
    c.autoVelocity = 24;
    c.autoDecel = 6;
    c.autoDistance = 480;
    for (auto _ : state) {
        c.CalculatePointArray();
        benchmark::DoNotOptimize(c.pointArray.data());
    }
}
BENCHMARK(calculatePointArray)->Unit(benchmark::kMicrosecond);

// Work at the record bound: the longest calculation a file can ask for.
void calculatePointArrayAtBound(benchmark::State &state)
{
    cCurve c;
    c.autoAcel = 1;
    c.autoVelocity = 1;
    c.autoDecel = 1;
    c.autoDistance = double(kMaxProfileRecords - 2);
    for (auto _ : state) {
        c.CalculatePointArray();
        benchmark::DoNotOptimize(c.pointArray.data());
    }
}
BENCHMARK(calculatePointArrayAtBound)->Unit(benchmark::kMillisecond);

// Curves whose records come just under the bound, by the phase that takes them: a cruise (0), an
// acceleration ramp (1), a deceleration ramp (2) (each step of a ramp is a point: nearly a
// million of them), and all three 1 (3), where the records end within a few of the bound and the
// forecast cannot settle it beforehand. Each is measured twice: as a curve makes its point array
// (the corner points alone, "ours"), and through the full profile of every record, which the
// automation panel makes for its velocity graph ("fullProfile"); scripts/bench.sh prints the
// ratio of each pair.
struct NearBoundValues
{
    double acel, velocity, decel, distance;
};
NearBoundValues nearBound(qint64 shape)
{
    const double M = double(kMaxProfileRecords);
    const double ramp = M - 10;
    const double rampDistance = ramp * (ramp + 1) / 2 + 3 * ramp;
    switch (shape) {
    case 0:
        return {30, 1, 30, M - 2};
    case 1:
        return {1, ramp, 2 * M, rampDistance};
    case 2:
        return {2 * M, ramp, 1, rampDistance};
    default:
        return {1, 1, 1, M - 2};
    }
}

// Makes the point array of an automation curve with the values of the shape, over and over;
// the number of points it made.
template <typename Curve>
qsizetype runNearBound(benchmark::State &state, qint64 shape)
{
    const NearBoundValues n = nearBound(shape);
    Curve c;
    c.autoAcel = n.acel;
    c.autoVelocity = n.velocity;
    c.autoDecel = n.decel;
    c.autoDistance = n.distance;
    c.ControlPoints = 0;
    for (auto _ : state) {
        c.CalculatePointArray();
        benchmark::DoNotOptimize(c.pointArray.data());
    }
    return c.pointArray.size();
}

void pointArrayNearBound(benchmark::State &state, qint64 shape)
{
    const qsizetype points = runNearBound<cCurve>(state, shape);
    if (points <= 2)
        state.SkipWithError("the values do not make a profile");
    state.counters["points"] = double(points);
}

// The point array from the full profile: every record, then the points.
class FullProfileCurve : public cCurve
{
public:
    void CalculatePointArray() override
    {
        MotionProfile profile;
        const std::optional<ProfileReport> report =
            CalculateMotionProfile(profile, autoAcel, autoVelocity, autoDecel, autoDistance);
        if (report)
            pointArray = report->points;
        else
            pointArray = {Point(0, 0, -1), Point(1, 1, -1)};
    }
};

void pointArrayNearBoundFullProfile(benchmark::State &state, qint64 shape)
{
    runNearBound<FullProfileCurve>(state, shape);
}

// Registered by shape, both sides alike: "PointArrayNearBound/ours/cruise" against
// "PointArrayNearBound/fullProfile/cruise".
const bool nearBoundRegistered = [] {
    const char *const shapes[] = {"cruise", "acelRamp", "decelRamp", "allOne"};
    for (qint64 shape = 0; shape < 4; ++shape) {
        const QByteArray name = QByteArray("PointArrayNearBound/%1/") + shapes[shape];
        benchmark::RegisterBenchmark(QByteArray(name).replace("%1", "ours").constData(),
                                     pointArrayNearBound, shape)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(QByteArray(name).replace("%1", "fullProfile").constData(),
                                     pointArrayNearBoundFullProfile, shape)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// A collection file of 50 such curves (about 10 KB of text), the text parsed beforehand, read as
// the opener reads it. Kind 0 takes turns between the shapes with few points (cruise, all three
// 1), kind 1 between the two ramps: fifty million-point arrays, 1.2 GB of points to hold. The
// side made from the whole profile takes several seconds a run, hence one iteration each.
QJsonObject nearBoundCollection(qint64 kind)
{
    Json::Array curves;
    for (qint64 i = 0; i < 50; ++i) {
        const qint64 shape = kind == 0 ? (i % 2) * 3 : 1 + i % 2;
        NearBoundValues n = nearBound(shape);
        n.distance -= double(i); // each a little shorter than the one before
        cCurve c;
        c.id = i + 1;
        c.autoAcel = n.acel;
        c.autoVelocity = n.velocity;
        c.autoDecel = n.decel;
        c.autoDistance = n.distance;
        c.ControlPoints = 0;
        curves.append(c.AsJSON());
    }
    Json::Object o;
    o.insert(QStringLiteral("object"), QStringLiteral("FlexigraphCollection"));
    o.insert(QStringLiteral("version"), 1.0);
    o.insert(QStringLiteral("collection"), curves);
    return QJsonDocument::fromJson(*Json::write(o)).object();
}

void readCollectionNearBound(benchmark::State &state, qint64 kind)
{
    const QJsonObject object = nearBoundCollection(kind);
    for (auto _ : state) {
        const CollectionRead read = ReadCollection(object);
        if (read.curves.size() != 50 || read.curves.constFirst()->pointArray.size() <= 2)
            state.SkipWithError("the collection did not read");
        benchmark::DoNotOptimize(read.curves.data());
    }
}
BENCHMARK_CAPTURE(readCollectionNearBound, fewPoints, 0)
    ->Name("ReadCollectionNearBound/ours/fewPoints")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readCollectionNearBound, millionPoints, 1)
    ->Name("ReadCollectionNearBound/ours/millionPoints")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same entries read into curves that make their points from the full profile.
void readCollectionNearBoundFullProfile(benchmark::State &state, qint64 kind)
{
    const QJsonObject object = nearBoundCollection(kind);
    const QJsonArray entries = object.value(QLatin1String("collection")).toArray();
    for (auto _ : state) {
        QList<std::shared_ptr<cCurve>> curves;
        for (const QJsonValue entry : entries) {
            auto c = std::make_shared<FullProfileCurve>();
            if (c->CreateFromJSON(entry))
                curves.append(c);
        }
        benchmark::DoNotOptimize(curves.data());
    }
}
BENCHMARK_CAPTURE(readCollectionNearBoundFullProfile, fewPoints, 0)
    ->Name("ReadCollectionNearBound/fullProfile/fewPoints")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readCollectionNearBoundFullProfile, millionPoints, 1)
    ->Name("ReadCollectionNearBound/fullProfile/millionPoints")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void jsonWriteRead(benchmark::State &state)
{
    cCurve c;
    c.ControlPoints = state.range(0);
    if (c.ControlPoints == 0) {
        c.autoAcel = 6;
        c.autoVelocity = 24;
        c.autoDecel = 6;
        c.autoDistance = 480;
    }
    cCurve target;
    for (auto _ : state) {
        const QByteArray text = *Json::write(c.AsJSON());
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(target.CreateFromJSON(doc.object()));
    }
}
// Reading a curve whose first control point is a huge array (5 MB of text), the text parsed
// beforehand: the reader skips the array.
QJsonObject hugeControlPointCurve()
{
    QByteArray text = R"({"id":1,"label":"L","data":{"mode":"bezier","controlPoints":[[)";
    const QByteArray item = "[0.123456789,0.987654321],";
    while (text.size() < 5'000'000)
        text += item;
    text += R"(0],{"x":0.3,"y":0.4}]}})";
    return QJsonDocument::fromJson(text).object();
}

void readHugeControlPoint(benchmark::State &state)
{
    const QJsonObject object = hugeControlPointCurve();
    cCurve target;
    for (auto _ : state)
        benchmark::DoNotOptimize(target.CreateFromJSON(object));
}
BENCHMARK(readHugeControlPoint)->Name("ReadHugeControlPoint")->Unit(benchmark::kMillisecond);

BENCHMARK(jsonWriteRead)->ArgName("kind")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
