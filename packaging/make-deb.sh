#!/usr/bin/env bash
# Makes the .deb from a built release tree with CPack and checks it with
# lintian (errors fail, warnings are shown). Prints the package's path last.
#   packaging/make-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

rm -f "$out"/quendel_*.deb
# Installs the tree into a staging root (which fails when the report templates,
# the office module or a manual page were not built) and packs it.
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  echo "make-deb.sh: CPack failed" >&2
  exit 1
}
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/quendel_*.deb)

if command -v lintian >/dev/null; then
  # Overrides ship in the package; each carries its reason.
  lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$out/lintian.log" >&2 || {
    echo "make-deb.sh: lintian found errors in $deb" >&2
    exit 1
  }
else
  echo "make-deb.sh: lintian is not installed (scripts/setup.sh installs it): the package is not checked" >&2
fi
echo "$deb"
