#!/usr/bin/env bash
# vorel-converter.exe end to end under Wine on a virtual X display, driven as a person would:
# a name typed into the open dialog, the save dialog's proposed name accepted, the image checked;
# then a missing input, which must end in the error box; then a cancel; then the program started
# with a file, and a slow dump whose progress window is cancelled; then names outside the ANSI
# code page, set in the dialogs' name box by ANSWER (vorel_answer_dialog). Screenshots of the two
# dialogs, the boxes and the progress window go to SHOTS.
#   converter_gui_test.sh EXE SHOTS ANSWER     (WINEPREFIX and DISPLAY set by the caller)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../support/window.sh"
exe=$1
shots=$2
answer=$3
mkdir -p "$shots"
work=$shots/run
rm -rf "$work"
mkdir "$work"
scratch=$(mktemp -d)
# What no check reads (X errors of windows that go while they are looked for, a kill of a process
# already ended) goes to a log in the scratch folder, never to a system node; Wine's complaints,
# shown when a run fails, have a log of their own.
discarded=$scratch/discarded.log
window_log=$discarded
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>>"$discarded"
    rm -rf "$work" "$scratch"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "-- $*" >&2; }

[ -n "${DISPLAY:-}" ] || fail "no display to test on"
# The screen before the program starts.
blank="$scratch/blank.xwd"
xwd -root -silent >"$blank"

# A screenshot once something is drawn and the screen has stopped changing: a window is mapped
# before it is painted. A window that never settles (a moving bar, figures that change): with
# "moving", the first capture with something drawn. (There is no window manager, so no title
# bars: the captions are checked by name when each window is looked for.)
screenshot() {
    local previous="$scratch/previous.xwd" current="$scratch/current.xwd"
    cp "$blank" "$previous"
    for _ in $(seq 100); do
        xwd -root -silent >"$current"
        ! cmp -s "$current" "$blank" && { [ "${2:-}" = moving ] || cmp -s "$previous" "$current"; } &&
            break
        mv "$current" "$previous"
    done
    [ -f "$current" ] || current=$previous
    convert "xwd:$current" "png:$shots/$1"
}

# Gives the window the keyboard and types; no window manager here to do it.
typeInto() { # window, keys...
    local id=$1
    shift
    timeout 20 xdotool windowfocus --sync "$id" && xdotool "$@"
}

start() { # arguments for the program...    (started in $work, or in $work/$from where set)
    # Wine's own complaints (it cannot read the volume label of Z:, for one) go to a log.
    # A program left waiting on a dialog that was missed is ended, and its status is then 124.
    (cd "$work/${from:-}" && exec timeout 120 wine "$exe" "$@" 2>>"$scratch/wine.log") &
    program_pid=$!
}

finish() { # expected exit status
    wait "$program_pid"
    local status=$?
    program_pid=
    [ "$status" -eq "$1" ] ||
        fail "exit status $status, expected $1; Wine said: $(cat "$scratch/wine.log")"
}

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n%s\r\n' "$line" "$line" >"$work/board.txt"
expected=$(printf '000102030405060708090a0b0c0d0e0f%0512d000102030405060708090a0b0c0d0e0f' 0)

# The dialog starts in the folder it was last used in, so the name is typed with its folder.
folder=$(wine winepath -w "$work" 2>>"$scratch/wine.log" | tr -d '\r') || fail "no Windows path for $work"

# A conversion: the name + Enter opens board.txt (the default extension added), Enter in the
# save dialog accepts board.bin in the dump's folder.
step "conversion"
start
open=$(window '^Open file$') || fail "no open dialog"
screenshot open-dialog.png
typeInto "$open" type --delay 20 "$folder\\board" && xdotool key Return
step "open dialog answered"
save=$(window '^Save') || fail "no save dialog"
screenshot save-dialog.png
typeInto "$save" key Return
step "save dialog answered"
finish 0
[ -f "$work/board.bin" ] || fail "no image board.bin"
[ "$(xxd -p "$work/board.bin" | tr -d '\n')" = "$expected" ] || fail "wrong bytes in board.bin"

