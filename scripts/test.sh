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
# The same options as a sanitizer run of the program under X (see the file).
. scripts/sanitizer-env.sh
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  scripts/fuzz.sh
fi
