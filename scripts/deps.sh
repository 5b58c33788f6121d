#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, only when one is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-dejavu-core fonts-liberation2 # Liberation Sans stands in for Arial, metric for metric
  liblo-dev                       # independent OSC peer for the interoperability tests
  iproute2                        # a loopback-only network namespace for that peer
  clang libclang-rt-14-dev        # libFuzzer and the sanitizer runtimes
  libbenchmark-dev                # bench/
  xvfb xauth imagemagick x11-utils xdotool # running the program headless, driving it, screenshots
  python3                         # bench.sh: the ratios; the install check: the icon drawing
  desktop-file-utils shared-mime-info # checking the installed launcher entry and MIME type
)

echo "== Checking the Debian packages the build and the tests need"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== Installing ${#missing[@]} missing packages (this can take minutes): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  echo "== Reading the package lists (apt-get update)"
  apt-get update -qq
  echo "== Downloading and installing the packages (apt-get install)"
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
