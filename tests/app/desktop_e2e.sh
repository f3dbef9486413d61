#!/usr/bin/env bash
# The built desktop program on a virtual X server, driven as a user drives it, with xdotool: a
# conversion that writes the image, a start with a file, a slow dump whose progress window is
# cancelled, a missing input that shows the error box, a cancel. Every wait is for a window to
# appear or the program to end, each with its own time limit. Screenshots of both dialogs, the
# progress window and the box are left in SHOTS for a person to look at.
#   desktop_e2e.sh VOREL_CONVERTER VOREL_CONVERT DUMP SHOTS
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/window.sh"
mkdir -p "$4"
converter=$(realpath "$1")
cli=$(realpath "$2")
dump=$(realpath "$3")
shots=$(realpath "$4")
work=$(mktemp -d)
# What no check reads (X errors of windows that go while they are looked for, a kill of a process
# already ended) goes to a log in this folder, never to a system node.
discarded=$work/discarded.log
window_log=$discarded
xvfb_pid=
app_pid=

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>>"$discarded"
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>>"$discarded"
    rm -rf "$work"
}
trap cleanup EXIT


# Xvfb picks a free display itself and writes its number once it accepts connections.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 30 display_number <"$work/displayfd"; then
    echo "FAIL: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display_number"
# The program chooses its window system from DISPLAY alone, as on a desktop.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# Starts the program in the work folder (where the open dialog starts), killed if it hangs.
start() { # arguments for the program...
    (cd "$work/program" && exec timeout 120 "$converter" "$@") >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
}

# Waits for the program's end and keeps its exit status in $status (not in a subshell: only
# this shell can wait for its child).
finish() {
    wait "$app_pid"
    status=$?
    app_pid=
}

# The whole screen once it has settled: two captures in a row alike, and more than the bare
# background, so the window has been painted. A window with a moving bar never settles: with
# "moving", the first painted capture is kept.
screenshot() { # name [moving]
    local previous=$work/previous.rgb current=$work/current.rgb
    : >"$previous"
    for _ in $(seq 40); do
        import -window root -depth 8 "rgb:$current" 2>>"$discarded"
        if { [ "${2:-}" = moving ] || cmp -s "$previous" "$current"; } &&
            [ "$(convert -size 1024x768 -depth 8 "rgb:$current" -format %k info:)" -gt 2 ]; then
            convert -size 1024x768 -depth 8 "rgb:$current" "$shots/$1.png"
            return 0
        fi
        mv "$current" "$previous"
    done
    echo "FAIL: the screen did not settle for $1" >&2
    return 1
}

# The title the desktop shows: Qt sets both properties, and appends an application display name
# to the UTF-8 one only, so both must read exactly $2.
titled() { # window, title
    [ "$(xprop -id "$1" WM_NAME 2>>"$discarded")" = "WM_NAME(STRING) = \"$2\"" ] &&
        [ "$(xprop -id "$1" _NET_WM_NAME 2>>"$discarded")" = "_NET_WM_NAME(UTF8_STRING) = \"$2\"" ]
}

type_into() { # window, keys..., typed as a user does, through the focus
    local id=$1
    shift
    xdotool windowfocus --sync "$id" && xdotool type --delay 10 "$1" && xdotool key Return
}

# The image vorel-convert makes of the same dump is the one expected, kept out of the dialogs' view.
mkdir "$work/program" "$work/reference"
cp "$dump" "$work/program/board.txt"
"$cli" -o "$work/reference/board.bin" "$work/program/board.txt" || exit 1

# A conversion: pick board.txt, accept the proposed board.bin, nothing else shown.
start
open=$(window "^Open file$")
check "the open dialog comes up" test -n "$open"
check "its title is exactly 'Open file'" titled "$open" "Open file"
check "the main window is never shown" \
    test -z "$(xdotool search --onlyvisible --name '^Vorel-converter$' 2>>"$discarded")"
check "the window belongs to vorel-converter" \
    grep -q '"vorel-converter"' <(xprop -id "$open" WM_CLASS 2>>"$discarded")
screenshot open-dialog
type_into "$open" board.txt
save=$(window "^Save As$")
check "the save dialog comes up" test -n "$save"
check "its title is Qt's own caption, and only that" titled "$save" "Save As"
screenshot save-dialog
xdotool windowfocus --sync "$save" && xdotool key Return
finish
check "a conversion exits 0" test "$status" -eq 0
check "the image is written beside the dump" cmp -s "$work/program/board.bin" "$work/reference/board.bin"
check "a conversion prints nothing" test ! -s "$work/out.log"
# Qt's own warnings (here XDG_RUNTIME_DIR unset, no window manager) stay off the terminal.
check "nor anything on stderr" test ! -s "$work/err.log"
rm "$work/program/board.bin"

