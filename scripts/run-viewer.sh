#!/usr/bin/env bash
# Starts the demo server of a build folder on loopback and the viewer against it:
#   scripts/run-viewer.sh BUILD [VIEWER ARGUMENTS]
# The port is VIEWER_DEMO_PORT (1617 when unset). scripts/run.sh builds first, then runs this.
set -euo pipefail

build=${1:?usage: scripts/run-viewer.sh BUILD [VIEWER ARGUMENTS]}
shift
if [ ! -x "$build/bin/velmora-demo-server" ] || [ ! -x "$build/bin/Velmora" ]; then
  echo "The viewer and the demo server are not built in $build yet." >&2
  exit 2
fi
port=${VIEWER_DEMO_PORT:-1617}
case $port in
  '' | *[!0-9]*)
    echo "VIEWER_DEMO_PORT must be a port number, not '$port'." >&2
    exit 2
    ;;
esac

# The viewer reads its connection settings beside the program, from "<first argument>.dst": a
# file of this run's own points it at the server started here. Without a host it is a server
# on this computer, spoken to as the demo server speaks on that port.
viewer=$(realpath "$build/bin/Velmora")
settings=demo-server-$port
settings_file=$(dirname "$viewer")/$settings.dst
printf '{"port":"%s"}\n' "$port" >"$settings_file"

echo "== run: demo server (port $port)"
"$build/bin/velmora-demo-server" --port "$port" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$settings_file"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The viewer connects at once: wait until the server accepts connections (at most 10 s).
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "The demo server did not start on port $port." >&2
    exit 2
  fi
  sleep 0.1
done
echo "== run: viewer ($viewer)"
# Shows "Logowanie"; signed in, it loads the dictionary and opens the main window.
"$viewer" "$settings" "$@"
