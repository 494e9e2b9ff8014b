#!/usr/bin/env bash
# scripts/run-viewer.sh with VIEWER_DEMO_PORT set: the viewer (offscreen, at its login window)
# must hold a connection to the demo server on that port, with the user's arguments on its
# command line after the run command's own, both sides speaking the extended framing that
# attached files need (as on the default port). Ports the viewer cannot reach as chosen are
# refused before anything starts.
#   run_viewer_test.sh SOURCE_FOLDER BUILD_FOLDER
set -uo pipefail
source_folder=$1
build=$2

work=$(mktemp -d)
launcher=
port=
cleanup() {
  # The run command, its server and its viewer form a process group of their own.
  if [ -n "$launcher" ]; then
    kill -TERM -- "-$launcher" 2>/dev/null
    wait "$launcher" 2>/dev/null
  fi
  [ -n "$port" ] && rm -f "$(dirname "$(realpath "$build/bin/Velmora")")/demo-server-$port.dst"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  echo "--- the run command's output:" >&2
  cat "$work/out" >&2
  exit 1
}

# A port no socket of this machine uses, other than the default one.
ports_in_use() { awk 'NR > 1 { sub(/.*:/, "", $2); print $2 }' /proc/net/tcp /proc/net/tcp6; }
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 30000))
  if ! ports_in_use | grep -qx "$(printf '%04X' "$candidate")"; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free port"
hexport=$(printf '%04X' "$port")

for refused in 0 8183 70000; do
  if VIEWER_DEMO_PORT=$refused "$source_folder/scripts/run-viewer.sh" "$build" >"$work/out" 2>&1; then
    fail "port $refused was not refused"
  fi
  grep -q "VIEWER_DEMO_PORT" "$work/out" || fail "port $refused was refused without a reason"
done

export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen VIEWER_DEMO_PORT=$port
setsid "$source_folder/scripts/run-viewer.sh" "$build" -user.jan >"$work/out" 2>&1 &
launcher=$!

# The run command's child named Velmora.
viewer_pid() {
  local stat pid
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}
    pid=${pid%/stat}
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Velmora ] || continue
    [ "$(awk '{ print $4 }' "$stat" 2>/dev/null)" = "$launcher" ] && echo "$pid"
  done
}
# Whether the process holds an established connection (state 01) to the port.
connected() {
  local inodes
  inodes=$(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')
  [ -n "$inodes" ] || return 1
  awk -v port=":$hexport" -v inodes="$inodes" '
    BEGIN { n = split(inodes, list, "\n"); for (i = 1; i <= n; i++) own[list[i]] = 1 }
    NR > 1 && $4 == "01" && substr($3, length($3) - 4) == port && ($10 in own) { found = 1 }
    END { exit !found }' /proc/net/tcp /proc/net/tcp6
}

viewer=
for _ in $(seq 1 1200); do
  kill -0 "$launcher" 2>/dev/null || fail "the run command ended"
  [ -n "$viewer" ] || viewer=$(viewer_pid)
  [ -n "$viewer" ] && connected "$viewer" && break
  sleep 0.1
done
[ -n "$viewer" ] || fail "the viewer did not start"
connected "$viewer" || fail "the viewer holds no connection to the demo server on port $port"
arguments=$(tr '\0' ' ' <"/proc/$viewer/cmdline")
case $arguments in
  *" -user.jan ") ;;
  *) fail "the user's argument did not reach the viewer: $arguments" ;;
esac
# Files travel only in the extended framing: the server speaks it, and the settings the viewer
# reads name the host, with which the viewer speaks it on any port.
grep -q "listening on 127.0.0.1:$port (extended framing)" "$work/out" ||
  fail "the demo server does not speak the extended framing on port $port"
settings_file="$(dirname "$(realpath "$build/bin/Velmora")")/demo-server-$port.dst"
grep -q '"host":"127.0.0.1"' "$settings_file" ||
  fail "the viewer's settings leave it the plain framing on port $port: $(cat "$settings_file")"
echo "The viewer reached the demo server on port $port: $arguments"
