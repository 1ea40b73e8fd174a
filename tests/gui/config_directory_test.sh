#!/usr/bin/env bash
# An installed corvane, whose directory may not be written, keeps its settings in the user's
# configuration directory: a copy started as nobody from a 0555 directory, with XDG_CONFIG_HOME in
# a temporary directory, shows no error box, ends on SIGTERM as through its Quit entry, and leaves
# both of its files there. Needs a display and root (to become nobody).
# Usage: config_directory_test.sh PATH_OF_CORVANE
set -euo pipefail
corvane=$1
fail() { echo "config_directory_test: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "needs root to start the program as nobody"; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv missing"; exit 77; }

tmp=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
chmod 0755 "$tmp"
mkdir "$tmp/bin" "$tmp/config" "$tmp/home"
cp "$corvane" "$tmp/bin/corvane"
chmod 0555 "$tmp/bin"
chown nobody "$tmp/config" "$tmp/home"
# nobody needs the display's cookie.
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  cp "$XAUTHORITY" "$tmp/xauth"
  chown nobody "$tmp/xauth"
fi

cd "$tmp/home"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="$tmp/xauth" HOME="$tmp/home" \
  XDG_CONFIG_HOME="$tmp/config" "$tmp/bin/corvane" >"$tmp/stdout" 2>"$tmp/stderr" &
pid=$!

files=$tmp/config/corvane
for _ in $(seq 100); do
  [ -f "$files/UserList.INI" ] && break
  kill -0 "$pid" 2>/dev/null || fail "corvane ended at start: $(cat "$tmp/stderr")"
  sleep 0.1
done
[ -f "$files/UserList.INI" ] || fail "no UserList.INI in $files"
sleep 1  # the main window is up and waits for input

# An error box would be modal and keep the program from quitting.
kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "corvane did not quit (a message box open?)"; fi
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$tmp/stderr")"

[ "$(cat "$files/UserList.INI")" = "[USERGADGET]" ] || fail "UserList.INI: $(cat "$files/UserList.INI")"
grep -q '^\[Path\]' "$files/CV4.INI" || fail "CV4.INI without its Path group"
grep -q '^Project = project.pbm' "$files/CV4.INI" || fail "CV4.INI: $(cat "$files/CV4.INI")"
[ "$(ls "$tmp/bin")" = corvane ] || fail "files written beside the program: $(ls "$tmp/bin")"
if grep -E 'Gtk-CRITICAL|Gtk-WARNING' "$tmp/stderr"; then fail "GTK complained"; fi
echo "config_directory_test: ok"
