#!/usr/bin/env bash
# Runs the user-session tests of the GUI test program as a person meets the program: under a
# window manager (openbox, when installed) and, when started as root, as the user "nobody", so that
# file permissions hold as they do for everyone else. Needs a display (xvfb-run). The screenshots
# are copied into the folder given.
# Usage: user_session_test.sh GUI_TEST SCREENSHOT_DIR
set -euo pipefail
gui_test=$1
screenshots=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "user_session_test: no display (run under xvfb-run)" >&2
  exit 77
fi
work=$(mktemp -d)
wm=
cleanup() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/shots" "$work/tmp" "$work/config" "$screenshots"

run_as=()
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
# A checkout in a folder private to root (as a CI runner may have it) is out of nobody's reach:
# then root runs the tests, still under the window manager, and says so.
if [ "$(id -u)" = 0 ] && ! "${as_nobody[@]}" test -x "$gui_test"; then
  echo "user_session_test: the user nobody cannot reach $gui_test; running as root" >&2
elif [ "$(id -u)" = 0 ]; then
  # The display's cookie, readable by the user the tests run as.
  if [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$work/Xauthority"
    export XAUTHORITY=$work/Xauthority
  fi
  chown -R nobody:nogroup "$work"
  chmod 755 "$work"
  run_as=("${as_nobody[@]}")
fi

if command -v openbox >/dev/null 2>&1; then
  "${run_as[@]}" env HOME="$work" openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  export CORVANE_WINDOW_MANAGER=1
  sleep 1
else
  echo "user_session_test: openbox is not installed; running without a window manager" >&2
fi

status=0
"${run_as[@]}" env HOME="$work" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" \
  CORVANE_SCREENSHOT_DIR="$work/shots" "$gui_test" --gtest_filter='*UserSession*' || status=$?
cp "$work"/shots/*.png "$screenshots"/ 2>/dev/null || true
exit "$status"
