#!/usr/bin/env bash
# vorel-convert.exe under Wine with what the 8-bit ("A") functions got wrong: names outside the
# ANSI code page (1252 here), lookalikes beside them, fullwidth backslash and quote, a target past
# 260 characters, a device as the output, wildcards the program expands itself, and Ctrl+C in the
# middle of a run.
#   convert_names_test.sh CONVERT_EXE WORK     (WINEPREFIX set by the caller)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../support/check.sh"
convert_exe=$1
work=$(mktemp -d "$2.XXXXXX")
# What no check reads (a probe's complaint, a kill of a run already ended) goes to a log in this
# folder, never to a system node.
discarded=$work/discarded.log
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>>"$discarded"
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

listing() { ls -A "$1" | LC_ALL=C sort | tr '\n' '/'; }
said() { tr -d '\r' <out.log; }
# The Windows path of a file here: drive Z: is the build machine's root.
windowsPath() { printf 'Z:%s' "$(pwd)/$1" | tr / '\\'; }

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n' "$line" >dump.txt
expected=$(printf '000102030405060708090a0b0c0d0e0f%0512d' 0)
image() { xxd -p "$1" | tr -d '\n'; }

# Each name with the files that the "A" functions made of it under code page 1252, which must
# stay untouched: "Zażółć" read as "Zazólc"; a fullwidth backslash U+FF3C as a real one, which
# leads out of the folder; a fullwidth quote U+FF02 as a real one, which splits the argument at
# the space. (Cyrillic, CJK and an emoji become "?", a name that cannot exist.) Each row runs in
# rows/row, so that "..\..\" stays inside this test's folder.
rows=(
    'дамп_数据_🙂'
    'Zażółć|Zazólc'
    'dump＼..＼..＼other|../other'
    'say＂ hi＂|say|hi'
)
for row in "${rows[@]}"; do
    IFS='|' read -r -a parts <<<"$row"
    name=${parts[0]}
    mkdir -p rows/row
    cp dump.txt "rows/row/$name.txt"
    for lookalike in "${parts[@]:1}"; do
        printf 'lookalike dump' >"rows/row/$lookalike.txt"
        printf 'lookalike image' >"rows/row/$lookalike.bin"
    done
    before=$(cd rows && find . | LC_ALL=C sort)
    (cd rows/row && exec wine "$convert_exe" "$name.txt") >out.log 2>&1
    check "$name: exits 0 ($(said))" test $? -eq 0
    check "$name: the image of the named file" test "$(image "rows/row/$name.bin")" = "$expected"
    check "$name: nothing else written" test "$(cd rows && find . | LC_ALL=C sort)" = \
        "$(printf '%s\n%s\n' "$before" "./row/$name.bin" | LC_ALL=C sort)"
    for lookalike in "${parts[@]:1}"; do
        check "$name: $lookalike untouched" \
            test "$(cat "rows/row/$lookalike.txt" "rows/row/$lookalike.bin")" = \
            "lookalike dumplookalike image"
    done
    rm -rf rows
done

# A missing file is named as it was given, in UTF-8 when redirected.
wine "$convert_exe" 'café_ż.txt' >out.log 2>&1
check "a missing name is shown as given" test "$(said)" = 'vorel-convert: café_ż.txt: File not found.'

# On a console (Wine makes one of a terminal) the message goes through WriteConsoleW, and the name
# still reads as given; an image is never written to the console.
on_terminal=$here/../../cli/on_terminal.py
python3 "$on_terminal" stderr console.log -- wine "$convert_exe" 'café_ż.txt' >console.out
check "a console shows the name as given" \
    grep -qF 'vorel-convert: café_ż.txt: File not found.' console.log
status=$(python3 "$on_terminal" stdout console.log -- wine "$convert_exe" -q - <dump.txt 2>out.log)
check "no image to a console ($status)" test "$status" = 1
check "no image to a console, says so" \
    test "$(said)" = 'vorel-convert: (standard output): The image is not written to a terminal.'
# Nor by any name of the console: the program opens it for writing alone, a handle for which
# GetConsoleMode fails (in Wine as in Windows), and is refused all the same. The console is the
# pseudo-terminal's, this test's own; the refusal comes before anything is written.
for name in CON CONOUT\$ '\\.\CON' 'con.txt'; do
    status=$(python3 "$on_terminal" stdout console.log -- \
        wine "$convert_exe" -q -o "$name" dump.txt 2>out.log)
    check "no image to $name ($status)" test "$status" = 1
    check "no image to $name, says so" \
        test "$(said)" = "vorel-convert: $name: The image is not written to a terminal."
    check "no image to $name, nothing on the console" test ! -s console.log
done
# A dump may go there, as on a terminal.
printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' >image.bin
status=$(python3 "$on_terminal" stdout console.log -- \
    wine "$convert_exe" -q -d -o CON image.bin 2>out.log)
check "a dump to CON ($status, $(said))" test "$status" = 0
check "a dump to CON shows its line" \
    test -n "$(tr -d '\r' <console.log | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | grep -F '00 01 02 03')"
rm image.bin

# Without a console (the streams redirected to files, as here), the console's names lead nowhere;
# an image is refused there with the same message as on a console, where it said "I/O error 6.".
for name in CON CONOUT\$; do
    wine "$convert_exe" -q -o "$name" dump.txt >out.log 2>&1
    status=$?
    check "no image to $name without a console ($status)" test "$status" = 1
    check "no image to $name without a console, says so" \
        test "$(said)" = "vorel-convert: $name: The image is not written to a terminal."
done

