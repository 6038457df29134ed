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
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--check" ]; then
  shift
  # Neither optimisation nor debug information: a build no one runs compiles
  # in a fraction of the time.
  dir=build-fuzz-check
  config=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O0 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O0 -DNDEBUG")
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja "${config[@]}" \
  -DQOR_FUZZ=ON -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$dir" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p')
  set -- "${targets[@]}"
fi
cmake --build "$dir" --target "$@"
