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
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "VIEWER_DEMO_PORT must be a port number from 1 to 65535, not '$port'." >&2
  exit 2
fi
# A server named by its host on 8183 is reached on 8185 at the start and on 8183 after a
# reconnection: no single demo server answers both.
if [ "$port" -eq 8183 ]; then
  echo "VIEWER_DEMO_PORT cannot be 8183: the viewer reaches a server on that port through 8185." >&2
  exit 2
fi

# The viewer reads its connection settings beside the program, from "<first argument>.dst": a
# file of this run's own points it at the server started here. Attached files travel only in
# the extended framing, which the viewer speaks to a server named by its host, or to one of
# this computer on 1617 alone; so any other port is given with the host, and the server is
# told to speak the same framing on every port.
viewer=$(realpath "$build/bin/Velmora")
settings=demo-server-$port
settings_file=$(dirname "$viewer")/$settings.dst
if [ "$port" = 1617 ]; then
  printf '{"port":"%s"}\n' "$port" >"$settings_file"
else
  printf '{"host":"127.0.0.1","port":"%s"}\n' "$port" >"$settings_file"
fi

echo "== run: demo server (port $port)"
"$build/bin/velmora-demo-server" --port "$port" --framing extended &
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
