#!/usr/bin/env bash
# install-check.sh BUILD_DIR: installs the build into a scratch prefix and checks what the
# desktop needs: the program, a valid launcher entry for curve files, and a MIME type for *.curv
# that the shared MIME database accepts.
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
