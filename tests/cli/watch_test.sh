#!/usr/bin/env bash
# corvane-cli watch on a copy of the demo project: the first run, then one run per save (a save by
# rename, by truncating and writing, a burst of saves), none for the run's own writes, exactly one
# more for a save during a run, a stop on vanished names that waits for the next save, and SIGTERM
# during a run, which ends the watch after that run with exit status 0. A run is held "during" by
# holding the project's lock from here, which the run waits for.
# Usage: watch_test.sh CORVANE_CLI SOURCE_DIR
set -euo pipefail
cli=$1
source=$2
fail() {
  echo "watch_test: $*" >&2
  echo "--- standard output:" >&2; cat "$tmp/out" >&2 || true
  echo "--- standard error:" >&2; cat "$tmp/err" >&2 || true
  exit 1
}
command -v flock >/dev/null || { echo "flock missing"; exit 77; }
tmp=$(mktemp -d)
watcher=
cleanup() {
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
project=$tmp/p
form=$project/demo.pbf
cp -r "$source/examples/demo" "$project"
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home
mkdir -p "$XDG_CONFIG_HOME" "$HOME"

lines() { wc -l <"$tmp/out"; }
# wait_lines N: waits up to 10 s for the Nth line of the watch.
wait_lines() {
  for _ in $(seq 100); do [ "$(lines)" -ge "$1" ] && return 0; sleep 0.1; done
  fail "expected $1 lines"
}
# settled N WHAT: after a second with no more runs, there are exactly N lines.
settled() {
  sleep 1.2
  [ "$(lines)" -eq "$1" ] || fail "$2: expected $1 lines, got $(lines)"
}
# save_by_rename [SED]: writes the form anew beside it and renames it over the old one.
save_by_rename() {
  sed "${1:-s/Corvane demo/Corvane demo/}" "$form" >"$form.new"
  echo "; saved $RANDOM" >>"$form.new"
  mv "$form.new" "$form"
}
wait_for_lock_wait() {
  for _ in $(seq 100); do grep -q "waiting for another run" "$tmp/err" && return 0; sleep 0.1; done
  fail "the run did not wait for the lock"
}

"$cli" watch "$project" >"$tmp/out" 2>"$tmp/err" &
watcher=$!
wait_lines 1
grep -q "Ready. (exit status 0)$" "$tmp/out" || fail "the first run did not end clean"
settled 1 "the run's own writes started a run"

save_by_rename
wait_lines 2
settled 2 "a save by rename"

# Truncated, then written a little later: one run, of the whole form.
cp "$form" "$tmp/form"
: >"$form"
sleep 0.05
cat "$tmp/form" >"$form"
wait_lines 3
settled 3 "a save by truncation"
grep -q "^[0-9:]* Ready. (exit status 0)$" <(sed -n 3p "$tmp/out") || fail "the truncated form was read"

for _ in 1 2 3 4 5; do save_by_rename; sleep 0.05; done
wait_lines 4
settled 4 "a burst of saves"

# A save during a run: exactly one more run after it.
exec 9<"$project"
flock 9
save_by_rename
wait_for_lock_wait
save_by_rename
sleep 0.5
flock -u 9
wait_lines 6
settled 6 "a save during a run"

# Vanished names: the run stops and names them, the next save runs again.
save_by_rename 's/Button_Add/Button_Plus/g'
wait_lines 7
sed -n 7p "$tmp/out" | grep -q "Cancel. (exit status 1)$" || fail "the rename did not stop the run"
grep -q "vanished (old):.*Button_Add" "$tmp/err" || fail "the vanished names were not printed"
save_by_rename 's/Button_Plus/Button_Add/g'
wait_lines 8
sed -n 8p "$tmp/out" | grep -q "Ready. (exit status 0)$" || fail "the run after the stop"

# SIGTERM during a run ends the watch after the run, with exit status 0.
: >"$tmp/err"
flock 9
save_by_rename
wait_for_lock_wait
kill -TERM "$watcher"
sleep 0.3
kill -0 "$watcher" 2>/dev/null || fail "SIGTERM ended the run in its middle"
flock -u 9
status=0
wait "$watcher" || status=$?
watcher=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
[ "$(lines)" -eq 9 ] || fail "the run under SIGTERM did not finish"
sed -n 9p "$tmp/out" | grep -q "Ready. (exit status 0)$" || fail "the run under SIGTERM"
echo "watch_test: ok"
