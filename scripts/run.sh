#!/usr/bin/env bash
# Sets up, builds and shows the bundled sample data directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
build/release/bin/qdtool tree sample/data
