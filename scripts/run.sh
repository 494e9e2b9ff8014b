#!/usr/bin/env bash
# Sets up the machine, builds the viewer and the demo server (Release), starts the demo server
# on loopback (port VIEWER_DEMO_PORT, 1617 when unset) and the viewer against it; the arguments
# go to the viewer. It builds with VIEWER_JOBS jobs, by default one fewer than the cores (at
# least one), so that the machine stays usable while it builds.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc)
jobs=${VIEWER_JOBS:-$((cores > 1 ? cores - 1 : 1))}
case $jobs in
  '' | *[!0-9]* | 0)
    echo "VIEWER_JOBS must be a number of jobs (1 or more), not '$jobs'." >&2
    exit 2
    ;;
esac

echo "== run: packages (scripts/setup.sh)"
scripts/setup.sh

build=${VIEWER_RUN_BUILD:-build/release}
export CCACHE_BASEDIR=$PWD
# Without these sloppinesses ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
echo "== run: configure ($build, Release)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Ninja numbers its steps: [done/all].
echo "== run: build ($jobs of $cores cores)"
cmake --build "$build" -j "$jobs"

# The demo server on VIEWER_DEMO_PORT (1617 when unset) and the viewer against it.
exec scripts/run-viewer.sh "$build" "$@"
