#!/usr/bin/env bash
# vorel-convert both ways end to end: -d writes the dump of an image, which converts back to the
# same bytes; --crlf; an image a dump cannot hold; -t reads dumps and changes nothing; -v's line.
#   round_trip_test.sh VOREL_CONVERT          (natively)
#   round_trip_test.sh --wine VOREL_CONVERT   (a Windows build under Wine; WINEPREFIX set)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
wine=
if [ "$1" = --wine ]; then
    wine=wine
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    shift
fi
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
bin=$(through_emulator "$bin")

# convert ARG...: the program, its stdout into out.txt, its stderr (without the CR of Windows'
# line ends) into err.log; sets $status.
convert() {
    $wine "$bin" "$@" > out.txt 2> err.raw
    status=$?
    tr -d '\r' < err.raw > err.log
}
said() { cat err.log; }
# expect NAME STATUS STDERR: the last run's status and all it said.
expect() {
    check "$1: exit status $status, not $2" test "$status" -eq "$2"
    check "$1: stderr" test "$(said)" = "$3"
    [ "$(said)" = "$3" ] || echo "  got: $(said)" >&2
}
# Every file of the folder with its size, contents and times (modification and change).
snapshot() {
    local mine=(! -name err.raw ! -name err.log ! -name out.txt)
    find . "${mine[@]}" -printf '%p %y %s %T@ %C@\n' | sort
    find . -type f "${mine[@]}" -exec md5sum {} + | sort
}

# An image of random bytes (every byte value among them) with runs of zeros of lengths around a
# zero block's at every place in a line; and the lines its dump must have.
python3 - <<'PY'
import random
r = random.Random(22)
image = bytearray(range(256))
for run in range(232, 290, 3):
    image += bytes(r.randrange(1, 256) for _ in range(r.randrange(1, 40)))
    image += bytes(run)
image += bytes(r.randrange(0, 256) for _ in range(-len(image) % 16 + 32))
open("fw.bin", "wb").write(image)
data = zero = 0
pos = 0
while pos < len(image):
    if image[pos:pos + 256] == bytes(256):
        zero += 1
        pos += 256
    else:
        data += 1
        pos += 16
open("fw.lines", "w").write("%d %d\n" % (data, zero))
PY
read -r data_lines zero_lines < fw.lines
cp fw.bin original.bin

# --- The round trip: the dump beside the image, converted back ---
convert -d fw.bin
expect "-d" 0 ''
check "-d writes fw.txt beside the image" test -s fw.txt
check "-d: nothing on stdout" test ! -s out.txt
# In the C locale the ranges are byte ranges; another locale's collation widens them.
check "-d: data lines of 65 columns, STE lines, LF ends" test -z "$(LC_ALL=C grep -vxE \
    '([0-9A-F]{2} ){15}[0-9A-F]{2}  [ -~]{16}|STE' fw.txt)"
check "-d: no CR" test -z "$(tr -cd '\r' < fw.txt)"
check "-d: $zero_lines STE lines" test "$(grep -cx STE fw.txt)" -eq "$zero_lines"
check "-d: $data_lines data lines" test "$(grep -cvx STE fw.txt)" -eq "$data_lines"
rm fw.bin
convert fw.txt
expect "back" 0 ''
check "back: the same bytes" cmp -s fw.bin original.bin

# Edited in a text editor and converted again: -f replaces the old image.
sed -i '1s/^00 01/41 42/' fw.txt
convert fw.txt
expect "an existing image is kept without -f" 1 \
    'vorel-convert: fw.txt: fw.bin exists; not replaced (-f replaces it).'
convert -f fw.txt
expect "-f" 0 ''
check "the edit reaches the image" test "$(head -c 2 fw.bin)" = AB
check "the rest stays" cmp -s <(tail -c +3 fw.bin) <(tail -c +3 original.bin)
cp original.bin fw.bin

# Every encoder the processor has writes the same dump, which every decoder reads back. A name it
# lacks is refused with the names it has.
VOREL_DECODER=none convert -d -o none.txt fw.bin
paths=$(sed -n 's/^vorel-convert: VOREL_DECODER names no decoder of this processor (\(.*\))$/\1/p' \
    err.log)
check "VOREL_DECODER=none: exit 2 with the names of the paths" test "$status" -eq 2 -a -n "$paths"
convert -d -o reference.txt fw.bin
for path in $paths; do
    VOREL_DECODER=$path $wine "$bin" -d -o "$path.txt" fw.bin > out.txt 2> err.raw
    check "$path encoder: the same dump" cmp -s "$path.txt" reference.txt
    VOREL_DECODER=$path $wine "$bin" -o "$path.bin" "$path.txt" > out.txt 2> err.raw
    check "$path decoder: the same image" cmp -s "$path.bin" original.bin
done

# --crlf: the same lines, each ending in CR LF, and the same image back.
convert -d --crlf -o crlf.txt fw.bin
expect "--crlf" 0 ''
check "--crlf: every line ends in CR LF" test "$(grep -c $'\r$' crlf.txt)" -eq "$(wc -l < crlf.txt)"
check "--crlf: the LF dump's lines" cmp -s <(tr -d '\r' < crlf.txt) reference.txt
convert -o crlf.bin crlf.txt
check "--crlf: the same image" cmp -s crlf.bin original.bin

