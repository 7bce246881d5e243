#!/usr/bin/env bash
# Renders the main window (a hole, then one of its runs), the settings dialog
# and the progress window on the bundled sample data to PNG files in docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
ninja -C build/release quendel_screenshots >/dev/null
QT_QPA_PLATFORM=offscreen build/release/bin/quendel_screenshots "$PWD/build/release/bin/sample" docs
