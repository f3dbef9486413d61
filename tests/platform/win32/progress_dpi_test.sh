#!/usr/bin/env bash
# The Win32 progress window at 96 and at 192 DPI, set as a user sets it, in the Wine prefix's
# LogPixels (read by each program as it starts): the form tests' layout test at each DPI, which
# writes the sizes of the window and its controls, then the sizes compared (twice as large at
# 192); and the desktop program itself, with a slow dump of a long name, photographed at each DPI
# for a person to look at: SHOTS/progress-96dpi.png and SHOTS/progress-192dpi.png.
#   progress_dpi_test.sh FORM_TESTS_EXE CONVERTER_EXE SHOTS   (WINEPREFIX and DISPLAY set)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../../support/window.sh"
tests=$(realpath "$1")
exe=$(realpath "$2")
shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
# What no check reads (Wine's registry tool, X errors of windows that go while they are looked
# for, a kill of a process already ended) goes to a log in this folder, never to a system node.
discarded=$work/discarded.log
window_log=$discarded
program_pid=
feeder=
key='HKCU\Control Panel\Desktop'
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>>"$discarded"
    [ -n "$feeder" ] && kill "$feeder" 2>>"$discarded"
    # The prefix goes back to its own DPI for the tests after this one.
    wine reg delete "$key" /v LogPixels /f >>"$discarded" 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display to test on" >&2; exit 1; }

set_dpi() {
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >>"$discarded" 2>&1
}

# The window once it is drawn: its part of the screen, after a capture that is not the blank
# screen (the bar moves, so the screen never settles).
photograph() { # window, file
    local geometry
    geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}')
    for _ in $(seq 50); do
        xwd -root -silent >"$work/screen.xwd"
        ! cmp -s "$work/screen.xwd" "$work/blank.xwd" && break
    done
    convert "xwd:$work/screen.xwd" -crop "$geometry" +repage "png:$2"
}

xwd -root -silent >"$work/blank.xwd"
folder=$(wine winepath -w "$work" 2>>"$discarded" | tr -d '\r')
name="a-dump-with-a-name-as-long-as-a-folder-of-folders-$(printf 'x%.0s' $(seq 150))-end"
line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'

for dpi in 96 192; do
    set_dpi "$dpi"
    # The layout, measured inside the program with the window's own font.
    check "$dpi DPI: the layout test passes" \
        env VOREL_EXPECTED_DPI="$dpi" VOREL_LAYOUT_REPORT="$folder\\layout-$dpi" \
        timeout 120 wine "$tests" --gtest_filter='Win32ProgressWindow.IsLaidOut*' \
        >"$work/tests-$dpi.log" 2>&1 || cat "$work/tests-$dpi.log" >&2

    # The program itself, with a dump that arrives slowly: its first 64 KiB at once, then a line
    # at a time, so that its progress window comes up and stays.
    mkfifo "$work/$name.txt"
    (for _ in $(seq 1100); do printf '%s\r\n' "$line"; done
        for _ in $(seq 3000); do printf '%s\r\n' "$line" || exit; sleep 0.01; done) \
        >"$work/$name.txt" 2>>"$discarded" &
    feeder=$!
    (cd "$work" && exec timeout 120 wine "$exe" "$folder\\$name.txt" 2>>"$work/wine.log") &
    program_pid=$!
    save=$(window '^Save') || { echo "FAIL: $dpi DPI: no save dialog" >&2; exit 1; }
    timeout 20 xdotool windowfocus --sync "$save" && xdotool key Return
    progress=$(window '^Vorel converter$') || { echo "FAIL: $dpi DPI: no progress window" >&2; exit 1; }
    photograph "$progress" "$shots/progress-${dpi}dpi.png"
    xwininfo -id "$progress" | awk '/Width:/{print $2}' >"$work/width-$dpi"
    timeout 20 xdotool windowfocus --sync "$progress" && xdotool key Escape
    wait "$program_pid"
    check "$dpi DPI: a cancel ends the program with status 0" test $? -eq 0
    program_pid=
    kill "$feeder" 2>>"$discarded"
    wait "$feeder" 2>>"$discarded"
    feeder=
    rm -f "$work/$name.txt" "$work/$name.bin"
done

# Each size at 192 DPI twice its size at 96, give or take the rounding of font heights.
twice() { # file at 96, file at 192
    paste <(tr ' ' '\n' <"$1") <(tr ' ' '\n' <"$2") |
        awk '{ if ($2 < 1.8 * $1 || $2 > 2.2 * $1) bad = 1 } END { exit bad }'
}
check "the window, its controls and its font twice as large at 192 DPI" \
    twice "$work/layout-96" "$work/layout-192"
check "the program's window twice as wide at 192 DPI" twice "$work/width-96" "$work/width-192"
echo "96 DPI: $(cat "$work/layout-96" 2>>"$discarded"); 192 DPI: $(cat "$work/layout-192" 2>>"$discarded")"

echo "$passes passed, $failures failed; screenshots in $shots"
[ "$failures" -eq 0 ]
