#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) in build-fuzz/
# and runs one of them.
#
#   fuzz/run.sh NAME [SECONDS] [CORPUS_DIR...]
#
# NAME is the target without its fuzz_ prefix; SECONDS defaults to 600. The
# seeds in fuzz/corpus/NAME, when there are any, are always read.
# Findings are written to build-fuzz/findings/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: fuzz/run.sh NAME [SECONDS] [CORPUS_DIR...]}
seconds=${2:-600}
shift $(( $# < 2 ? $# : 2 ))

fuzz/build.sh "fuzz_$name"

work=build-fuzz/corpus/$name
findings=build-fuzz/findings/$name
mkdir -p "$work" "$findings"
# The seeds kept with the sources (fuzz/corpus/NAME) are read; new inputs go to the first folder only.
seeds=()
[ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# A target whose libraries keep allocations for the whole process names them in fuzz/NAME.lsan.
[ -f "fuzz/$name.lsan" ] && export LSAN_OPTIONS="suppressions=$PWD/fuzz/$name.lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$findings/" "$work" "${seeds[@]}" "$@"