# A missing input: the error box, captioned with the application title, and exit status 1.
step "missing input"
start
open=$(window '^Open file$') || fail "no open dialog on the second start"
typeInto "$open" type --delay 20 "$folder\\absent" && xdotool key Return
box=$(window '^Vorel converter$') || fail "no error box"
screenshot error-box.png
typeInto "$box" key Return
step "error box closed"
finish 1

# A cancel in the open dialog ends the program at once, with no box and exit status 0.
step "cancel"
start
open=$(window '^Open file$') || fail "no open dialog on the third start"
typeInto "$open" key Escape
finish 0
[ "$(ls "$work" | tr '\n' ' ')" = "board.bin board.txt " ] || fail "files left: $(ls "$work")"

# Started with a file, as by a drop onto the program or "Open with": no open dialog, the save
# dialog first with the proposed name, then the image.
step "a file on the command line"
rm "$work/board.bin"
start "$folder\\board.txt"
save=$(window '^Save') || fail "no save dialog for the file on the command line"
[ -z "$(xdotool search --onlyvisible --name '^Open file$' 2>>"$discarded")" ] ||
    fail "an open dialog for a file on the command line"
typeInto "$save" key Return
finish 0
[ "$(xxd -p "$work/board.bin" | tr -d '\n')" = "$expected" ] || fail "wrong bytes in board.bin"

# A dump that arrives slowly, through a FIFO: its first 64 KiB at once (the reader settles the
# text's form from them before the first block), then a line at a time: the progress window comes up,
# Escape stops the conversion, the old image stays and no temporary file is left.
step "progress window"
mkfifo "$work/slow.txt"
printf 'the old image' >"$work/slow.bin"
(for _ in $(seq 1100); do printf '%s\r\n' "$line"; done
    for _ in $(seq 3000); do printf '%s\r\n' "$line" || exit; sleep 0.01; done) >"$work/slow.txt" &
feeder=$!
start "$folder\\slow.txt"
save=$(window '^Save') || fail "no save dialog for the slow dump"
typeInto "$save" key Return
progress=$(window '^Vorel converter$') || fail "no progress window"
screenshot progress-window.png moving
typeInto "$progress" key Escape
step "progress window cancelled"
finish 0
kill "$feeder" 2>>"$discarded"
wait "$feeder" 2>>"$discarded"
[ "$(cat "$work/slow.bin")" = "the old image" ] || fail "the old image was changed by a cancel"
rm "$work/slow.txt" "$work/slow.bin"
[ "$(ls "$work" | tr '\n' ' ')" = "board.bin board.txt " ] || fail "files left: $(ls "$work")"

# Guards against a save dialog given a bare name, which opened in the folder a dialog was last
# used in: after a save into p, a.txt started in c proposed a.bin in p, and Enter replaced the image
# there. The save dialog opens in the dump's own folder, whatever the dialog remembers.
step "a relative name after a save elsewhere"
ask() { wine "$answer" "$@" 2>>"$scratch/wine.log" | tr -d '\r'; }
mkdir "$work/p" "$work/c"
cp "$work/board.txt" "$work/p/a.txt"
cp "$work/board.txt" "$work/c/a.txt"
start "$folder\\p\\a.txt"
save=$(window '^Save') || fail "no save dialog for p\\a.txt"
typeInto "$save" key Return
finish 0
printf 'another image' >"$work/p/a.bin"
from=c start a.txt
proposed=$(ask 'Save As' show) || fail "no save dialog for a.txt in c"
[ "$proposed" = a.bin ] || fail "the save dialog for a.txt proposes '$proposed'"
ask 'Save As' ok
finish 0
[ "$(xxd -p "$work/c/a.bin" | tr -d '\n')" = "$expected" ] || fail "no image beside c\\a.txt"
[ "$(cat "$work/p/a.bin")" = "another image" ] || fail "the image in p was replaced"
rm -r "$work/p" "$work/c"

