// Sampling, profile calculation and JSON text of one curve.
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

void rawCurveData(benchmark::State &state)
{
    cCurve c;
    c.ControlPoints = state.range(0);
    const qint64 resolution = state.range(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.GetRawCurveData(resolution, 10));
}
BENCHMARK(rawCurveData)
    ->ArgNames({"kind", "resolution"})
    ->ArgsProduct({{1, 2, 3, 4}, {100, 255}})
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
BENCHMARK(jsonWriteRead)->ArgName("kind")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
