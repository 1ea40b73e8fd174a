#!/usr/bin/env bash
# Dry runs and report on a checkout the user may not write: another user's checkout (run as
# nobody) and a read-only file system (a tmpfs remounted read-only in a mount namespace of its
# own). --check exits 0 on a project that is up to date, with nothing on standard error; --diff
# shows a pending change; report runs; nothing is written. Needs root (to become nobody).
# Usage: read_only_checkout_test.sh CORVANE_CLI SOURCE_DIR
set -euo pipefail
cli=$1
source=$2
fail() { echo "read_only_checkout_test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root to run as nobody"; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv missing"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 0755 "$tmp"
mkdir "$tmp/bin" "$tmp/home"
cp "$cli" "$tmp/bin/corvane-cli"
cli=$tmp/bin/corvane-cli
chown nobody "$tmp/home"
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" "$cli" "$@"
}
listing() { find "$1" -printf '%p %s %T@ %m\n' | sort; }

# expect_clean_check WHAT RUNNER...: --check and report on $project as RUNNER runs them.
project=$tmp/p
cp -r "$source/examples/demo" "$project"
"$cli" generate -q "$project" || fail "the first run failed"
before=$(listing "$project")
status=0
as_nobody generate --check "$project" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || fail "--check as another user: exit status $status: $(cat "$tmp/err")"
[ ! -s "$tmp/err" ] && [ ! -s "$tmp/out" ] || fail "--check as another user said: $(cat "$tmp/err")"
status=0
as_nobody report "$project" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -le 1 ] || fail "report as another user: exit status $status: $(cat "$tmp/err")"
[ ! -s "$tmp/err" ] || fail "report as another user said: $(cat "$tmp/err")"

sed -i '0,/^EndProcedure/s//  ButtonGadget(#Button_Extra, 10, 400, 80, 24, "Extra")\nEndProcedure/' \
  "$project/demo.pbf"
before=$(listing "$project")
status=0
as_nobody generate --diff "$project" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -eq 1 ] || fail "--diff as another user: exit status $status: $(cat "$tmp/err")"
grep -q '^+++ b/EventGadget.pb$' "$tmp/out" || fail "--diff as another user printed no diff"
! grep -q 'cannot' "$tmp/err" || fail "--diff as another user: $(cat "$tmp/err")"
[ "$(listing "$project")" = "$before" ] || fail "a dry run as another user changed the project"

# A read-only file system, where mount namespaces may be made.
if unshare -m true 2>/dev/null; then
  "$cli" generate -q "$project" || fail "the second run failed"
  status=0
  unshare -m sh -c '
    set -e
    mount -t tmpfs none "$1"
    cp -r "$2/." "$1"
    mount -o remount,ro "$1"
    "$3" generate --check "$1"' sh "$tmp/home" "$project" "$cli" >"$tmp/out" 2>"$tmp/err" ||
    status=$?
  [ "$status" -eq 0 ] || fail "--check on a read-only file system: exit status $status: $(cat "$tmp/err")"
  [ ! -s "$tmp/err" ] || fail "--check on a read-only file system said: $(cat "$tmp/err")"
else
  echo "no mount namespace here: the read-only file system is not tried"
fi
# A generated file the other user may not read is not a new file: --check names it with the
# reason and ends with failures (it said "would create" and showed a diff from /dev/null).
"$cli" generate -q "$project" || fail "the third run failed"
chmod 600 "$project/CommonFile.pb"
status=0
as_nobody generate --diff "$project" >"$tmp/out" 2>"$tmp/err" || status=$?
chmod 644 "$project/CommonFile.pb"
[ "$status" -eq 3 ] || fail "--diff of an unreadable file: exit status $status: $(cat "$tmp/err")"
expected="corvane-cli: cannot read $project/CommonFile.pb to compare: Permission denied"
[ "$(cat "$tmp/err")" = "$expected" ] || fail "--diff of an unreadable file said: $(cat "$tmp/err")"
! grep -q 'CommonFile.pb' "$tmp/out" || fail "--diff showed a diff of an unreadable file"
echo "read_only_checkout_test: ok"
