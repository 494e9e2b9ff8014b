#!/usr/bin/env bash
# Sets up the machine, builds the viewer and the demo server (Release), starts the demo server
# on loopback and the viewer against it.
set -euo pipefail
cd "$(dirname "$0")/.."

VIEWER_SETUP_GUI_TOOLS=${VIEWER_SETUP_GUI_TOOLS:-0} scripts/setup.sh

build=${VIEWER_RUN_BUILD:-build/release}
export CCACHE_BASEDIR=$PWD
# Without these sloppinesses ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

if [ ! -x "$build/bin/velmora-demo-server" ]; then
  echo "The demo server is not built yet; the viewer cannot be run against it." >&2
  exit 2
fi
"$build/bin/velmora-demo-server" --port "${VIEWER_DEMO_PORT:-1617}" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
"$build/bin/Velmora" "$@"