# Guards against relative names read from the folder of the last save: the save dialog made its
# folder the current one, so "a\b\r.txt d.txt" converted a\b\d.txt, a file never named, into
# a\b\d.bin and left d.txt, and "...\u\Папка\плохой.txt u\Папка\дамп.txt" found no second dump.
# Every name is resolved against the folder the program started in; Enter in each save dialog.
step "relative names after the first"
unixPath() { # a name given to the program, relative to $work or under $folder
    local name=${1#"$folder\\"}
    echo "$work/${name//\\//}"
}
# Waits until the save dialog up proposes $1 (the one before may still be going), then Enter.
acceptProposal() {
    local proposed
    for _ in $(seq 100); do
        proposed=$(ask 'Save As' show) || fail "no save dialog proposing $1"
        [ "$proposed" = "$1" ] && break
    done
    [ "$proposed" = "$1" ] || fail "the save dialog proposes '$proposed', not '$1'"
    typeInto "$(window '^Save')" key Return
}
rows=(
    'a\b\r.txt|d.txt'
    "$folder\\u\\Папка\\плохой.txt|u\\Папка\\дамп.txt"
)
for row in "${rows[@]}"; do
    IFS='|' read -r first second <<<"$row"
    for name in "$first" "$second"; do
        mkdir -p "$(dirname "$(unixPath "$name")")"
        cp "$work/board.txt" "$(unixPath "$name")"
    done
    # What the fault read instead: the second name in the first one's folder, another dump.
    decoy=$(dirname "$(unixPath "$first")")/${second//\\//}
    mkdir -p "$(dirname "$decoy")"
    printf 'STE\r\n' >"$decoy"
    start "$first" "$second"
    for name in "$first" "$second"; do
        base=${name##*\\}
        acceptProposal "${base%.txt}.bin"
    done
    finish 0
    for name in "$first" "$second"; do
        image=$(unixPath "${name%.txt}.bin")
        [ "$(xxd -p "$image" 2>>"$discarded" | tr -d '\n')" = "$expected" ] ||
            fail "$row: wrong or no image beside $name"
    done
    [ ! -e "${decoy%.txt}.bin" ] || fail "$row: the dump never named was converted"
    rm -rf "$work/a" "$work/u" "$work/d.txt" "$work/d.bin"
done

# Guards against a dump of the same run replaced by an image: b1.txt typed into a1.txt's save
# dialog took a1's image, and the run then failed on it. The box says why, and the run goes on.
step "another file of the run typed into a save dialog"
mkdir "$work/h"
cp "$work/board.txt" "$work/h/a1.txt"
printf 'STE\r\n' >"$work/h/b1.txt"
start "$folder\\h\\a1.txt" "$folder\\h\\b1.txt"
ask 'Save As' set b1.txt || fail "no save dialog for a1.txt"
typeInto "$(window '^Save')" key Return
message=$(ask 'Vorel converter' message) || fail "no box for b1.txt typed as the output"
[ "$message" = "$folder\\h\\b1.txt: An INPUT of this run; not replaced." ] ||
    fail "the box for b1.txt says '$message'"
typeInto "$(window '^Vorel converter$')" key Return
acceptProposal b1.bin
finish 1
[ "$(cat "$work/h/b1.txt")" = "$(printf 'STE\r\n')" ] || fail "b1.txt was replaced"
[ "$(xxd -p "$work/h/b1.bin" | tr -d '\n')" = "$(printf '%0512d' 0)" ] || fail "no image of b1.txt"
[ "$(ls "$work/h" | tr '\n' ' ')" = "a1.txt b1.bin b1.txt " ] || fail "files in h: $(ls "$work/h")"
rm -r "$work/h"

# A dump whose path is past 260 characters, more than the common dialogs take (Wine's crashed on
# it, and the program took the dialog's FALSE for a cancel: status 0 and nothing done). The box
# says why the image cannot be offered, with status 1, before any dialog opens.
step "a long path"
long=long/$(printf 'd%.0s' $(seq 100))/$(printf 'e%.0s' $(seq 100))/$(printf 'f%.0s' $(seq 100))
mkdir -p "$work/$long"
cp "$work/board.txt" "$work/$long/board.txt"
start "$folder\\${long//\//\\}\\board.txt"
proposed="$folder\\${long//\//\\}\\board.bin"
message=$(ask 'Vorel converter' message) || fail "no box for a path too long for the dialog"
[ "$message" = "The file dialog cannot show a path of ${#proposed} characters (259 at most);\
 vorel-convert converts it." ] || fail "the box for a path too long says '$message'"
[ -z "$(xdotool search --onlyvisible --name '^Save' 2>>"$discarded")" ] ||
    fail "a save dialog for a path too long"
screenshot error-box-long-path.png
typeInto "$(window '^Vorel converter$')" key Return
finish 1
[ ! -e "$work/$long/board.bin" ] || fail "an image written for a path too long"
rm -r "$work/long"

# Names through the dialogs, each beside the lookalikes the 8-bit functions made of it under code
# page 1252 ("Zażółć" read as "Zazólc"; a fullwidth backslash U+FF3C as a real one, leading out of
# the folder; Cyrillic, CJK and an emoji as "?"). The open dialog gets the full name, the save
# dialog must propose the same name with ".bin", and only that image may be written.
rows=(
    'дамп_数据_🙂'
    'Zażółć|Zazólc'
    'dump＼..＼other|../other'
)
step "names"
mkdir "$work/rows"
for row in "${rows[@]}"; do
    IFS='|' read -r -a parts <<<"$row"
    name=${parts[0]}
    rm -rf "$work/rows/row"
    mkdir "$work/rows/row"
    cp "$work/board.txt" "$work/rows/row/$name.txt"
    for lookalike in "${parts[@]:1}"; do
        printf 'lookalike dump' >"$work/rows/row/$lookalike.txt"
        printf 'lookalike image' >"$work/rows/row/$lookalike.bin"
    done
    before=$(cd "$work/rows" && find . | LC_ALL=C sort)
    start
    ask 'Open file' set "$folder\\rows\\row\\$name.txt" || fail "$name: no open dialog"
    ask 'Open file' ok
    proposed=$(ask 'Save As' show) || fail "$name: no save dialog"
    [ "$proposed" = "$name.bin" ] || fail "$name: the save dialog proposes '$proposed'"
    [ "$name" = 'дамп_数据_🙂' ] && screenshot save-dialog-unicode.png
    ask 'Save As' ok
    finish 0
    [ "$(xxd -p "$work/rows/row/$name.bin" | tr -d '\n')" = "$expected" ] ||
        fail "$name: wrong or no image"
    [ "$(cd "$work/rows" && find . | LC_ALL=C sort)" = \
        "$(printf '%s\n%s\n' "$before" "./row/$name.bin" | LC_ALL=C sort)" ] ||
        fail "$name: other files written"
    for lookalike in "${parts[@]:1}"; do
        [ "$(cat "$work/rows/row/$lookalike.txt" "$work/rows/row/$lookalike.bin")" = \
            "lookalike dumplookalike image" ] || fail "$name: $lookalike touched"
    done
done

# A name with an unpaired surrogate (NTFS allows one; UTF-8 cannot express it): the box says
# "Invalid filename." and nothing is written.
step "unpaired surrogate"
rm -rf "$work/rows/row"
mkdir "$work/rows/row"
start
ask 'Open file' set "$folder\\rows\\row\\bad{lone}.txt" || fail "no open dialog"
ask 'Open file' ok
message=$(ask 'Vorel converter' message) || fail "no error box for an unpaired surrogate"
[ "$message" = "Invalid filename." ] || fail "the box says '$message'"
box=$(window '^Vorel converter$') || fail "no error box window"
screenshot error-box-invalid-name.png
typeInto "$box" key Return
finish 1
[ -z "$(ls -A "$work/rows/row")" ] || fail "files written: $(ls -A "$work/rows/row")"

# Options, read before any window: --help and --version on the stream the program was started
# with, exit status 0 and no window; an unknown option is one box and the same line on stderr,
# exit status 2, and no file is converted.
step "options"
(cd "$work" && timeout 60 wine "$exe" --version >"$scratch/out" 2>>"$scratch/wine.log") ||
    fail "--version: exit status $?"
[ "$(tr -d '\r' <"$scratch/out")" = "vorel-converter 2.01" ] ||
    fail "--version printed '$(cat "$scratch/out")'"
(cd "$work" && timeout 60 wine "$exe" --help >"$scratch/out" 2>>"$scratch/wine.log") ||
    fail "--help: exit status $?"
[ "$(head -n 1 "$scratch/out" | tr -d '\r')" = "Usage: vorel-converter [FILE]..." ] ||
    fail "--help printed '$(cat "$scratch/out")'"
# "/?" is Windows' way of asking for help: the same help, where it was taken for a file name.
(cd "$work" && timeout 60 wine "$exe" '/?' >"$scratch/out-windows" 2>>"$scratch/wine.log") ||
    fail "/?: exit status $?"
cmp -s "$scratch/out" "$scratch/out-windows" || fail "/? printed '$(cat "$scratch/out-windows")'"
[ -z "$(xdotool search --onlyvisible --name 'Vorel converter' 2>>"$discarded")" ] ||
    fail "a window left by --help or /?"
rm -f "$work/board.bin"
(cd "$work" && exec timeout 120 wine "$exe" -x "$folder\\board.txt" 2>"$scratch/err") &
program_pid=$!
message=$(ask 'Vorel converter' message) || fail "no box for an unknown option"
[ "$message" = "Unknown option: -x." ] || fail "the box says '$message'"
box=$(window '^Vorel converter$') || fail "no box window for an unknown option"
screenshot unknown-option-box.png
typeInto "$box" key Return
finish 2
grep -qx 'Unknown option: -x\.' <(tr -d '\r' <"$scratch/err") ||
    fail "stderr: $(cat "$scratch/err")"
[ ! -e "$work/board.bin" ] || fail "a file converted after an unknown option"

# Boxes of a start with files: with several, each names its file as it was given, so that they
# can be told apart; with one, the message alone, as after the open dialog.
step "boxes of several files"
closeBox() { # the message it showed
    local box
    box=$(window '^Vorel converter$') || fail "no box window"
    typeInto "$box" key Return
    # Until the box has gone, the next look would find it again.
    while [ "$(ask 'Vorel converter' message 2>>"$discarded")" = "$1" ]; do :; done
}
start "$folder\\absent.txt" "$folder\\gone.txt"
message=$(ask 'Vorel converter' message) || fail "no box for the first file"
[ "$message" = "$folder\\absent.txt: File not found." ] || fail "the first box says '$message'"
screenshot error-box-named.png
closeBox "$message"
message=$(ask 'Vorel converter' message) || fail "no box for the second file"
[ "$message" = "$folder\\gone.txt: File not found." ] || fail "the second box says '$message'"
typeInto "$(window '^Vorel converter$')" key Return
finish 1
start "$folder\\absent.txt"
message=$(ask 'Vorel converter' message) || fail "no box for one file"
[ "$message" = "File not found." ] || fail "the box of one file says '$message'"
typeInto "$(window '^Vorel converter$')" key Return
finish 1

echo "1 passed, 0 failed"
