#!/usr/bin/env bash
# scripts/run.sh's build: one job fewer than the cores (at least one) unless VIEWER_JOBS says
# otherwise, and each phase named as it starts. The setup, CMake and the viewer's start are
# stand-ins that only record what they were asked; nproc takes its count from OMP_NUM_THREADS.
#   run_jobs_test.sh SOURCE_FOLDER
set -uo pipefail
source_folder=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_folder/scripts/run.sh" "$work/tree/scripts/"
printf '#!/bin/sh\necho setup ran\n' >"$work/tree/scripts/setup.sh"
printf '#!/bin/sh\necho viewer started: "$@"\n' >"$work/tree/scripts/run-viewer.sh"
printf '#!/bin/sh\necho cmake "$@"\n' >"$work/bin/cmake"
chmod +x "$work/tree/scripts/"*.sh "$work/bin/cmake"

failures=0
# cores | VIEWER_JOBS (- when unset) | expected build line, or "refused"
while read -r cores jobs expected; do
  if [ "$jobs" = - ]; then
    output=$(env -u VIEWER_JOBS OMP_NUM_THREADS="$cores" PATH="$work/bin:$PATH" \
      "$work/tree/scripts/run.sh" -user.jan 2>&1)
  else
    output=$(env VIEWER_JOBS="$jobs" OMP_NUM_THREADS="$cores" PATH="$work/bin:$PATH" \
      "$work/tree/scripts/run.sh" -user.jan 2>&1)
  fi
  status=$?
  label="$cores cores, VIEWER_JOBS=$jobs"
  if [ "$expected" = refused ]; then
    if [ $status -eq 0 ] || grep -q -- '--build' <<<"$output"; then
      echo "FAILED ($label): built or succeeded instead of refusing: $output" >&2
      failures=$((failures + 1))
    fi
    continue
  fi
  build_line=$(grep -- '--build' <<<"$output")
  if [ $status -ne 0 ] || [ "$build_line" != "cmake --build build/release -j $expected" ]; then
    echo "FAILED ($label): expected -j $expected, got '$build_line' (status $status)" >&2
    failures=$((failures + 1))
    continue
  fi
  # The phases in their order, the build's naming its jobs.
  phases=$(grep '^== run: ' <<<"$output" | sed 's/ (.*//')
  expected_phases=$'== run: packages\n== run: configure\n== run: build'
  if [ "$phases" != "$expected_phases" ] || ! grep -q "^== run: build ($expected of $cores cores)" <<<"$output" ||
    ! grep -qx 'viewer started: build/release -user.jan' <<<"$output"; then
    echo "FAILED ($label): phases or the viewer's start not as expected: $output" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
8 - 7
2 - 1
1 - 1
8 3 3
1 4 4
8 0 refused
8 x refused
8 2x refused
CASES
[ $failures -eq 0 ] || exit 1
echo "The run command builds with the expected jobs in every case."
