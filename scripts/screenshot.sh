#!/usr/bin/env bash
# screenshot.sh [OUT.png] [program args...]: starts Flexigraph on a headless X server with fresh
# preferences, waits for its window, saves a screenshot of the whole screen and prints the PNG's
# path. FLEX_BUILD_DIR picks the build (default build; built first when the program is missing;
# build-asan runs the sanitizer build with the options of scripts/sanitizer-env.sh),
# FLEX_SCREEN the screen geometry (default 1280x900x24). The update check stays off: a screenshot
# reaches no server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sanitizer-env.sh
out=$(realpath -m "${1:-/tmp/flexigraph-screenshot.png}")
shift || true
dir=${FLEX_BUILD_DIR:-build}
[ -x "$dir/src/flexigraph" ] || scripts/build.sh "$dir" >&2
echo "== Starting $dir/src/flexigraph on a headless X server" >&2
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT

xvfb-run -a -s "-screen 0 ${FLEX_SCREEN:-1280x900x24}" bash -c '
  set -u
  out=$1 config=$2 prog=$3
  shift 3
  XDG_CONFIG_HOME=$config FLEXIGRAPH_NO_UPDATE_CHECK=1 "$prog" "$@" >/dev/null 2>&1 &
  pid=$!
  # Wait until a top-level window is mapped, then give it a moment to paint.
  for _ in $(seq 1 100); do
    xwininfo -root -children 2>/dev/null | grep -qi "flexigraph\|editor\|curve" && break
    sleep 0.1
  done
  sleep 1.5
  import -window root "$out"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$out" "$config" "$PWD/$dir/src/flexigraph" "$@"
echo "$out"