# A name that Windows resolves without its trailing dot: "d.txt." opens d.txt, whose image is
# d.bin, not d.txt.bin.
mkdir dot
cp dump.txt dot/d.txt
(cd dot && exec wine "$convert_exe" 'd.txt.') >out.log 2>&1
check "d.txt. exits 0 ($(said))" test $? -eq 0
check "d.txt. writes d.bin" test "$(listing dot)" = "d.bin/d.txt/"
rm -r dot

# "/?" is the help, as -h.
wine "$convert_exe" '/?' >out.log 2>&1
help=$(said)
wine "$convert_exe" -h >out.log 2>&1
check "/? shows the help" test "$help" = "$(said)"
check "the help is there" test -n "$help"

# A target 300 characters long (past the classic limit of 260), in nested folders.
deep=$(printf 'd%.0s' $(seq 100))
mkdir -p "$deep/$deep"
long="$deep/$deep/$(printf 'i%.0s' $(seq 300))"
long=${long:0:$((300 - ${#work} - 3 - 4))}.bin
wine "$convert_exe" -o "$(windowsPath "$long")" dump.txt >out.log 2>&1
check "a target past 260 characters exits 0 ($(said))" test $? -eq 0
check "a target past 260 characters is written" test "$(image "$long")" = "$expected"
check "no temporary beside it" test "$(ls -A "$(dirname "$long")" | grep -c '^~')" = 0

# A device as the output: a node of its own in this folder that works as the null device does.
# Never NUL, CON or a port: the tests run as root, and a faulty check could replace the host's.
if mknod device c 1 3 2>>"$discarded"; then
    wine "$convert_exe" -o "$(windowsPath device)" dump.txt >out.log 2>&1
    check "a device as output exits 0 ($(said))" test $? -eq 0
    check "the device is still the device" test -c device
    check "no temporary beside the device" test "$(ls -A | grep -c '^~')" = 0
else
    echo "SKIP: device output: mknod needs root"
fi

# Wildcards, which a Windows shell passes on as they are: vorel-convert.exe expands "*" and "?" in
# an INPUT's last component itself, into the files (no folder, nothing hidden) sorted by name
# without regard to case. Bad dumps show the order: each fails with a line that names it.
mkdir -p 'wild/with spaces' wild/folder.txt
for name in 'дамп' '🙂 emoji' b1 bж b12 Zeta a.TXT; do
    [ "$name" = a.TXT ] || name=$name.txt
    printf 'zz\r\n' >"wild/$name"
done
printf 'zz\r\n' >wild/.hidden.txt # hidden, as Wine shows a name with a leading dot
printf 'zz\r\n' >wild/other.dat
(cd wild && exec wine "$convert_exe" '*.txt') >out.log 2>&1
check "*.txt: exit 1, every dump being bad" test $? -eq 1
short='Line 1: too short for 16 hex pairs.'
check "*.txt: each file in order, no folder, nothing hidden" test "$(said)" = "$(
    for name in a.TXT b1.txt b12.txt bж.txt Zeta.txt дамп.txt '🙂 emoji.txt'; do
        echo "vorel-convert: $name: $short"
    done)"
check "*.txt: no image of a bad dump" test -z "$(ls wild | grep '\.bin$')"
for name in b1 bж b12 'дамп'; do cp dump.txt "wild/with spaces/$name.txt"; done
wine "$convert_exe" 'wild\with spaces\b?.txt' >out.log 2>&1
check "b?.txt in a folder with spaces: exit 0 ($(said))" test $? -eq 0
check "b?.txt: the two names of one character after b" \
    test "$(cd 'wild/with spaces' && ls ./*.bin | LC_ALL=C sort | tr '\n' ' ')" = "./b1.bin ./bж.bin "
check "b?.txt: the images" test "$(image 'wild/with spaces/bж.bin')" = "$expected"
wine "$convert_exe" -f 'wild\*.none' dump.txt >out.log 2>&1
check "a pattern that matches nothing: exit 1" test $? -eq 1
check "a pattern that matches nothing: says so, and the run goes on" \
    test "$(said)" = 'vorel-convert: wild\*.none: No file matches.'
check "a pattern that matches nothing: the next INPUT converted" test "$(image dump.bin)" = "$expected"
wine "$convert_exe" -o x.bin 'wild\with spaces\b?.txt' >out.log 2>&1
check "-o with a pattern of two files: a wrong command line" test $? -eq 2
check "-o with a pattern of two files: nothing written" test ! -e x.bin
rm -rf wild dump.bin

# Ctrl+C while the program waits for more of a slow input: the temporary image goes, the old one
# stays, the status is not 0. The input is a FIFO that this script writes to; the interruption
# comes once the temporary file exists. The script holds the FIFO open for reading too, so that
# its write neither waits for the program to open it nor meets a FIFO the program has closed
# (Wine may open a file, close it and open it again): the write once ended the script by SIGPIPE.
printf 'old image' >slow.bin
mkfifo slow.txt
wine "$convert_exe" -q -f slow.txt >out.log 2>&1 &
program=$!
exec 3<>slow.txt
printf '%s\r\n' "$line" >&3
for _ in $(seq 600); do
    [ -n "$(ls -A | grep '^~v.*\.tmp$')" ] && break
    sleep 0.1
done
check "the temporary file exists while the run waits" test -n "$(ls -A | grep '^~v.*\.tmp$')"
kill -INT "$program"
wait "$program"
status=$?
program=
exec 3>&-
check "Ctrl+C ends the run with a status that is not 0 ($status)" test "$status" -ne 0
check "Ctrl+C leaves no temporary file" test -z "$(ls -A | grep '^~')"
check "Ctrl+C keeps the old image" test "$(cat slow.bin)" = "old image"

[ "$failures" -gt 0 ] && cat out.log >&2
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
