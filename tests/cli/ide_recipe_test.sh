#!/usr/bin/env bash
# The tools of docs/purebasic-ide.md run as the PureBasic IDE runs a tool: %FILE and %PATH replaced
# as text (both empty for a source never saved; %PATH ends with "/"), the arguments split at blanks
# outside double quotes, the tool started in the source's directory (the IDE's own directory for a
# source never saved). The IDE ignores the exit status and shows no output, so what counts is what
# the user can open: the log file, or the desktop program's window.
# Usage: ide_recipe_test.sh SOURCE_DIR CORVANE_CLI [CORVANE [display]]
# With "display", a display is required (the GUI test run under Xvfb).
set -euo pipefail
source=$1
cli=$2
gui=${3:-}
if [ "${4:-}" = display ] && [ -z "${DISPLAY:-}" ]; then
  [ "${CI:-}" = true ] && { echo "ide_recipe_test: no display" >&2; exit 1; }
  echo "no display"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "ide_recipe_test: $*" >&2; exit 1; }

# The Arguments fields, as the document gives them.
doc=$source/docs/purebasic-ide.md
cli_args=$(grep -o '`generate --quiet --log "%PATHcorvane.log" "%FILE"`' "$doc" | head -1 | tr -d '`')
gui_args=$(grep -o '`--generate "%FILE"`' "$doc" | head -1 | tr -d '`')
[ -n "$cli_args" ] && [ -n "$gui_args" ] || fail "a tool's Arguments are missing from $doc"

# run_tool PROGRAM ARGUMENTS FILE: the tool for the current source FILE ("" when never saved);
# leaves its exit status in $status and its outputs in $tmp/out, $tmp/err.
run_tool() {
  local program=$1 line=$2 file=$3 path="" dir=$tmp/ide
  if [ -n "$file" ]; then
    path=$(dirname "$file")/
    dir=$path
  fi
  line=${line//%FILE/$file}
  line=${line//%PATH/$path}
  eval "set -- $line"
  status=0
  (cd "$dir" && "${runner[@]}" "$program" "$@") >"$tmp/out" 2>"$tmp/err" || status=$?
}
runner=()

mkdir "$tmp/ide"
project="$tmp/my project"
cp -r "$source/examples/demo" "$project"
log="$project/corvane.log"

# From the form, then from Main.pb: the log file says "Ready.", nothing else is printed.
for current in "$project/demo.pbf" "$project/Main.pb"; do
  rm -f "$log"
  run_tool "$cli" "$cli_args" "$current"
  [ "$status" -eq 0 ] || fail "$(basename "$current"): exit status $status: $(cat "$tmp/err")"
  [ -f "$log" ] || fail "$(basename "$current"): no corvane.log in the project directory"
  grep -qx 'Ready.' "$log" || fail "$(basename "$current"): no Ready. in corvane.log"
  [ ! -s "$tmp/out" ] || fail "$(basename "$current"): printed a log despite --quiet"
done

# A renamed gadget: the run cancels, and corvane.log says why and what to bind.
sed -i 's/#String_Name/#String_FullName/g' "$project/demo.pbf"
run_tool "$cli" "$cli_args" "$project/Main.pb"
grep -qx 'Cancel.' "$log" || fail "no Cancel. in corvane.log: $(cat "$log")"
grep -q '^corvane-cli: vanished (old): .*String_Name' "$log" ||
  fail "corvane.log does not name the vanished gadget: $(cat "$log")"
grep -q '^corvane-cli: added (new): .*String_FullName' "$log" ||
  fail "corvane.log does not name the added gadget: $(cat "$log")"
sed -i 's/#String_FullName/#String_Name/g' "$project/demo.pbf"

# A source never saved: refused before any log file is made, here or in the IDE's directory.
rm -f "$log"
run_tool "$cli" "$cli_args" ""
[ "$status" -eq 2 ] || fail "unsaved source: exit status $status"
grep -q 'the PROJECT argument is empty' "$tmp/err" || fail "unsaved source: $(cat "$tmp/err")"
[ ! -e "$log" ] && [ -z "$(ls -A "$tmp/ide")" ] || fail "unsaved source: a log file was made"

if [ -n "$gui" ]; then
  # Without a display the desktop tool says so; with one, a clean run closes its window at once.
  status=0
  (cd "$project" && env -u DISPLAY -u WAYLAND_DISPLAY "$gui" --generate "$project/Main.pb") \
    >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq 2 ] || fail "corvane without a display: exit status $status"
  grep -q '^corvane: no display' "$tmp/err" || fail "corvane without a display: $(cat "$tmp/err")"
  if [ -n "${DISPLAY:-}" ]; then
    rm -f "$project/EventGadget.pb"
    runner=(timeout 60)
    run_tool "$gui" "$gui_args" "$project/demo.pbf"
    runner=()
    [ "$status" -eq 0 ] || fail "corvane --generate: exit status $status: $(cat "$tmp/err")"
    [ -f "$project/EventGadget.pb" ] || fail "corvane --generate wrote no EventGadget.pb"
  fi
fi
echo "ide_recipe_test: ok"
