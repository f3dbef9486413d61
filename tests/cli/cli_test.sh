#!/usr/bin/env bash
# vorel-convert end to end: every form of the command line with its exit status and what it
# prints, the standard streams through real pipes and a pseudo-terminal, several inputs.
#   cli_test.sh VOREL_CONVERT
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
bin=$(realpath "$1")
built=$(dirname "$bin")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
on_terminal=$here/on_terminal.py
manual=$here/../../cli/vorel-convert.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
bin=$(through_emulator "$bin")

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n%s\r\n' "$line" "$line" > board.txt
image=$(printf '000102030405060708090a0b0c0d0e0f%0512d000102030405060708090a0b0c0d0e0f' 0)
printf '%s\n' "$line" > one.txt
printf '%s\nzz\n' "$line" > bad.txt
mkdir sub
cp board.txt -- -dash.txt
usage='Usage: vorel-convert [OPTION]... INPUT...'
try="Try 'vorel-convert --help'."

hex() { xxd -p "$1" | tr -d '\n'; }
is_image() { test "$(hex "$1")" = "$image"; }

# row NAME STATUS STDERR ARG...: runs vorel-convert ARG... (stdin from board.txt, stdout into
# out.bin) and checks its exit status and everything it wrote on stderr.
row() {
    local name=$1 status=$2 stderr=$3
    shift 3
    "$bin" "$@" < board.txt > out.bin 2> err.log
    local got=$?
    check "$name: exit status $got, not $status" test "$got" -eq "$status"
    check "$name: stderr" test "$(cat err.log)" = "$stderr"
    if [ "$(cat err.log)" != "$stderr" ]; then
        echo "  got: $(cat err.log)" >&2
    fi
}

# --- Conversions ---
row "one input" 0 '' board.txt
check "one input: image beside it" is_image board.bin
check "one input: nothing on stdout" test ! -s out.bin
row "-o FILE" 0 '' -o sub/a.out board.txt
check "-o FILE: image" is_image sub/a.out
row "-oFILE" 0 '' -osub/b.out board.txt
check "-oFILE: image" is_image sub/b.out
row "--output FILE" 0 '' --output sub/c.out board.txt
check "--output FILE: image" is_image sub/c.out
row "--output=FILE" 0 '' --output=sub/d.out board.txt
check "--output=FILE: image" is_image sub/d.out
row "-q" 0 '' -q -o sub/e.out board.txt
check "-q: image" is_image sub/e.out
row "-- ends the options" 0 '' -- -dash.txt
check "-- ends the options: image" is_image ./-dash.bin
row "INPUT - writes stdout" 0 '' -
check "INPUT - writes stdout: image" is_image out.bin
row "INPUT - with -o FILE" 0 '' -o sub/f.out -
check "INPUT - with -o FILE: image" is_image sub/f.out
check "INPUT - with -o FILE: nothing on stdout" test ! -s out.bin
row "-o - writes stdout" 0 '' -o - board.txt
check "-o - writes stdout: image" is_image out.bin

# Real pipes on both sides, the image read back through one.
got=$(cat board.txt | "$bin" - | xxd -p | tr -d '\n')
check "pipe in, pipe out" test "$got" = "$image"

# --- Several inputs ---
cp board.txt a.txt
cp one.txt b.txt
cp b.txt b.before
row "two inputs are two conversions" 0 '' a.txt b.txt
check "two inputs: b.txt as it was" cmp -s b.txt b.before
check "two inputs: a.bin" is_image a.bin
check "two inputs: b.bin" test "$(hex b.bin)" = 000102030405060708090a0b0c0d0e0f

rm -f a.bin b.bin bad.bin
row "one bad input in the middle" 1 'vorel-convert: bad.txt: Line 2: too short for 16 hex pairs.' \
    a.txt bad.txt b.txt
check "bad in the middle: the one before converted" is_image a.bin
check "bad in the middle: the one after converted" test -s b.bin
check "bad in the middle: none for the bad one" test ! -e bad.bin

rm -f a.bin
cp one.txt a.dat
row "a second image for the same output" 1 'vorel-convert: a.bin: Written earlier in this run; not replaced.' \
    a.txt a.dat
check "same output: the first image stays" is_image a.bin
rm -f a.bin
row "the same output through another path" 1 'vorel-convert: ./sub/../a.bin: Written earlier in this run; not replaced.' \
    a.txt ./sub/../a.dat
