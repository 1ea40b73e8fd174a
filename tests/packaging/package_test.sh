#!/usr/bin/env bash
# Makes the Debian packages with CPack and checks them: corvane-cli depends on nothing of wx or
# GTK, the programs are stripped, each package carries its files, and lintian finds no error and
# no warning in either.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing"; exit 77; }

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
cli=$(ls "$tmp"/corvane-cli_*.deb) || fail "no corvane-cli package"

depends=$(dpkg-deb -f "$cli" Depends)
echo "corvane-cli depends on: $depends"
if grep -Eiq 'wx|gtk' <<<"$depends"; then fail "corvane-cli depends on a GUI library"; fi

check_package() {
  local deb=$1; shift
  local dir=$tmp/x-$(basename "$deb")
  dpkg-deb -x "$deb" "$dir"
  for f in "$@"; do [ -e "$dir/$f" ] || fail "$(basename "$deb") lacks $f"; done
  # Stripped: no symbol table and no debug sections left in the programs.
  for program in "$dir"/usr/bin/*; do
    if readelf -S "$program" | grep -Eq '\.symtab|\.debug_info'; then
      fail "$(basename "$program") is not stripped"
    fi
  done
}
check_package "$cli" usr/bin/corvane-cli usr/share/doc/corvane-cli/copyright \
  usr/share/doc/corvane-cli/changelog.gz usr/share/man/man1/corvane-cli.1.gz

gui=$(ls "$tmp"/corvane_*.deb 2>/dev/null || true)
if [ -n "$gui" ]; then
  check_package "$gui" usr/bin/corvane usr/share/applications/corvane.desktop \
    usr/share/metainfo/org.corvane.corvane.metainfo.xml usr/share/man/man1/corvane.1.gz \
    usr/share/doc/corvane/copyright usr/share/doc/corvane/changelog.gz \
    usr/share/icons/hicolor/256x256/apps/corvane.png
  [ ! -e "$tmp/x-$(basename "$gui")/usr/bin/corvane-cli" ] || fail "corvane-cli in both packages"
  echo "corvane depends on: $(dpkg-deb -f "$gui" Depends)"
  [ "$(dpkg-deb -f "$gui" Description | head -1)" != "$(dpkg-deb -f "$cli" Description | head -1)" ] ||
    fail "both packages have the same synopsis"
fi

# What a distribution checks first. Root runs lintian only with --allow-root.
if command -v lintian >/dev/null; then
  lintian_args=(--fail-on error,warning --tag-display-limit 0)
  [ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
  # shellcheck disable=SC2086
  lintian "${lintian_args[@]}" "$cli" $gui || fail "lintian found errors or warnings (above)"
elif [ "${CI:-}" = true ]; then
  fail "lintian missing"
else
  echo "lintian missing: the packages are not checked with it"
fi
echo "package_test: ok"
