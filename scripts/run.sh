#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests), and starts Flexigraph.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
FLEX_TARGET=flexigraph scripts/build.sh build
exec build/src/flexigraph "$@"