cp one.txt dump
cp one.txt dump.bin
row "an image for another INPUT of the run" 1 "$(printf '%s\n%s' \
    'vorel-convert: dump.bin: An INPUT of this run; not replaced.' \
    'vorel-convert: dump.bin: I/O error 32.')" dump dump.bin
check "another INPUT of the run stays as it was" cmp -s dump.bin one.txt
row "stdout written twice" 1 'vorel-convert: (standard output): Written earlier in this run; not replaced.' \
    - -

# --- An output file that was there before the run is kept, unless -f says to replace it ---
# replace_row NAME STATUS STDERR OUTPUT AFTER ARG...: OUTPUT holds "old" before the run and, after
# it, "old" still (AFTER=old) or the image (AFTER=image).
replace_row() {
    local name=$1 status=$2 stderr=$3 output=$4 after=$5
    shift 5
    printf old > "$output"
    row "$name" "$status" "$stderr" "$@"
    if [ "$after" = old ]; then
        check "$name: the old file kept" test "$(cat "$output")" = old
    else
        check "$name: replaced by the image" is_image "$output"
    fi
}
exists() { printf 'vorel-convert: %s: %s exists; not replaced (-f replaces it).' "$1" "$2"; }
ln -s linked.bin link.bin
replace_row "beside an INPUT" 1 "$(exists board.txt board.bin)" board.bin old board.txt
replace_row "beside an INPUT, -f" 0 '' board.bin image -f board.txt
replace_row "-o FILE" 1 "$(exists board.txt sub/g.out)" sub/g.out old -o sub/g.out board.txt
replace_row "-o FILE, --force" 0 '' sub/g.out image --force -o sub/g.out board.txt
replace_row "INPUT - with -o FILE" 1 "$(exists '(standard input)' sub/g.out)" sub/g.out old -o sub/g.out -
replace_row "a link to a file" 1 "$(exists board.txt link.bin)" linked.bin old -o link.bin board.txt
replace_row "a link to a file, -f" 0 '' linked.bin image -f -o link.bin board.txt
replace_row "a name with control characters" 1 "$(exists board.txt 'new\nname\033[31m.bin')" \
    $'new\nname\e[31m.bin' old -o $'new\nname\e[31m.bin' board.txt
rm -f nowhere.bin
ln -s nowhere.bin dangling.bin
row "a dangling link is no file" 0 '' -o dangling.bin board.txt
check "a dangling link: the file it points to made" is_image nowhere.bin
# The run goes on after an output it kept.
rm -f a.bin b.bin
printf old > a.bin
row "an INPUT whose output exists, then another" 1 "$(exists a.txt a.bin)" a.txt b.txt
check "the next INPUT still converted" test -s b.bin
check "the output that was there kept" test "$(cat a.bin)" = old
# -f replaces what the user had, never what this run wrote or reads.
rm -f a.bin
row "-f and a second image for the same output" 1 \
    'vorel-convert: a.bin: Written earlier in this run; not replaced.' -f a.txt a.dat
check "-f and the same output: the first image stays" is_image a.bin
cp one.txt dump.bin
row "-f and an image for another INPUT" 1 "$(printf '%s\n%s' \
    'vorel-convert: dump.bin: An INPUT of this run; not replaced.' \
    'vorel-convert: dump.bin: I/O error 32.')" -f dump dump.bin
check "-f and another INPUT: it stays" cmp -s dump.bin one.txt

# --- Failures: exit 1, one line naming the file, with the full stop ---
row "missing input" 1 'vorel-convert: absent.txt: File not found.' absent.txt
printf 'old' > bad.bin
row "bad line" 1 'vorel-convert: bad.txt: Line 2: too short for 16 hex pairs.' -f bad.txt
check "bad line keeps the old output" test "$(cat bad.bin)" = old
row "output = input" 1 'vorel-convert: board.txt: I/O error 32.' -o board.txt board.txt
cp board.txt board.before
row "output = input, -f" 1 'vorel-convert: board.txt: I/O error 32.' -f -o board.txt board.txt
check "output = input, -f: the dump as it was" cmp -s board.txt board.before
"$bin" -o sub/h.out - < bad.txt 2> err.log
check "a format error in the standard input names it" test "$(cat err.log)" = \
    'vorel-convert: (standard input): Line 2: too short for 16 hex pairs.'
row "an empty output name" 1 "vorel-convert: '': Invalid filename." -o '' board.txt
row "an empty INPUT" 1 "vorel-convert: '': Invalid filename." ''
row "an empty INPUT among others" 1 "vorel-convert: '': Invalid filename." '' b.txt -f
row "a name with control characters stays one line" 1 \
    'vorel-convert: new\nline\033[31m.txt: File not found.' $'new\nline\e[31m.txt'

