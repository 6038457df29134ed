#!/usr/bin/env bash
# Configures a clang build (ASan, UBSan, libFuzzer) and builds the given
# targets, or every fuzz target when none is named.
#
#   fuzz/build.sh [fuzz_NAME...]          optimised, with debug info, in build-fuzz/
#   fuzz/build.sh --check [fuzz_NAME...]  unoptimised and without debug info, in
#                                         build-fuzz-check/: only proves that clang
#                                         compiles and links every target (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
dir=build-fuzz
type=RelWithDebInfo
if [ "${1:-}" = "--check" ]; then
  shift
  # An empty build type adds neither optimisation nor debug information,
  # which roughly halves the compile time of a build no one will run.
  dir=build-fuzz-check
  type=
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
  -DQOR_FUZZ=ON -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$dir" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p')
  set -- "${targets[@]}"
fi
cmake --build "$dir" --target "$@"
