// Cost of one calculation: the panel runs one per keystroke, and the step bound decides how long
// the worst accepted input takes. Values past the bound are measured both ways: decided before the
// loops (what the program does, "ours") and found by the loops themselves as they count their
// records ("inLoops"); scripts/bench.sh prints the ratio of each pair.

#include "model/MotionProfile.h"

#include <benchmark/benchmark.h>

namespace {

void run(benchmark::State &state, double a, double v, double e, double d,
         StepBoundCheck check = StepBoundCheck::Forecast)
{
    MotionProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculateMotionProfile(p, a, v, e, d, kMaxProfileRecords, check));
}

void BM_DefaultProfile(benchmark::State &state)
{
    run(state, 6, 24, 6, 480);
}
BENCHMARK(BM_DefaultProfile);

// The largest profile inside the bound: nearly a million cruise records.
void BM_ProfileAtBound(benchmark::State &state)
{
    run(state, 30, 1, 30, 999998);
}
BENCHMARK(BM_ProfileAtBound)->Unit(benchmark::kMillisecond);

// Past the bound, settled from the four values: a tiny acceleration against a large velocity
// (the ramp passes the distance at the bound), a cruise of 10^12 steps.
void BM_PastBoundTinyAcel(benchmark::State &state)
{
    run(state, 0.00000001, 99999, 6, 480);
}
BENCHMARK(BM_PastBoundTinyAcel)->Name("PastBoundTinyAcel/ours")->Unit(benchmark::kMicrosecond);

void BM_PastBoundTinyAcelInLoops(benchmark::State &state)
{
    run(state, 0.00000001, 99999, 6, 480, StepBoundCheck::InLoops);
}
BENCHMARK(BM_PastBoundTinyAcelInLoops)
    ->Name("PastBoundTinyAcel/inLoops")
    ->Unit(benchmark::kMicrosecond);

void BM_PastBoundLongCruise(benchmark::State &state)
{
    run(state, 0.00000001, 0.00000001, 0.00000001, 99999);
}
BENCHMARK(BM_PastBoundLongCruise)->Name("PastBoundLongCruise/ours")->Unit(benchmark::kMicrosecond);

void BM_PastBoundLongCruiseInLoops(benchmark::State &state)
{
    run(state, 0.00000001, 0.00000001, 0.00000001, 99999, StepBoundCheck::InLoops);
}
BENCHMARK(BM_PastBoundLongCruiseInLoops)
    ->Name("PastBoundLongCruise/inLoops")
    ->Unit(benchmark::kMicrosecond);

// The worst case of the forecast: values whose records end within a few of the bound, where the
// loops' rounding decides and their arithmetic runs once without keeping records.
void BM_PastBoundByOneRecord(benchmark::State &state)
{
    run(state, 1, 1, 1, double(kMaxProfileRecords - 1));
}
BENCHMARK(BM_PastBoundByOneRecord)
    ->Name("PastBoundByOneRecord/ours")
    ->Unit(benchmark::kMicrosecond);

void BM_PastBoundByOneRecordInLoops(benchmark::State &state)
{
    run(state, 1, 1, 1, double(kMaxProfileRecords - 1), StepBoundCheck::InLoops);
}
BENCHMARK(BM_PastBoundByOneRecordInLoops)
    ->Name("PastBoundByOneRecord/inLoops")
    ->Unit(benchmark::kMicrosecond);

void BM_AcelRampAtBoundByRounding(benchmark::State &state)
{
    run(state, 0.0001, 100, 6, 1e9);
}
BENCHMARK(BM_AcelRampAtBoundByRounding)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