# A file size limit in mid-conversion is a full disk; nothing is left behind.
for _ in $(seq 5000); do printf '%s\n' "$line"; done > big.txt
printf 'old' > big.bin
(ulimit -f 16; trap '' XFSZ; exec "$bin" -f big.txt) 2> err.log
check "file size limit exits 1" test $? -eq 1
check "file size limit message" test "$(cat err.log)" = "vorel-convert: big.bin: Disk full."
check "file size limit keeps the old output" test "$(cat big.bin)" = old
check "no temporary file left" test -z "$(find . -name '.*.tmp')"

# --- Wrong command lines: exit 2, what is wrong, the usage and the hint ---
usage_row() { # name, problem, arguments...
    local name=$1 problem=$2
    shift 2
    row "$name" 2 "$(printf 'vorel-convert: %s\n%s\n%s' "$problem" "$usage" "$try")" "$@"
}
usage_row "no argument" "no INPUT given"
usage_row "unknown short option" "unknown option '-x'" -x board.txt
usage_row "unknown long option" "unknown option '--frobnicate'" --frobnicate board.txt
usage_row "-o without FILE" "option '-o' needs a FILE" board.txt -o
usage_row "a flag with a value" "option '--quiet' takes no value" --quiet=1 board.txt
usage_row "-o with two inputs" "-o goes with a single INPUT, not 2" -o x.bin a.txt b.txt
check "-o with two inputs converts nothing" test ! -e x.bin
VOREL_DECODER=nonsense "$bin" board.txt 2> err.log
check "a decoder that does not exist exits 2" test $? -eq 2

# --- Help and version ---
for option in -h --help; do
    row "$option" 0 '' "$option"
    check "$option starts with the usage" test "$(head -n 1 out.bin)" = "$usage"
done
for option in -V --version; do
    row "$option" 0 '' "$option"
    check "$option" test "$(cat out.bin)" = "vorel-convert 2.01"
done
# Within 79 columns, so that no line of the help wraps on an 80-column terminal.
"$bin" --help > help.txt
check "no help line wider than 79 columns" test "$(awk 'length > 79' help.txt)" = ''
# The manual page, as the build dates it beside the program, carries the date of the changelog's
# newest entry (its first line ends in it), not the day of a build.
newest=$(sed -n '1s/.*, //p' "$here/../../packaging/changelog")
check "the manual page's date is the changelog's ($newest)" \
    grep -qxF ".TH VOREL-CONVERT 1 \"$newest\" \"Vorel converter 2.01\" \"User Commands\"" \
    "$built/vorel-convert.1"
# The manual page describes every option the help lists (roff writes each - as \-).
for option in $("$bin" --help | grep -oE -- '^ +(-[a-zA-Z], )?--[a-z]*' | grep -oE -- '-[-a-zA-Z]+'); do
    check "the manual page has $option" grep -qF -- "${option//-/\\-}" "$manual"
done

# --- A closed pipe: the program ends at once, silently, as SIGPIPE ends it ---
for _ in $(seq 4000); do printf '%s\nSTE\n' "$line"; done > long.txt
for disposition in default ignored; do
    if [ $disposition = ignored ]; then
        (trap "" PIPE; exec "$bin" -o - long.txt) 2> err.log | head -c 1 > first-byte
    else
        "$bin" -o - long.txt 2> err.log | head -c 1 > first-byte
    fi
    status=${PIPESTATUS[0]}
    check "closed pipe, SIGPIPE $disposition: status $status is SIGPIPE's" test "$status" -eq 141
    check "closed pipe, SIGPIPE $disposition: no message" test ! -s err.log
done

