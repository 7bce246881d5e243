#!/usr/bin/env bash
# Builds the release tree, runs every benchmark program (bench/*_bench.cpp) and
# prints each speed and memory figure beside its target, with the ratios taken
# from this one run. Options are passed to every program, for example
# --benchmark_filter=Load. Exits 1 when a target is missed or not measured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
results=build/release/bench-results
rm -rf "$results"
mkdir -p "$results"
for program in build/release/bin/*_bench; do
  name=$(basename "$program")
  echo "== $name"
  "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@"
done
echo
/usr/bin/python3 bench/report.py "$results"
