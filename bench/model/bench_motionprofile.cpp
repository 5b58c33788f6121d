// Cost of one calculation: the panel runs one per keystroke, and the step bound decides how long
// the worst accepted input takes.

#include "model/MotionProfile.h"

#include <benchmark/benchmark.h>

static void BM_DefaultProfile(benchmark::State &state)
{
    MotionProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculateMotionProfile(p, 6, 24, 6, 480));
}
BENCHMARK(BM_DefaultProfile);

// The largest profile inside the bound: nearly a million cruise records.
static void BM_ProfileAtBound(benchmark::State &state)
{
    MotionProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculateMotionProfile(p, 30, 1, 30, 999998));
}
BENCHMARK(BM_ProfileAtBound)->Unit(benchmark::kMillisecond);

// An input past the bound, failing after a million steps.
static void BM_ProfilePastBound(benchmark::State &state)
{
    MotionProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculateMotionProfile(p, 0.00000001, 99999, 6, 480));
}
BENCHMARK(BM_ProfilePastBound)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
