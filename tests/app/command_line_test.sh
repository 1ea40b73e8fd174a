#!/usr/bin/env bash
# The desktop program's command line where it needs no window: --help and --version print and
# exit 0 without a display (the version as corvane-cli's, but for the name); without a display
# corvane exits 2 with a reason.
# Usage: command_line_test.sh CORVANE CORVANE_CLI
set -euo pipefail
corvane=$1
cli=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "command_line_test: $*" >&2; exit 1; }
headless=(env -u DISPLAY -u WAYLAND_DISPLAY)

for option in --help -h "--version" -V "--generate x.pbm --version"; do
  # shellcheck disable=SC2086
  "${headless[@]}" "$corvane" $option >"$tmp/out" 2>"$tmp/err" || fail "$option: exit status $?"
  [ -s "$tmp/out" ] || fail "$option printed nothing"
  [ ! -s "$tmp/err" ] || fail "$option: $(cat "$tmp/err")"
done
"${headless[@]}" "$corvane" --help | grep -q '^Usage: corvane ' || fail "--help without its usage"
diff <("${headless[@]}" "$corvane" --version | sed 1s/^corvane/NAME/) \
  <("$cli" --version | sed 1s/^corvane-cli/NAME/) || fail "--version differs from corvane-cli's"

for args in "" "project.pbm" "--generate project.pbm"; do
  status=0
  # shellcheck disable=SC2086
  "${headless[@]}" "$corvane" $args >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq 2 ] || fail "'$args' without a display: exit status $status"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q '^corvane: no display' "$tmp/err" ||
    fail "'$args' without a display: $(cat "$tmp/err")"
done
echo "command_line_test: ok"
