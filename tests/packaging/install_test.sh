#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the installed files, starts the installed
# corvane-cli on a copy of the demo project, and validates the desktop entry and the metainfo.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
prefix=$tmp/usr

for f in bin/corvane-cli share/man/man1/corvane-cli.1.gz share/doc/corvane-cli/copyright \
         share/doc/corvane-cli/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
zcat "$prefix/share/man/man1/corvane-cli.1.gz" | grep -q '^\.TH CORVANE-CLI' ||
  fail "corvane-cli.1.gz is no man page"
# help2man reads the package and version from the GNU-style --version, and its copyright.
zcat "$prefix/share/man/man1/corvane-cli.1.gz" | grep -q '^\.TH CORVANE-CLI .*"Corvane [0-9]' ||
  fail "corvane-cli.1.gz without its version"
zcat "$prefix/share/man/man1/corvane-cli.1.gz" | grep -q '^Copyright \\(co 2026' ||
  fail "corvane-cli.1.gz without its copyright"
grep -q 'LicenseRef-Corvane' "$prefix/share/doc/corvane-cli/copyright" || fail "copyright without licence"
# The copyright file carries the licence text line by line.
first_line=$(head -n 1 "$source/LICENSE")
grep -qF " $first_line" "$prefix/share/doc/corvane-cli/copyright" || fail "copyright lacks LICENSE"

# The installed corvane-cli generates the demo.
cp -r "$source/examples/demo" "$tmp/demo"
log=$("$prefix/bin/corvane-cli" generate "$tmp/demo/demo.pbm") || fail "corvane-cli exited with $?"
grep -qx 'Ready.' <<<"$log" || fail "no Ready. in the log: $log"
[ -f "$tmp/demo/CommonFile.pb" ] || fail "CommonFile.pb not written"

if [ -f "$prefix/bin/corvane" ]; then
  for f in share/applications/corvane.desktop share/metainfo/org.corvane.corvane.metainfo.xml \
           share/man/man1/corvane.1.gz share/doc/corvane/copyright share/doc/corvane/changelog.gz; do
    [ -f "$prefix/$f" ] || fail "missing $f"
  done
  for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/corvane.png
    [ -f "$icon" ] || fail "missing $icon"
    # The PNG header holds the width and height as 4-byte big-endian numbers at offset 16.
    [ "$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
      fail "$icon is not $size x $size"
  done
  command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate missing"; exit 77; }
  command -v appstreamcli >/dev/null || { echo "appstreamcli missing"; exit 77; }
  desktop-file-validate "$prefix/share/applications/corvane.desktop" || fail "desktop entry invalid"
  appstreamcli validate --no-net "$prefix/share/metainfo/org.corvane.corvane.metainfo.xml" ||
    fail "metainfo invalid"
fi
echo "install_test: ok"
