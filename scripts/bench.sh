#!/usr/bin/env bash
# bench.sh [benchmark flags...]: builds the benchmarks in release mode, runs every bench_* binary
# of the build pinned to one core, and prints the ratio of every comparison the binaries report.
# Flags are handed to each binary (e.g. --benchmark_filter=Decode).
#
# How a benchmark binary (Google Benchmark) takes part:
# - The two sides of a comparison are named alike but for one "/"-separated part, which is "ours"
#   on our side: "DecodeReports/ours/slip" against "DecodeReports/liblo/slip",
#   "PastBoundLongCruise/ours" against "PastBoundLongCruise/inLoops". Each benchmark with a part
#   "ours" is compared with every benchmark of the same binary whose name differs from it in that
#   part alone. A benchmark without such a part is run and reported, compared with nothing.
# - Each benchmark runs several repetitions (->Repetitions(n) in the code, else
#   BENCH_REPETITIONS). The repetitions of all the benchmarks of one binary run interleaved in
#   random order, so both sides of a comparison meet the same load on the machine.
# - The ratio is ours / other over the best repetition of each side: the least real time per
#   iteration, since other load only ever adds time. Below 1.0, ours is faster.
#
# Environment: BENCH_CPU, the core to pin to (default: the last core this shell may use; without
# taskset nothing is pinned); BENCH_REPETITIONS (default 5); JOBS, build parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
echo "== Configuring build-bench (cmake, release, benchmarks on)"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLEX_BENCH=ON >/dev/null
echo "== Building the benchmarks in build-bench (ninja)"
cmake --build build-bench --parallel "${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

pin=()
if command -v taskset >/dev/null; then
  cpu=${BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
  pin=(taskset -c "$cpu")
else
  echo "taskset not found: the benchmarks run unpinned"
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0
while read -r b; do
  name=$(basename "$b")
  echo "== $name${pin:+ (pinned to core $cpu)}"
  "${pin[@]}" "$b" --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" || status=$?
  [ -s "$results/$name.json" ] || continue
  python3 - "$results/$name.json" <<'EOF'
import json
import sys

scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
best = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("run_type") != "iteration" or run.get("error_occurred"):
        continue
    t = run["real_time"] * scale[run["time_unit"]]
    name = run["run_name"]
    best[name] = min(t, best.get(name, t))

def shown(name):
    # Google Benchmark adds run settings as parts of the name: they are the same on both sides.
    return "/".join(p for p in name.split("/") if ":" not in p)

def fmt(ns):
    for unit, f in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= f:
            return f"{ns / f:.3g} {unit}"
    return f"{ns:.3g} ns"

lines = []
for ours, t in best.items():
    parts = ours.split("/")
    for i in (i for i, p in enumerate(parts) if p == "ours"):
        for other, u in best.items():
            o = other.split("/")
            if other != ours and len(o) == len(parts) and o[:i] == parts[:i] and o[i + 1:] == parts[i + 1:]:
                lines.append(f"  {shown(ours)} / {o[i]}: {t / u:.3f}  ({fmt(t)} / {fmt(u)})")
if lines:
    print("ratio ours / other, best repetition of each (below 1.0: ours is faster)")
    print("\n".join(sorted(lines)))
EOF
done < <(find build-bench/bench -type f -executable -name 'bench_*' | sort)
exit "$status"
