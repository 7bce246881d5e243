#!/usr/bin/env bash
# Renders the journal window (offscreen) on the bundled sample hole to PNG
# files in docs/: the whole journal, a run filter and a day filter.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
ninja -C build/release opswindow_shot >/dev/null
QT_QPA_PLATFORM=offscreen build/release/journal_plugin/opswindow_shot sample/data/yarsomovskoe/well942 docs
