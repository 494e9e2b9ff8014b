#!/usr/bin/env bash
# Sets up the machine, builds the viewer and the demo server (Release), starts the demo server
# on loopback (port VIEWER_DEMO_PORT, 1617 when unset) and the viewer against it; the arguments
# go to the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."

VIEWER_SETUP_GUI_TOOLS=${VIEWER_SETUP_GUI_TOOLS:-0} scripts/setup.sh

build=${VIEWER_RUN_BUILD:-build/release}
export CCACHE_BASEDIR=$PWD
# Without these sloppinesses ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

# The demo server on VIEWER_DEMO_PORT (1617 when unset) and the viewer against it.
exec scripts/run-viewer.sh "$build" "$@"
