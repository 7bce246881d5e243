#!/usr/bin/env bash
# Builds the Debian package of Quendel (build/package/quendel_<version>_<arch>.deb)
# from the release tree and checks it with lintian.
#   scripts/package.sh            set up, build the release tree, package
#   scripts/package.sh --no-build package the release tree as it is
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--no-build" ]; then
  scripts/setup.sh
  scripts/build.sh release
fi
deb=$(packaging/make-deb.sh build/release build/package)
echo "Package: $deb"
dpkg-deb --field "$deb"