# --- A terminal: never the image, and the progress line on stderr ---
# Where no pseudo-terminal can be had (a bare chroot without /dev/pts), these rows are skipped.
for _ in $(seq 65536); do printf '%s\n' "$line"; done > slow.txt
if no_terminal=$(python3 "$on_terminal" --probe); then
    status=$(python3 "$on_terminal" stdout tty.log -- "$bin" -o - board.txt 2> err.log)
    check "stdout a terminal: exit 1" test "$status" -eq 1
    check "stdout a terminal: message" test "$(cat err.log)" = \
        "vorel-convert: (standard output): The image is not written to a terminal."
    check "stdout a terminal: nothing written there" test ! -s tty.log
    status=$(python3 "$on_terminal" stdout tty.log -- "$bin" - < board.txt 2> err.log)
    check "INPUT - on a terminal's stdout: exit 1" test "$status" -eq 1

    # A dump fed slowly through a pipe: the line shows up after a second, and is erased at the end.
    status=$(python3 "$on_terminal" stderr tty.log --feed slow.txt --until /s -- \
        "$bin" -o slow.bin -)
    check "progress: exit 0" test "$status" -eq 0
    check "progress: the image" test "$(stat -c %s slow.bin)" -eq 1048576
    check "progress: a line with the name and the speed" \
        grep -qaE $'^\r\\(standard input\\): [0-9.]+ [KM]iB, [0-9.]+ [KM]iB/s' tty.log
    check "progress: the line erased at the end" grep -qaE $'\r\x1b\\[K$' tty.log
    check "progress: one line, no newline" test "$(tr -cd '\n' < tty.log | wc -c)" -eq 0
    # The line fits its terminal. The dump comes slowly through a FIFO named as the row says, fed
    # from the slow pipe; the transcript is played on a row of the terminal's width (terminal_line.py):
    # never a line feed, no frame that reaches the last column, nothing left after the erase.
    terminal_line=$here/terminal_line.py
    ascii_name=a-rather-long-name-for-the-dump-of-board-six.txt # whole in 80 columns
    cjk_name=$(printf '数%.0s' $(seq 30)).txt # 30 CJK characters, 60 columns
    # progress_row NAME COLUMNS FIFO SHOWN [on_terminal.py option...]: SHOWN is a fixed string the
    # transcript must hold.
    progress_row() {
        local name=$1 columns=$2 fifo=$3 shown=$4
        shift 4
        rm -f "$fifo"
        mkfifo "$fifo"
        local status
        status=$(python3 "$on_terminal" stderr tty.log --columns "$columns" --feed slow.txt \
            --until iB \
            "$@" -- bash -c 'exec 3<&0; cat <&3 > "$2" & exec "$1" -f -o progress.bin "$2"' \
            sh "$bin" "$fifo")
        check "progress, $name: exit 0" test "$status" -eq 0
        local final=$columns
        [ "${1:-}" = --resize ] && final=$2
        local widest
        widest=$(python3 "$terminal_line" tty.log "$final" "$columns")
        check "progress, $name: one line within the terminal, erased at the end" test $? -eq 0
        [ -z "$shown" ] || check "progress, $name: shows $shown" grep -qF -- "$shown" tty.log
        rm -f "$fifo"
        last_widest=$widest
    }
    progress_row "80 columns, ASCII name" 80 "$ascii_name" "$ascii_name: "
    progress_row "80 columns, CJK name" 80 "$cjk_name" "$(printf '数%.0s' $(seq 11))...$(
        printf '数%.0s' $(seq 10)).txt: "
    progress_row "20 columns, ASCII name" 20 "$ascii_name" "iB"
    progress_row "20 columns, CJK name" 20 "$cjk_name" "iB"
    progress_row "12 columns" 12 "$cjk_name" ""
    check "progress, 12 columns: nothing shown without a percentage" test "$last_widest" -eq 0
    progress_row "20 columns widened to 80" 20 "$ascii_name" "$ascii_name: " --resize 80
    check "progress, widened: frames wider than 20 columns after SIGWINCH" \
        test "$last_widest" -gt 19
    # A terminal that narrows keeps what the longer line showed in the columns it keeps: spaces
    # as wide as the new terminal would leave its last column.
    progress_row "40 columns narrowed to 20" 40 "$ascii_name" "iB" --resize 20
    # An ending signal in mid-run erases the line before the program ends: the shell's next words
    # start on an empty line, and the temporary file goes.
    for signal in TERM INT HUP; do
        status=$(python3 "$on_terminal" stderr tty.log --feed slow.txt --until iB \
            --signal $signal -- \
            "$bin" -f -o signalled.bin -)
        check "progress, SIG$signal: ended by it ($status)" test "$status" -eq "-$(kill -l $signal)"
        check "progress, SIG$signal: a line was shown" grep -qa 'iB' tty.log
        python3 "$terminal_line" tty.log 80 >> err.log
        check "progress, SIG$signal: the line erased" test $? -eq 0
        check "progress, SIG$signal: no temporary file left" test -z "$(find . -name '.*.tmp')"
    done
else
    skip "a terminal" "$no_terminal"
fi

# Not a terminal: no line, however long the conversion.
"$bin" -o slow2.bin - < slow.txt 2> err.log
check "stderr a file: no progress" test ! -s err.log

echo "cli: $passes passed, $failures failed"
test "$failures" -eq 0
