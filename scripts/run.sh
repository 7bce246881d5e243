#!/usr/bin/env bash
# Sets up, builds and starts Quendel, which opens the bundled sample data on its
# first start. Without a display it says so and shows the same tree through
# qdtool instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
bin=build/release/bin
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/Quendel"
fi
echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): here is the sample data the program would show, through qdtool."
exec "$bin/qdtool" tree "$bin/sample" --spans
