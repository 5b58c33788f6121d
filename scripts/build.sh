#!/usr/bin/env bash
# build.sh [DIR] [extra cmake args...]: configures and builds into DIR (default build).
# FLEX_TARGET builds one target instead of everything; JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
echo "== Configuring $dir (cmake)"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
echo "== Building ${FLEX_TARGET:-everything} in $dir (ninja)"
if [ -n "${FLEX_TARGET:-}" ]; then
  cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" --target "$FLEX_TARGET"
else
  cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
fi
