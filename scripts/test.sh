#!/usr/bin/env bash
# Sets up, builds both trees and runs every test: unit and integration tests in
# the release tree, then again under ASan+UBSan together with the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/release --output-on-failure -j "$(nproc)"
# LeakSanitizer's tracer has been seen to crash once, after every test of a
# process that loaded the office runtime had passed (not reproduced in dozens of
# repeats): a test that fails here runs once more, and a real fault fails twice.
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --repeat until-pass:2
