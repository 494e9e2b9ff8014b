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
port=${VIEWER_DEMO_PORT:-1617}
"$build/bin/velmora-demo-server" --port "$port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# The viewer connects at once: wait until the server accepts connections (at most 10 s).
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.1
done
# Shows "Logowanie"; signed in, it loads the dictionary and opens the main window.
"$build/bin/Velmora" "$@"
