#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a fixed time (default 25 s) from the committed
# seed corpus. Any crash, leak, sanitizer report or failed check fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-25}}
dir=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
echo "== Configuring $dir (cmake, clang with the fuzzer and sanitizers)"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=(fuzz_osc_packet fuzz_osc_framing fuzz_curve_json fuzz_curve_open)
echo "== Building the fuzz targets in $dir (ninja)"
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Caches fontconfig keeps for the life of the process (the curve target draws windows).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan.supp:print_suppressions=0}
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT
for t in "${targets[@]}"; do
  corpus=fuzz/corpus/${t#fuzz_osc_}
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  rm -rf "${work:?}"/*
  echo "== $t for ${seconds}s"
  status=0
  "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work" "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$t failed (exit $status)"
    exit 1
  fi
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log" || true
done
echo "fuzzing: all targets ran clean"
