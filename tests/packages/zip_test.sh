#!/usr/bin/env bash
# The portable zip as people get it: one folder with both programs, the text that says what each
# one is and the licence; unpacked, the programs run under Wine, in a prefix made afresh in the
# temporary folder, on a virtual display.
#   zip_test.sh ZIP
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
. "$here/fixture.sh"
zip=$(realpath "$1")
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "${WINEPREFIX:-}" ] && wineserver --kill 2>>"$work/wine.log"
    [ -n "$xvfb" ] && kill "$xvfb"
    rm -rf "$work"
}
trap cleanup EXIT

folder=$(basename "$zip" -windows-x64.zip)
unzip -Z1 "$zip" | sort >"$work/entries"
printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/vorel-convert.exe" \
    "$folder/vorel-converter.exe" >"$work/wanted"
check "the zip holds one folder with the programs, the text and the licence" \
    diff "$work/wanted" "$work/entries"
unzip -q "$zip" -d "$work/unpacked"
programs=$work/unpacked/$folder
for name in vorel-converter.exe vorel-convert.exe 2.01; do
    check "the text names $name" grep -q "$name" "$programs/README.txt"
done
check "the licence is the MIT licence of the developers" \
    grep -q 'Copyright (c) 2026 Vorel converter developers' "$programs/LICENSE.txt"

# Wine makes windows only on a display. Xvfb names the display's number on the descriptor once it
# accepts clients.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 30 display <"$work/displayfd"; then
    cat "$work/xvfb.log" >&2
    echo "FAIL: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver --persistent
wineboot --init >>"$work/wine.log" 2>&1

mkdir "$work/files"
write_fixture "$work/files"
cd "$work/files"
check "vorel-convert.exe --version says 2.01" \
    test "$(wine "$programs/vorel-convert.exe" --version | tr -d '\r')" = "vorel-convert 2.01"
check "vorel-convert.exe converts a dump" wine "$programs/vorel-convert.exe" dump.txt
check "the image beside it is the one the dump describes" cmp dump.bin expected.bin

# The desktop program is up when its open dialog is shown; the prefix's end closes it.
wine "$programs/vorel-converter.exe" >>"$work/wine.log" 2>&1 &
check "vorel-converter.exe shows its open dialog" \
    timeout 60 xdotool search --sync --onlyvisible --name '^Open file$' >>"$work/wine.log"

echo "packages (Windows zip): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
