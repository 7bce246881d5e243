#!/usr/bin/env bash
# Sets up, builds both trees and runs every test: unit and integration tests in
# the release tree, then again under ASan+UBSan together with the fuzz targets.
# The builds leave out the benchmarks and screenshot tools, which no test runs.
# Each stage's time is printed as it ends, and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  times+=("$(printf '%-14s %5d s' "$name" $((SECONDS - start)))")
  echo "== $name: $((SECONDS - start)) s"
}
summary() {
  echo "== times"
  printf '%s\n' "${times[@]}"
  printf '%-14s %5d s\n' total "$SECONDS"
}
trap summary EXIT

export QD_DEV_TOOLS=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage set-up scripts/setup.sh
stage "release build" scripts/build.sh release
stage "asan build" scripts/build.sh asan
stage "release tests" ctest --test-dir build/release --output-on-failure -j "$(nproc)"
# LeakSanitizer's tracer has been seen to crash once, after every test of a
# process that loaded the office runtime had passed (not reproduced in dozens of
# repeats): a test that fails here runs once more, and a real fault fails twice.
stage "asan tests" ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --repeat until-pass:2
