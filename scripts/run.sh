#!/usr/bin/env bash
# Installs what is missing, builds, and starts Flexigraph.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build
exec build/src/flexigraph "$@"
