#!/usr/bin/env bash
# Runs a GUI test program on the display with a window manager (openbox, when installed), as a
# desktop has one: a box that the tests answer with real keys gets the keyboard focus only then.
# Usage: under_window_manager.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
wm=
if [ -n "${DISPLAY:-}" ] && command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
"$@"
status=$?
if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
exit $status