# Through the standard streams: the image on stdin, the dump on stdout.
$wine "$bin" -d - < original.bin > piped.txt 2> err.raw
check "-d from stdin to stdout" cmp -s piped.txt reference.txt

# Two INPUTs whose dumps would have the same name: the second is refused.
cp original.bin a.bin
cp original.bin a.dat
convert -d a.bin a.dat
expect "the same dump twice" 1 'vorel-convert: a.txt: Written earlier in this run; not replaced.'

# --- An image no dump can hold: nothing written ---
head -c 4097 original.bin > odd.bin
before=$(snapshot)
convert -d odd.bin
expect "4097 bytes" 1 \
    'vorel-convert: odd.bin: The image is 4097 bytes long; a dump holds whole lines of 16 bytes.'
check "4097 bytes: the folder as it was" test "$(snapshot)" = "$before"
convert -d - < odd.bin
expect "4097 bytes on stdin" 1 \
    'vorel-convert: (standard input): The image is 4097 bytes long; a dump holds whole lines of 16 bytes.'
# Through a pipe, whose size nobody knows before its end: the byte left over is found there.
cat odd.bin | $wine "$bin" -d - > out.txt 2> err.raw
status=${PIPESTATUS[1]}
tr -d '\r' < err.raw > err.log
expect "4097 bytes through a pipe" 1 \
    'vorel-convert: (standard input): The image is 4097 bytes long; a dump holds whole lines of 16 bytes.'

# --- -t: every INPUT read, nothing created or changed anywhere ---
line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\nSTE\n%s\n' "$line" "$line" > sound.txt
printf '%s\n%s\n' "$line" "${line/01/0G}" > unsound.txt
printf 'old' > sound.bin
before=$(snapshot)
convert -t sound.txt reference.txt crlf.txt
expect "-t, sound dumps" 0 ''
check "-t, sound dumps: nothing on stdout" test ! -s out.txt
check "-t, sound dumps: the folder as it was" test "$(snapshot)" = "$before"
convert -t sound.txt unsound.txt absent.txt
expect "-t, an unsound dump" 1 "$(printf '%s\n%s' \
    'vorel-convert: unsound.txt: Line 2, column 5: not a hexadecimal digit.' \
    'vorel-convert: absent.txt: File not found.')"
check "-t, an unsound dump: the folder as it was" test "$(snapshot)" = "$before"
$wine "$bin" -t - < unsound.txt > out.txt 2> err.raw
check "-t on stdin: exit 1" test $? -eq 1

# --- -v: one line for each INPUT done, with the counts of a hand fixture ---
{
    for _ in $(seq 1100); do printf '%s\r\n' "$line"; done
    printf 'STE\r\n\r\n  \t\r\nSTE and anything\r\n%s' "$line"
} > counted.txt
# The time varies: the lines are compared up to it.
untimed() { sed -E 's/, [0-9]+\.[0-9]+ m?s$/, TIME/' err.log; }
convert -v -o counted.bin counted.txt
check "-v: the conversion's line" test "$(untimed)" = \
    'counted.txt: 1,105 lines (1,101 data, 2 STE, 2 blank), 18,128 bytes, TIME'
convert -v -d -o counted-again.txt counted.bin
check "-v -d: the dump's line" test "$(untimed)" = \
    'counted.bin: 18,128 bytes, 1,103 lines (1,101 data, 2 STE), TIME'
convert -t -v counted.txt sound.txt
check "-v -t: a line for each INPUT" test "$(untimed)" = "$(printf '%s\n%s' \
    'counted.txt: 1,105 lines (1,101 data, 2 STE, 2 blank), 18,128 bytes, TIME' \
    'sound.txt: 3 lines (2 data, 1 STE, 0 blank), 288 bytes, TIME')"

# --- Options that do not go together ---
usage_row() { # name, problem, arguments...
    local name=$1 problem=$2
    shift 2
    convert "$@"
    expect "$name" 2 "$(printf 'vorel-convert: %s\n%s\n%s' "$problem" \
        'Usage: vorel-convert [OPTION]... INPUT...' "Try 'vorel-convert --help'.")"
}
usage_row "-t -d" "-t and -d do not go together" -t -d fw.bin
usage_row "-t -o" "-t and -o do not go together" -t -o x.bin sound.txt
usage_row "-t -f" "-t and -f do not go together" -tf sound.txt
usage_row "-t --crlf" "-t and --crlf do not go together" --test --crlf sound.txt
usage_row "--crlf alone" "--crlf goes only with -d" --crlf sound.txt
usage_row "-q -v" "-q and -v do not go together" -qv sound.txt

# --- A dump may go to a terminal; an image still may not ---
if [ -n "$wine" ]; then
    : # Wine's console is tried in its own tests
elif ! no_terminal=$(python3 "$here/on_terminal.py" --probe); then
    skip "a dump or an image to a terminal" "$no_terminal"
else
    status=$(python3 "$here/on_terminal.py" stdout tty.log -- "$bin" -d -o - original.bin 2> err.log)
    check "a dump to a terminal: exit 0" test "$status" -eq 0
    check "a dump to a terminal: shown" grep -q "^STE" tty.log
    status=$(python3 "$here/on_terminal.py" stdout tty.log -- "$bin" -o - sound.txt 2> err.log)
    check "an image to a terminal: refused" test "$status" -eq 1
fi

[ "$failures" -gt 0 ] && cat err.log >&2
echo "round trip: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
