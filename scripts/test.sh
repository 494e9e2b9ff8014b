#!/usr/bin/env bash
# Sets up the machine, checks the packages the configure step used, the includes of both halves
# and the format of changed files, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors), and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each phase is named as it starts, with the seconds since the start, so that a log shows where
# the time went.
started=$SECONDS
phase() { echo "== test: $* (at $((SECONDS - started)) s)"; }

phase "packages (scripts/setup.sh)"
scripts/setup.sh

build=${VIEWER_TEST_BUILD:-build/test}
jobs=${VIEWER_JOBS:-$(nproc)}
export CCACHE_BASEDIR=$PWD
# Without these sloppinesses ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

phase "configure ($build)"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DVIEWER_TESTS=ON -DVIEWER_SANITIZE=ON -DVIEWER_WERROR=ON
phase "checks: packages, includes, format"
scripts/check-packages.sh "$build"
scripts/check-includes.sh "$build"
scripts/check-format.sh
# A full disk fails the build in a compiler's message; the free room beside the phase tells why.
phase "build ($jobs jobs, $(df -Ph . | awk 'NR == 2 { print $4 }') free)"
cmake --build "$build" -j "$jobs"
phase "tests (ctest -j $jobs)"
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
phase "done, ctest's status $status"
exit $status
