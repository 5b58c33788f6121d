#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: a plain build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build. Both must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== plain build"
scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== sanitizer build (ASan + UBSan)"
scripts/build.sh build-asan -DFLEX_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  scripts/fuzz.sh
fi
