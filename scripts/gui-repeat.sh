#!/usr/bin/env bash
# Runs the GUI layer (ctest -L gui) RUNS times in a row on a loaded machine, to show that no
# road fails by chance: a CPU burner on every core runs beside the roads, started here and
# stopped when the script ends. Run it after scripts/test.sh has built the test build.
#   scripts/gui-repeat.sh [RUNS] [CTEST ARGUMENTS...]
# RUNS is 20 when unset. VIEWER_TEST_BUILD names the build folder (build/test), VIEWER_JOBS the
# roads run side by side (2), VIEWER_GUI_BURNERS the burners (one a core; 0 for none). Every
# failed run keeps its ctest output and the failed roads' screenshots and logs in
# BUILD/gui-repeat/run-NN/. The summary counts the runs and each road's failures; the exit
# status is 0 only when no run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
[ $# -gt 0 ] && shift
build=${VIEWER_TEST_BUILD:-build/test}
jobs=${VIEWER_JOBS:-2}
burners=${VIEWER_GUI_BURNERS:-$(nproc)}
for value in "$runs" "$jobs" "$burners"; do
  case $value in
    '' | *[!0-9]*)
      echo "RUNS, VIEWER_JOBS and VIEWER_GUI_BURNERS must be numbers, not '$value'." >&2
      exit 2
      ;;
  esac
done
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "No test build in $build: run scripts/test.sh first." >&2
  exit 2
fi
build=$(realpath "$build")
results=$build/gui-repeat
rm -rf "$results"
mkdir -p "$results"

burner_pids=()
stop_burners() {
  local pid
  for pid in "${burner_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${burner_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  burner_pids=()
}
trap stop_burners EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq 1 "$burners"); do
  (while :; do :; done) &
  burner_pids+=($!)
done
echo "gui-repeat: $runs runs of ctest -L gui -j $jobs in $build, $burners CPU burners," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A failures=()
failed_runs=0
started=$(date +%s)
for run in $(seq 1 "$runs"); do
  log=$results/run-$(printf '%02d' "$run").log
  run_started=$(date +%s)
  status=0
  (cd "$build" && ctest -L gui --output-on-failure -j "$jobs" "$@") >"$log" 2>&1 || status=$?
  # ctest's list of failed tests: "  12 - gui-print (Failed)".
  failed=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*)$/\1/p' "$log" | sort -u)
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no ctest summary (status $status)")
  echo "run $run/$runs: $summary, $(($(date +%s) - run_started)) s," \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
  # A run passes only when ctest ran roads and every one passed ("No tests were found" is 0).
  if [ $status -ne 0 ] || [ -n "$failed" ] ||
    ! grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$log"; then
    failed_runs=$((failed_runs + 1))
    keep=$results/run-$(printf '%02d' "$run")
    mkdir -p "$keep"
    [ -n "$failed" ] || failures["(ctest: $summary)"]=$((${failures["(ctest: $summary)"]:-0} + 1))
    for test in $failed; do
      echo "  failed: $test"
      failures[$test]=$((${failures[$test]:-0} + 1))
      road=${test#gui-}
      [ -d "$build/gui-shots/$road" ] && cp -r "$build/gui-shots/$road" "$keep/"
    done
  else
    rm -f "$log"
  fi
done
stop_burners

echo "gui-repeat: $((runs - failed_runs)) of $runs runs passed, $failed_runs failed," \
  "$(($(date +%s) - started)) s in all"
for test in "${!failures[@]}"; do
  echo "  $test failed in ${failures[$test]} of $runs runs"
done
[ $failed_runs -eq 0 ]
