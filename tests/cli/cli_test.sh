#!/usr/bin/env bash
# End-to-end runs of vorel-convert: each exit status, what it prints, and what it leaves behind.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1


line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n%s\r\n' "$line" "$line" > board.txt
expected=$(printf '000102030405060708090a0b0c0d0e0f%0512d000102030405060708090a0b0c0d0e0f' 0)

# Success: silent, exit 0, the image beside the input.
"$bin" board.txt > out.log 2>&1
check "success exits 0" test $? -eq 0
check "success prints nothing" test ! -s out.log
check "default output beside the input" test "$(xxd -p board.bin | tr -d '\n')" = "$expected"

mkdir sub
"$bin" board.txt sub/named.out
check "explicit output" cmp -s board.bin sub/named.out

# Failure: exit 1, one line naming the file, with the full stop.
"$bin" absent.txt > out.log 2> err.log
check "missing input exits 1" test $? -eq 1
check "missing input message" test "$(cat err.log)" = "vorel-convert: absent.txt: File not found."
check "missing input prints nothing on stdout" test ! -s out.log

printf '%s\nzz\n' "$line" > bad.txt
printf 'old' > bad.bin
"$bin" bad.txt 2> err.log
check "bad line exits 1" test $? -eq 1
check "bad line message" test "$(cat err.log)" = "vorel-convert: bad.txt: Line 2: too short for 16 hex pairs."
check "bad line keeps the old output" test "$(cat bad.bin)" = old

"$bin" board.txt board.txt 2> err.log
check "output = input message" test "$(cat err.log)" = "vorel-convert: board.txt: I/O error 32."

# A file size limit in mid-conversion is a full disk; nothing is left behind.
for _ in $(seq 5000); do printf '%s\n' "$line"; done > big.txt
printf 'old' > big.bin
(ulimit -f 16; trap '' XFSZ; exec "$bin" big.txt) 2> err.log
check "file size limit exits 1" test $? -eq 1
check "file size limit message" test "$(cat err.log)" = "vorel-convert: big.bin: Disk full."
check "file size limit keeps the old output" test "$(cat big.bin)" = old
check "no temporary file left" test -z "$(find . -name '.*.tmp')"

# Usage: exit 2.
"$bin" > out.log 2> err.log
check "no argument exits 2" test $? -eq 2
check "no argument prints usage" grep -q '^usage: vorel-convert' err.log
"$bin" a b c 2> /dev/null
check "three arguments exit 2" test $? -eq 2
"$bin" --frobnicate board.txt 2> /dev/null
check "unknown option exits 2" test $? -eq 2

check "--version" test "$("$bin" --version)" = "vorel-convert 2.01"
"$bin" --help > out.log
check "--help exits 0 with usage" grep -q '^usage: vorel-convert' out.log

cp board.txt -- -dash.txt
"$bin" -- -dash.txt
check "-- ends the options" cmp -s board.bin -- -dash.bin

echo "cli: $passes passed, $failures failed"
test "$failures" -eq 0
