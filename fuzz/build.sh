#!/usr/bin/env bash
# Configures build-fuzz/ with clang (ASan, UBSan, libFuzzer) and builds the
# given targets, or every fuzz target when none is named.
#
#   fuzz/build.sh [fuzz_NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQOR_FUZZ=ON -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
  mapfile -t targets < <(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p')
  set -- "${targets[@]}"
fi
cmake --build build-fuzz --target "$@"
