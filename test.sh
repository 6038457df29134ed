#!/usr/bin/env bash
# Runs every test of Qor on a fresh or prepared machine: installs what is
# missing, builds, then runs CTest under a virtual X display.
#
#   ./test.sh                    Release build in build/
#   SANITIZE=1 ./test.sh         Debug build with ASan and UBSan in build-asan/
#   ./test.sh -R Matrix          extra arguments go to ctest (here: one test)
set -euo pipefail
cd "$(dirname "$0")"

# On CI every line of the tests' output carries the minutes and seconds since
# the script began, so a run's log shows where its time went.
stamp() {
  if [ "${CI:-}" = "true" ]; then
    while IFS= read -r line; do
      printf '[%3d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$line"
    done
  else
    cat
  fi
}
./setup.sh --deps

if [ "${SANITIZE:-0}" = "1" ]; then
  BUILD_DIR="${BUILD_DIR:-build-asan}"
  CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON)
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
else
  BUILD_DIR="${BUILD_DIR:-build}"
  CONFIG=(-DCMAKE_BUILD_TYPE=Release)
fi
# CI runs the tests of a fresh clone on two cores: the benchmarks, which no
# test runs, are left out of its build.
if [ "${CI:-}" = "true" ]; then CONFIG+=(-DQOR_BUILD_BENCH=OFF); fi

export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

cmake -S . -B "$BUILD_DIR" -G Ninja "${CONFIG[@]}" >/dev/null
cmake --build "$BUILD_DIR" | stamp
# On the CI machine a test that fails is run once more: a GL test there has
# aborted once in thousands of runs (never here, nor under valgrind), and one
# such crash must not hide a whole run. Every failed attempt is named at the
# end, so a flaky test is seen, not hidden.
retry=()
if [ "${CI:-}" = "true" ]; then retry=(--repeat until-pass:2); fi
# The longest test takes about two minutes on two cores: ten minutes means it
# hangs, and a hang must fail that test, not use up the whole run's time.
limits=(--timeout 600)
mkdir -p "$BUILD_DIR/Testing"
out="$BUILD_DIR/Testing/ctest-output.txt"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "${limits[@]}" "${retry[@]}" "$@" 2>&1 \
  | stamp | tee "$out" || status=$?
failed='Test +#[0-9]+: .*\*\*\*(Failed|Exception|Timeout|Not Run)'
# Disabled tests (helper programs run by other tests) are "Not Run (Disabled)": no attempt.
attempts() { grep -E "$failed" "$out" | grep -v '(Disabled)'; }
if [ "${#retry[@]}" -gt 0 ] && attempts >/dev/null; then
  echo "Failed attempts (a test named here and not among the failures passed when run again):"
  attempts | sed -E 's/^.*Test +#[0-9]+: ([^ ]+) \.+ *([^*]*)\*\*\*([A-Za-z ]+).*$/  \1: \2 \3/'
fi

# One line on the tests that skipped themselves and why: most need the shared
# test data (../shared/testdata, see the README), which a plain clone lacks.
log="$BUILD_DIR/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  awk '
    /: Skipped$/ { if ((getline reason) <= 0) reason = ""; next }
    /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
      total++
      if (reason ~ /shared\/testdata|corpus/) shared++
      else why[reason == "" ? "no reason given" : reason]++
      reason = ""
    }
    END {
      if (!total) exit
      line = total " tests skipped:"
      sep = " "
      if (shared) { line = line sep shared " need the shared test data in ../shared/testdata (3DM corpus, meshes, models; see the README)"; sep = "; " }
      for (r in why) { line = line sep why[r] " because: " r; sep = "; " }
      print line
    }' "$log"
fi
exit "$status"
