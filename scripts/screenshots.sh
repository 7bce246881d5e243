#!/usr/bin/env bash
# Renders the main window (a hole, then one of its runs), the settings dialog
# and the progress window on the bundled sample data, and the journal window
# on one of its holes, to PNG files in docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
ninja -C build/release quendel_screenshots opswindow_shot >/dev/null
QT_QPA_PLATFORM=offscreen build/release/bin/quendel_screenshots "$PWD/build/release/bin/sample" docs
# The journal window: the whole journal, a run filter and a day filter.
QT_QPA_PLATFORM=offscreen build/release/journal_plugin/opswindow_shot sample/data/yarsomovskoe/well942 docs
