#!/usr/bin/env bash
# Configures and builds one build tree: release (build/release) or the
# sanitizer and fuzzing tree (build/asan, clang with ASan+UBSan and libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
# ccache, when present, makes rebuilds and other checkouts' builds cheap. Its
# settings go into the tree's compiler launcher, so that every build of the
# tree uses them, however started: paths are taken relative to the checkout and
# the working directory is left out of the hash (objects name the checkout
# "."), so that checkouts share the cache; precompiled headers need the
# sloppiness.
launcher=()
if command -v ccache >/dev/null; then
  ccache_run="env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$ccache_run" -DCMAKE_C_COMPILER_LAUNCHER="$ccache_run")
fi
# QD_DEV_TOOLS=OFF leaves out the benchmarks and screenshot tools, which no test
# runs (the test command); they are built again by the next build without it.
# QD_UNITY=OFF compiles every file on its own (see CMakeLists.txt).
options=("${launcher[@]}" -DQD_DEV_TOOLS="${QD_DEV_TOOLS:-ON}" -DQD_UNITY="${QD_UNITY:-ON}")
case "$kind" in
  release) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null ;;
  asan) CC=clang-14 CXX=clang++-14 cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
          -DQD_SANITIZE=ON -DQD_FUZZ=ON "${options[@]}" >/dev/null ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j "$(nproc)"
