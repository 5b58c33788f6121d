// Sampling, profile calculation and JSON text of one curve.
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include "ReferenceSampling.h"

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

// Both samplings must give the same points before either is timed.
void checkSame(benchmark::State &state, const cCurve &c, qint64 resolution, qint64 oversampling)
{
    if (c.GetRawCurveData(resolution, oversampling)
        != ReferenceRawCurveData(c, resolution, oversampling))
        state.SkipWithError("the sampling and its former code differ");
}

void rawCurveData(benchmark::State &state)
{
    cCurve c;
    setKind(c, state.range(0));
    const qint64 resolution = state.range(1);
    checkSame(state, c, resolution, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.GetRawCurveData(resolution, 10));
}
// scripts/bench.sh prints the ratio ours / before of each pair (below 1 means the rewrite is
// faster).
BENCHMARK(rawCurveData)
    ->Name("RawCurveData/ours")
    ->ArgNames({"kind", "resolution"})
    ->ArgsProduct({{1, 2, 3, 4}, {100, 255}})
    ->Unit(benchmark::kMicrosecond);

// The sampling as it was, measured in the same run.
void rawCurveDataBefore(benchmark::State &state)
{
    cCurve c;
    setKind(c, state.range(0));
    const qint64 resolution = state.range(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceRawCurveData(c, resolution, 10));
}
BENCHMARK(rawCurveDataBefore)
    ->Name("RawCurveData/before")
    ->ArgNames({"kind", "resolution"})
    ->ArgsProduct({{1, 2, 3, 4}, {100, 255}})
    ->Unit(benchmark::kMicrosecond);

// The first call for a step count: its weights (powers) are worked out before any sample. Each
// call takes the next of 16 resolutions around 255, more than either keeps tables for.
template <typename Sample>
void firstCall(benchmark::State &state, Sample sample)
{
    cCurve c;
    setKind(c, state.range(0));
    qint64 k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sample(c, 248 + k, 10));
        k = (k + 1) % 16;
    }
}

void rawCurveDataFirstCall(benchmark::State &state)
{
    firstCall(state, [](const cCurve &c, qint64 r, qint64 o) { return c.GetRawCurveData(r, o); });
}
BENCHMARK(rawCurveDataFirstCall)
    ->Name("RawCurveDataFirstCall/ours")
    ->ArgName("kind")
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMicrosecond);

void rawCurveDataFirstCallBefore(benchmark::State &state)
{
    firstCall(state, ReferenceRawCurveData);
}
BENCHMARK(rawCurveDataFirstCallBefore)
    ->Name("RawCurveDataFirstCall/before")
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
// beforehand: the reader skips the array. Before, each control point was copied through the
// writer and parsed again, only for the copy (an array) to be ignored.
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
BENCHMARK(readHugeControlPoint)->Name("ReadHugeControlPoint/ours")->Unit(benchmark::kMillisecond);

void readHugeControlPointBefore(benchmark::State &state)
{
    const QJsonObject object = hugeControlPointCurve();
    cCurve target;
    for (auto _ : state) {
        const QJsonArray points = object.value(QLatin1String("data"))
                                      .toObject()
                                      .value(QLatin1String("controlPoints"))
                                      .toArray();
        for (const QJsonValue element : points) {
            const QJsonDocument copy =
                QJsonDocument::fromJson(*Json::write(element, Json::Format::Compact));
            if (copy.isObject())
                target.controlPoint[0]->setAsJSON(copy.object());
        }
        benchmark::DoNotOptimize(target.controlPoint[0]->X);
    }
}
BENCHMARK(readHugeControlPointBefore)
    ->Name("ReadHugeControlPoint/before")
    ->Unit(benchmark::kMillisecond);

BENCHMARK(jsonWriteRead)->ArgName("kind")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
