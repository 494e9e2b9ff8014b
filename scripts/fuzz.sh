#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# in build/fuzz) and runs one of them for a given time:
#   scripts/fuzz.sh json|select|frames|textvars <seconds> [workers]
# The corpus grows in build/fuzz/corpus/<target>, seeded from tests/fuzz/corpus/<target>; a
# failing input is written to build/fuzz/findings/<target>, the workers' logs beside it. At the
# end the executions of all workers are added up.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target: json, select, frames or textvars}
seconds=${2:?seconds to run}
workers=${3:-1}

VIEWER_SETUP_FUZZ=1 scripts/setup.sh

build=${VIEWER_FUZZ_BUILD:-build/fuzz}
export CCACHE_BASEDIR=$PWD
# Without these sloppinesses ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DVIEWER_FUZZ=ON
cmake --build "$build" -j "${VIEWER_JOBS:-3}" --target "fuzz_$target"

root=$PWD
corpus=$root/$build/corpus/$target
findings=$root/$build/findings/$target
mkdir -p "$corpus" "$findings"
rm -f "$findings"/fuzz-*.log
dictionary=()
[ -f "tests/fuzz/$target.dict" ] && dictionary=("-dict=$root/tests/fuzz/$target.dict")

# Leaks are looked for once over the whole corpus at the end: checked on every input, they
# would cost most of the time (the parser's kept keys live for the process).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
program=$root/$build/tests/fuzz/fuzz_$target
cd "$findings"
status=0
"$program" "${dictionary[@]}" \
  -max_total_time="$seconds" -jobs="$workers" -workers="$workers" -timeout=20 \
  -max_len="${VIEWER_FUZZ_MAX_LEN:-1024}" -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus" "$root/tests/fuzz/corpus/$target" || status=$?
ASAN_OPTIONS=${ASAN_OPTIONS/detect_leaks=0/detect_leaks=1} "$program" -runs=0 -detect_leaks=1 \
  -artifact_prefix="$findings/" "$corpus" >leaks.log 2>&1 || {
  status=1
  tail -40 leaks.log
}
total=$(cat fuzz-*.log 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' |
  awk '{s += $1} END {print s + 0}')
echo "fuzz_$target: $total executions in $seconds s with $workers workers (status $status)"
ls "$findings" | grep -v '\.log$' || true
exit $status