# Started with a file, as by "Open with": no open dialog, the save dialog first.
start "$work/program/board.txt"
save=$(window "^Save As$")
check "a file on the command line goes straight to the save dialog" test -n "$save"
check "no open dialog for a file on the command line" \
    test -z "$(xdotool search --onlyvisible --name '^Open file$' 2>>"$discarded")"
xdotool windowfocus --sync "$save" && xdotool key Return
finish
check "the file is converted, exit status 0" test "$status" -eq 0
check "its image is written beside it" cmp -s "$work/program/board.bin" "$work/reference/board.bin"
rm "$work/program/board.bin"

# A dump that arrives slowly, through a FIFO: its first 64 KiB at once (the reader settles the
# text's form from them before the first block), then a line at a time, so that the progress
# window comes up. slow.bin holds an old image that a stopped conversion must leave alone.
start_slow() {
    mkfifo "$work/program/slow.txt"
    printf 'the old image' >"$work/program/slow.bin"
    local line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
    (for _ in $(seq 1100); do printf '%s\r\n' "$line"; done
        for _ in $(seq 3000); do printf '%s\r\n' "$line" || exit; sleep 0.01; done) \
        >"$work/program/slow.txt" 2>>"$discarded" &
    feeder=$!
    start "$work/program/slow.txt"
    save=$(window "^Save As$")
    xdotool windowfocus --sync "$save" && xdotool key Return
    progress=$(window "^Vorel converter$")
}
end_slow() { # what stopped it
    kill "$feeder" 2>>"$discarded"
    wait "$feeder" 2>>"$discarded"
    check "$1: the old image stays" test "$(cat "$work/program/slow.bin")" = "the old image"
    rm "$work/program/slow.txt" "$work/program/slow.bin"
    check "$1: no temporary file is left" test "$(ls -A "$work/program")" = board.txt
}

# Escape in the progress window stops the conversion: a cancel.
start_slow
check "a slow conversion shows the progress window" test -n "$progress"
check "its title is exactly 'Vorel converter'" titled "$progress" "Vorel converter"
screenshot progress-window moving
xdotool windowfocus --sync "$progress" && xdotool key Escape
finish
check "a cancel in the progress window exits 0" test "$status" -eq 0
end_slow "a cancel"

# SIGTERM in mid-run (a logout, a kill from a terminal) ends the program as the signal does,
# after the temporary file is removed; so does any other signal that asks it to stop.
for signal in TERM USR1; do
    start_slow
    check "SIG$signal: the progress window is up before the signal" test -n "$progress"
    # To the program itself: app_pid is timeout's, which ends by SIGUSR1 and leaves its child
    # running on.
    kill -s $signal "$(pgrep -P "$app_pid")"
    finish
    check "SIG$signal ends the program with its status" \
        test "$status" -eq $((128 + $(kill -l $signal)))
    end_slow "SIG$signal"
done

# A missing input: one error box, titled exactly "Vorel converter", then exit status 1.
start
open=$(window "^Open file$")
type_into "$open" missing.txt
box=$(window "^Vorel converter$")
check "the error box comes up" test -n "$box"
check "its title is exactly 'Vorel converter'" titled "$box" "Vorel converter"
screenshot error-box
xdotool windowfocus --sync "$box" && xdotool key Return
finish
check "an error shown exits 1" test "$status" -eq 1
check "a missing input creates nothing" test "$(ls "$work/program")" = board.txt

# An unknown option: one box titled exactly "Vorel converter", the same line on stderr, exit
# status 2, and the file named after it is not converted.
start -x board.txt
box=$(window "^Vorel converter$")
check "an unknown option shows a box" test -n "$box"
check "its title is exactly 'Vorel converter'" titled "$box" "Vorel converter"
screenshot unknown-option-box
xdotool windowfocus --sync "$box" && xdotool key Return
finish
check "an unknown option exits 2" test "$status" -eq 2
check "an unknown option is said on stderr" test "$(cat "$work/err.log")" = "Unknown option: -x."
check "no file is converted after an unknown option" test "$(ls "$work/program")" = board.txt

# A cancel: Escape at the open dialog ends the program at once with exit status 0.
start
open=$(window "^Open file$")
xdotool windowfocus --sync "$open" && xdotool key Escape
finish
check "a cancel exits 0" test "$status" -eq 0

echo "$passes passed, $failures failed; screenshots in $shots"
[ "$failures" -eq 0 ]
