#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests), and starts Flexigraph.
# The first run compiles the whole program, for several minutes; later runs rebuild only what
# changed. Once built, build/src/flexigraph can be started directly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -x build/src/flexigraph ]; then
  echo "== First build of the program: this compiles for several minutes"
fi
FLEX_TARGET=flexigraph scripts/build.sh build
echo "== Starting build/src/flexigraph (later starts can run it directly)"
exec build/src/flexigraph "$@"
