#!/usr/bin/env bash
# `cmake --install` puts the desktop program, its menu entry and its icon where desktops look.
#   install_test.sh BUILD_FOLDER
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
check() { # name, condition...
    local name=$1
    shift
    "$@" || { echo "FAIL: $name" >&2; failures=$((failures + 1)); }
}

cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1
entry=$prefix/share/applications/vorel-converter.desktop
icon=$prefix/share/icons/hicolor/32x32/apps/vorel-converter.png
check "the program is installed" test -x "$prefix/bin/vorel-converter"
check "the menu entry is installed" test -f "$entry"
check "the entry starts the program" grep -qx 'Exec=vorel-converter' "$entry"
check "the entry names the icon" grep -qx 'Icon=vorel-converter' "$entry"
check "the icon is a 32 x 32 PNG" test "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG 32x32"
check "the icon has at most 16 colours" test "$(identify -format '%k' "$icon" 2>/dev/null)" -le 16
check "the entry is valid" desktop-file-validate "$entry"

[ "$failures" -eq 0 ] && echo "install: all passed"
[ "$failures" -eq 0 ]
