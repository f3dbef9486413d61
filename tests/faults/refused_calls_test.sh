#!/usr/bin/env bash
# A file system that refuses a call, as some do, end to end with vorel-convert: the library of
# tests/faults/RefusedCalls.cpp, loaded with LD_PRELOAD, fails one call with the error asked for.
# Every refusal that fails the run leaves an existing output as it was and no temporary file.
# Needs no root: a package build runs it, so that a flush or a kept mode gone missing is seen there.
#   refused_calls_test.sh VOREL_CONVERT REFUSED_CALLS_LIBRARY
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
bin=$(realpath "$1")
refused_calls=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
bin=$(through_emulator "$bin")
# The library goes into the program, not into a shell that starts it: under qemu-user, which sets
# the program's environment from QEMU_SET_ENV, the library is the target's.
preload=(LD_PRELOAD="$refused_calls")
[ ${#emulator[@]} -eq 0 ] || preload=(QEMU_SET_ENV="LD_PRELOAD=$refused_calls")
discarded=$work/discarded.log
no_temporary_left() { # folder
    [ -z "$(find "$1" -name '.*.tmp' 2>>"$discarded")" ]
}

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n%s\r\n' "$line" "$line" > board.txt

# Under AddressSanitizer the preloaded library comes before the sanitizer's runtime.
refusing() { # CALL:ERROR, command...
    local refusal=$1
    shift
    (export VOREL_REFUSE="$refusal" "${preload[@]}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"; exec "$@")
}
# Zero blocks between data lines: an image with holes in it, where the file system allows.
for _ in $(seq 64); do printf '%s\n' "$line"; printf 'STE\n%.0s' $(seq 64); done > holes.txt
"$bin" -o holes.expected holes.txt
"$bin" -o board.expected board.txt
# A file system that will not extend a file by its size gets the zeros written; any other
# failure to extend it is the conversion's failure.
for row in EPERM:0 EOPNOTSUPP:0 ENOSYS:0 EINVAL:0 "EIO:1:I/O error 5."; do
    IFS=: read -r error status message <<< "$row"
    printf old > holes.bin
    refusing "ftruncate:$error" "$bin" -f holes.txt 2> err.log
    check "ftruncate refused with $error: exit $status" test $? -eq "$status"
    if [ "$status" -eq 0 ]; then
        check "ftruncate refused with $error: the zeros written" cmp -s holes.bin holes.expected
    else
        check "ftruncate refused with $error: message" \
            test "$(cat err.log)" = "vorel-convert: holes.bin: $message"
        check "ftruncate refused with $error: old output kept" test "$(cat holes.bin)" = old
    fi
    check "ftruncate refused with $error: no temporary file left" no_temporary_left .
done
# The image goes to the disk before it replaces a file, and a failed flush is a failed write;
# a new name is flushed only with --sync.
for row in "replace::EIO:1:I/O error 5." "replace::ENOSPC:1:Disk full." "new::EIO:0:" \
           "new:--sync:EIO:1:I/O error 5." "replace:--sync:EIO:1:I/O error 5."; do
    IFS=: read -r kind option error status message <<< "$row"
    name="fdatasync failing with $error, $kind ${option:-without --sync}"
    rm -f flushed.bin
    [ "$kind" = replace ] && printf old > flushed.bin
    refusing "fdatasync:$error" "$bin" -f $option -o flushed.bin board.txt 2> err.log
    check "$name: exit $status" test $? -eq "$status"
    if [ "$status" -eq 0 ]; then
        check "$name: the image" cmp -s flushed.bin board.expected
    else
        check "$name: message" test "$(cat err.log)" = "vorel-convert: flushed.bin: $message"
        if [ "$kind" = replace ]; then
            check "$name: old output kept" test "$(cat flushed.bin)" = old
        else
            check "$name: no output" test ! -e flushed.bin
        fi
    fi
    check "$name: no temporary file left" no_temporary_left .
done
# An access list that cannot be put on the image: nothing is replaced.
printf old > listed.bin
if [ -n "$(command -v setfacl)" ] && setfacl -m u:nobody:rw listed.bin 2>> "$discarded"; then
    refusing fsetxattr:EIO "$bin" -f -o listed.bin board.txt 2> err.log
    check "access list not kept: exit 1" test $? -eq 1
    check "access list not kept: message" test "$(cat err.log)" = \
        "vorel-convert: listed.bin: The output's access list could not be kept; not replaced."
    check "access list not kept: old output kept" test "$(cat listed.bin)" = old
    check "access list not kept: no temporary file left" no_temporary_left .
else
    skip "access list not kept" "no setfacl, or no access lists on this file system"
fi
# A mode that cannot be set, once the image is written: nothing is replaced either.
printf old > moded.bin
chmod 640 moded.bin
refusing fchmod:EIO "$bin" -f -o moded.bin board.txt 2> err.log
check "mode not kept: exit 1" test $? -eq 1
check "mode not kept: message" test "$(cat err.log)" = \
    "vorel-convert: moded.bin: The output's mode could not be kept; not replaced."
check "mode not kept: old output kept" test "$(cat moded.bin)" = old
check "mode not kept: no temporary file left" no_temporary_left .

# --- A signal taken by another thread the moment the temporary file is there ---
# The thread at work holds the signals while it makes the file; with a second thread (as the
# desktop program has its toolkit's), a SIGTERM sent then goes to that one, which must find the
# file's name to remove. The creation is slowed to give the signal time to land there.
slow_temporary_made() { compgen -G '.slow.bin.*.tmp' >> "$discarded"; }
printf old > slow.bin
for threads in 1 2; do
    second=0
    [ $threads = 2 ] && second=1
    (export VOREL_CREATION_PAUSE=500 VOREL_SECOND_THREAD=$second "${preload[@]}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
        exec "$bin" -f -o slow.bin board.txt) 2> err.log &
    pid=$!
    for _ in $(seq 3000); do
        slow_temporary_made && break
        sleep 0.01
    done
    check "SIGTERM at the creation, $threads threads: the temporary file made" slow_temporary_made
    kill -s TERM $pid
    wait $pid
    status=$?
    check "SIGTERM at the creation, $threads threads: status $status is SIGTERM's" test $status -eq 143
    check "SIGTERM at the creation, $threads threads: no temporary file left" no_temporary_left .
    check "SIGTERM at the creation, $threads threads: the old output whole" test "$(cat slow.bin)" = old
    find . -name '.*.tmp' -delete
done

# --- A signal that another thread takes while the main thread is about to make the file ---
# The main thread holds the signals while it makes the temporary file, so a SIGTERM sent then goes
# to the second thread. Were that thread to remove the (not yet made) file and end the program
# itself, the main thread could make the file in between, and it would be left behind, or the
# output even replaced; the signal must go on to the main thread. The shim has the main thread
# wait, before it makes the file, until the other thread's unlinkat() has run, and that one take
# long after it.
paused_made() { [ -e .creation-paused ]; }
printf old > slow.bin
rm -f .creation-paused
VOREL_PAUSE_BEFORE_CREATION=3000 VOREL_SLOW_UNLINK=3000 VOREL_SECOND_THREAD=1 \
    LD_PRELOAD=$refused_calls ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    "$bin" -f -o slow.bin board.txt 2> err.log &
pid=$!
for _ in $(seq 3000); do
    paused_made && break
    sleep 0.01
done
check "SIGTERM before the creation, 2 threads: the main thread paused before it" paused_made
kill -s TERM $pid
wait $pid
status=$?
check "SIGTERM before the creation, 2 threads: status $status is SIGTERM's" test $status -eq 143
check "SIGTERM before the creation, 2 threads: no temporary file left" no_temporary_left .
check "SIGTERM before the creation, 2 threads: the old output whole" test "$(cat slow.bin)" = old
find . -name '.*.tmp' -delete

echo "refused calls: $passes passed, $failures failed, $skips skipped"
[ $failures -eq 0 ]
