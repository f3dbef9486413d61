#!/usr/bin/env bash
# vorel-convert.exe end to end under Wine: a conversion, an image that is there already, the
# standard output appended to its dump, a target another program holds open, and a disk that fills
# up in mid-image (a small tmpfs in a mount namespace of the test's own).
#   convert_cli_test.sh CONVERT_EXE HOLD_FILE_EXE WORK     (WINEPREFIX set by the caller)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
convert_exe=$1
hold_exe=$2
work=$(mktemp -d "$3.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

listing() { ls -A "$1" | tr '\n' ' '; }
# What the program said, its lines without the CR that Windows puts before each LF.
said() { tr -d '\r' <out.log; }

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n%s\r\n' "$line" "$line" >board.txt
expected=$(printf '000102030405060708090a0b0c0d0e0f%0512d000102030405060708090a0b0c0d0e0f' 0)

# A conversion: silent, exit 0, the image beside the dump.
wine "$convert_exe" board.txt >out.log 2>&1
check "conversion exits 0" test $? -eq 0
check "conversion prints nothing" test ! -s out.log
check "image beside the dump" test "$(xxd -p board.bin | tr -d '\n')" = "$expected"

# The same dump a second time: the image there is kept without -f, and replaced with it.
printf 'old image' >board.bin
wine "$convert_exe" board.txt >out.log 2>&1
check "an image that is there: exit 1" test $? -eq 1
check "an image that is there: says so" \
    test "$(said)" = 'vorel-convert: board.txt: board.bin exists; not replaced (-f replaces it).'
check "an image that is there: kept" test "$(cat board.bin)" = "old image"
wine "$convert_exe" -f board.txt >out.log 2>&1
check "-f replaces it ($(said))" test "$(xxd -p board.bin | tr -d '\n')" = "$expected"

# The standard output is compared with the dump: appended to it, it is refused before anything
# is written.
cp board.txt self.txt
wine "$convert_exe" - <self.txt >>self.txt 2>out.log
check "stdout appended to its own dump: exit 1" test $? -eq 1
check "stdout appended to its own dump: says so" \
    test "$(said)" = 'vorel-convert: (standard output): I/O error 32.'
check "stdout appended to its own dump: nothing appended" cmp -s self.txt board.txt
rm self.txt

# A target that another program holds open for writing: refused before anything is written.
printf 'old image' >held.bin
coproc HOLDER { exec wine "$hold_exe" held.bin 2>holder.err; }
holder=$HOLDER_PID # bash forgets it once the holder has ended
read -r answer <&"${HOLDER[0]}"
answer=${answer%$'\r'} # a Windows console program ends its lines with CR LF
check "the other program holds the file ($answer)" test "$answer" = held
wine "$convert_exe" -f -o held.bin board.txt >out.log 2>&1
check "held target exits 1" test $? -eq 1
check "held target is a sharing violation" \
    test "$(said)" = 'vorel-convert: held.bin: I/O error 32.'
exec {HOLDER[1]}>&-
wait "$holder"
check "held target unchanged" test "$(cat held.bin)" = "old image"
check "nothing left beside the held target" \
    test "$(listing .)" = "board.bin board.txt held.bin holder.err out.log "

# A full disk. Wine's server does the opening of files, so it must see the small file system: in
# the namespace, an empty folder over the one of Wine's server sockets hides the server outside,
# and a new one starts there. Debian's Wine names that folder in the prefix; Wine's own uses one
# folder for each user.
mkdir small
for _ in $(seq 2000); do echo STE; done >big.txt
if [ -f "$WINEPREFIX/wineserver" ]; then
    sockets=/tmp/$(cat "$WINEPREFIX/wineserver")
else
    sockets=/tmp/.wine-$(id -u)
fi
mkdir -p "$sockets"
unshare --mount --propagation private sh -c '
    mount -t tmpfs -o mode=700 tmpfs "$2" &&
    mount -t tmpfs -o size=256k tmpfs small &&
    printf "old image" >small/big.bin &&
    wine "$1" -f -o "small\\big.bin" big.txt >out.log 2>&1
    echo $? >status
    wineserver -k
    ls -A small >left
    cat small/big.bin >kept
' sh "$convert_exe" "$sockets"
check "full disk exits 1" test "$(cat status)" = 1
check "full disk says so" test "$(said)" = 'vorel-convert: small\big.bin: Disk full.'
check "full disk keeps the old image" test "$(cat kept)" = "old image"
check "full disk leaves no temporary" test "$(tr '\n' ' ' <left)" = "big.bin "

[ "$failures" -gt 0 ] && cat out.log >&2
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
