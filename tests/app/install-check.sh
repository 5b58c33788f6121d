#!/usr/bin/env bash
# install-check.sh BUILD_DIR: installs the build into a scratch prefix and checks what the
# desktop needs: the program, a valid launcher entry for curve files with its icon in the hicolor
# theme, and a MIME type for *.curv that the shared MIME database accepts.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
entry=$prefix/share/applications/org.flexigraph.Flexigraph.desktop
mime=$prefix/share/mime/packages/org.flexigraph.Flexigraph.xml
[ -x "$prefix/bin/flexigraph" ] || { echo "program not installed"; fail=1; }
[ -f "$entry" ] || { echo "launcher entry not installed"; fail=1; }
[ -f "$mime" ] || { echo "MIME type not installed"; fail=1; }
[ $fail -eq 0 ] || exit 1

grep -qx 'Exec=flexigraph %F' "$entry" || { echo "the entry does not hand files over"; fail=1; }
grep -qx 'MimeType=application/x-flexigraph;' "$entry" || { echo "the entry does not open curve files"; fail=1; }

# The icon the entry names, as the desktop looks it up: by name in the hicolor theme, a PNG of each
# size in its size's folder, and the drawing itself under scalable.
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = org.flexigraph.Flexigraph ] || { echo "the entry names the icon \"$icon\""; fail=1; }
png_size() { # the width x height a PNG file's header gives, or nothing for another file
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}
for size in 48x48 256x256; do
  png=$prefix/share/icons/hicolor/$size/apps/$icon.png
  if [ ! -f "$png" ]; then
    echo "no $size icon installed"; fail=1
  elif [ "$(png_size "$png")" != "$size" ]; then
    echo "the $size icon is not a $size PNG: $(png_size "$png")"; fail=1
  fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
if [ ! -f "$svg" ]; then
  echo "no scalable icon installed"; fail=1
else
  python3 - "$svg" <<'EOF_SVG' || { echo "the scalable icon is not a square SVG drawing"; fail=1; }
import sys
import xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
    box = [float(v) for v in root.get("viewBox", "").split()]
except (ET.ParseError, ValueError):
    sys.exit(1)
square = len(box) == 4 and box[2] == box[3] > 0
sys.exit(0 if root.tag == "{http://www.w3.org/2000/svg}svg" and square else 1)
EOF_SVG
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || { echo "desktop-file-validate refused the entry"; fail=1; }
else
  echo "desktop-file-validate missing: entry not validated"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" 2>&1
  grep -q '^application/x-flexigraph:\*\.curv$' "$prefix/share/mime/globs" \
    || { echo "*.curv is not application/x-flexigraph in the built database"; fail=1; }
  grep -q 'Flexigraph Files' "$prefix/share/mime/application/x-flexigraph.xml" \
    || { echo "the type has no comment"; fail=1; }
else
  echo "update-mime-database missing: MIME type not checked"
fi
exit $fail
