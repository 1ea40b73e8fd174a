#!/usr/bin/env bash
# The desktop program started many times in a row on an X server of its own that resets whenever
# its last client leaves (as xvfb-run's does), while another client polls the display for the
# window: each start shows its window, each instance ends on SIGTERM with status 0, the next one
# starts at once. Then a display that cannot be opened: the reason names the display and the
# system's reason.
# Usage: restart_test.sh PATH_OF_CORVANE [STARTS]
set -uo pipefail
corvane=$1
starts=${2:-40}
fail() { echo "restart_test: $*" >&2; exit 1; }
for tool in Xvfb xwininfo xprop; do
  command -v "$tool" >/dev/null && continue
  [ "${CI:-}" = true ] && fail "$tool missing (scripts/setup test)"
  echo "$tool missing (scripts/setup test)"
  exit 77
done

tmp=$(mktemp -d)
server= poller= pid=
cleanup() {
  for p in $pid $poller $server; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/config" "$tmp/home"
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home
unset WAYLAND_DISPLAY XAUTHORITY

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
server=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=:$(cat "$tmp/display")

# Another client (a window manager, a test) looking at the display's windows all the time.
(while :; do xwininfo -root -tree >/dev/null 2>&1; done) &
poller=$!

# True when the main window of process $1 is on the display.
shown() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Corvane Sartel/ {print $1}'); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" && return 0
  done
  return 1
}

for i in $(seq "$starts"); do
  "$corvane" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  up=0
  for _ in $(seq 200); do
    if shown "$pid"; then up=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ $up = 0 ]; then
    status=0
    if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
    wait "$pid" || status=$?
    fail "start $i of $starts: no window (exit status $status): $(cat "$tmp/err")"
  fi
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "start $i of $starts: exit status $status on SIGTERM: $(cat "$tmp/err")"
done

# A display nobody serves: the start fails at once with the display and the system's reason.
kill "$poller" "$server"
wait "$poller" "$server" 2>/dev/null
poller= server=
status=0
"$corvane" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -eq 2 ] || fail "without its X server: exit status $status"
grep -qx "corvane: cannot open the display $DISPLAY: .*(tried [0-9]* times)" "$tmp/err" ||
  fail "without its X server: $(cat "$tmp/err")"
grep -q "DISPLAY set properly" "$tmp/err" && fail "wx's guess on standard error: $(cat "$tmp/err")"
echo "restart_test: $starts starts ok; $(cat "$tmp/err")"
