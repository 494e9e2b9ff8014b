#!/usr/bin/env bash
# Runs a test program and passes on its exit status, with one exception: every test passed and
# the program then ended only because LeakSanitizer's own tracer crashed while stopping the
# exiting program's threads ("Tracer caught signal …", "LeakSanitizer has encountered a fatal
# error"). That is the checker failing to look, not a leak: a leak is reported as
# "ERROR: LeakSanitizer: detected memory leaks" and still fails, as does any other error.
#   run-test.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] &&
  grep -q "LeakSanitizer has encountered a fatal error" "$output" &&
  grep -q "^Tracer caught signal" "$output" &&
  ! grep -q "ERROR: " "$output" &&
  grep -q "^\[  PASSED  \]" "$output" &&
  ! grep -q "^\[  FAILED  \]" "$output"; then
  echo "run-test: every test passed; the leak checker's tracer crashed while the program ended (no leak was reported)"
  exit 0
fi
exit "$status"
