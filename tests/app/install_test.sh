#!/usr/bin/env bash
# `cmake --install` puts the desktop program, its menu entry and its icon where desktops look.
#   install_test.sh BUILD_FOLDER
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The installed tree alone under the prefix; the logs beside it.
prefix=$work/prefix
failures=0
check() { # name, condition...
    local name=$1
    shift
    "$@" || { echo "FAIL: $name" >&2; failures=$((failures + 1)); }
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
entry=$prefix/share/applications/vorel-converter.desktop
icons=$prefix/share/icons/hicolor
check "the program is installed" test -x "$prefix/bin/vorel-converter"
check "the menu entry is installed" test -f "$entry"
# %F: "Open with" and a drop onto the entry hand the program the files, as local paths.
check "the entry starts the program with the files" grep -qx 'Exec=vorel-converter %F' "$entry"
# No MIME type: for text/plain, GIO would make the program the default for every text file in
# some set-ups (desktop_entry_test.sh).
check "the entry claims no file type" test -z "$(grep '^MimeType=' "$entry")"
check "the entry names the icon" grep -qx 'Icon=vorel-converter' "$entry"
check "the entry is valid" desktop-file-validate "$entry"
check "the program has a manual page" \
    grep -qx '.TH VOREL-CONVERTER 1 .*' "$prefix/share/man/man1/vorel-converter.1"
# Dated, and with a fixed date (a build's own would make each build differ): the newest entry's.
# The newest entry is the changelog's first line, which ends in its date.
newest=$(zcat "$prefix/share/doc/vorel-converter/changelog.gz" | sed -n '1s/.*, //p')
check "the manual page is dated with the changelog's newest entry ($newest)" \
    grep -qxF ".TH VOREL-CONVERTER 1 \"$newest\" \"Vorel converter 2.01\" \"User Commands\"" \
    "$prefix/share/man/man1/vorel-converter.1"
for size in 16 24 32 48 64 128 256; do
    check "a ${size} x ${size} icon in the theme" \
        test "$(identify -format '%m %wx%h' "$icons/${size}x${size}/apps/vorel-converter.png" 2>>"$work/identify.log")" = "PNG ${size}x${size}"
done
check "the 32 x 32 icon has at most 16 colours" \
    test "$(identify -format '%k' "$icons/32x32/apps/vorel-converter.png" 2>>"$work/identify.log")" -le 16
check "the scalable icon is in the theme" \
    grep -q '<svg' "$icons/scalable/apps/vorel-converter.svg"
# The metainfo: valid, and tied to the installed desktop entry (validate-tree looks it up).
metainfo=$prefix/share/metainfo/invalid.vorel_converter.converter.metainfo.xml
check "the metainfo is installed" test -f "$metainfo"
check "the metainfo is valid and names the entry" appstreamcli validate-tree --no-net "$prefix"

[ "$failures" -eq 0 ] && echo "install: all passed"
[ "$failures" -eq 0 ]
