#!/usr/bin/env bash
# vorel-convert's outputs that are no plain file, end to end: devices, FIFOs, sockets and links to
# each, all made inside this test's own folder (never a path under /dev: CI runs as root); names
# at the system's limits; a dump held open for writing; interruptions in mid-run; a reader that
# leaves, a dump cut short, few descriptors; access lists and extended attributes kept.
#   targets_test.sh VOREL_CONVERT
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
program=$bin
bin=$(through_emulator "$program")
# What no check reads (a probe's complaint, the end of a run killed on purpose) goes to a log in
# this folder, never to a system node.
discarded=$work/discarded.log
no_temporary_left() { [ -z "$(find . -name '.*.tmp')" ]; }
slow_temporary_made() { compgen -G '.slow.bin.*.tmp' >> "$discarded"; }

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
for _ in $(seq 300); do printf '%s\nSTE\n' "$line"; done > board.txt
"$bin" -o expected.bin board.txt || exit 1
size=$(stat -c %s expected.bin)

# The type's name in English whatever the tester's language (stat translates it).
kind() { LC_ALL=C stat -c %F "$1"; }

# --- Devices: written straight, the node stays ---
if mknod null c 1 3 2>> "$discarded" && mknod full c 1 7 2>> "$discarded" && echo > null 2>> "$discarded"; then
    ln -s null null-link
    ln -s full full-link
    for target in null null-link; do
        "$bin" -o $target board.txt 2> err.log
        check "device $target: exit 0" test $? -eq 0
        check "device $target: still a character device" test "$(kind null)" = "character special file"
        check "device $target: the link stays" test "$(kind null-link)" = "symbolic link"
    done
    for target in full full-link; do
        "$bin" -o $target board.txt 2> err.log
        check "full device $target: exit 1" test $? -eq 1
        check "full device $target: message" test "$(cat err.log)" = "vorel-convert: $target: Disk full."
        check "full device $target: still a character device" \
            test "$(kind full)" = "character special file"
    done
    "$bin" --help > full 2> err.log
    check "--help onto a full device: exit 1" test $? -eq 1
    check "--help onto a full device: message" \
        test "$(cat err.log)" = "vorel-convert: (standard output): Disk full."
    "$bin" -V > full 2> err.log
    check "--version onto a full device: exit 1" test $? -eq 1
    "$bin" -o - board.txt > full 2> err.log
    check "image onto a full device as stdout: exit 1" test $? -eq 1
    check "image onto a full device as stdout: message" \
        test "$(cat err.log)" = "vorel-convert: (standard output): Disk full."
    check "no temporary file beside the devices" no_temporary_left
else
    skip "devices" "cannot make or open device nodes here (no CAP_MKNOD, or a nodev file system)"
fi

# --- A FIFO: its reader gets the whole image, the FIFO stays ---
mkfifo fifo
ln -s fifo fifo-link
for target in fifo fifo-link; do
    cat fifo > got.bin &
    reader=$!
    "$bin" -o $target board.txt 2> err.log
    check "FIFO $target: exit 0" test $? -eq 0
    wait $reader
    check "FIFO $target: the reader got the whole image" cmp -s got.bin expected.bin
    check "FIFO $target: still a FIFO" test "$(kind fifo)" = "fifo"
done

# --- A socket: refused, left alone ---
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' sock
ln -s sock sock-link
for target in sock sock-link; do
    "$bin" -o $target board.txt 2> err.log
    check "socket $target: exit 1" test $? -eq 1
    check "socket $target: message" test "$(cat err.log)" = "vorel-convert: $target: A socket takes no image."
    check "socket $target: still a socket" test "$(kind sock)" = "socket"
done

# --- Standard output that is a file or a pipe, written straight ---
"$bin" -o - board.txt > stdout.bin
check "stdout a file" cmp -s stdout.bin expected.bin
"$bin" - < board.txt | cat > piped.bin
check "stdin and stdout pipes" cmp -s piped.bin expected.bin

# --- The standard output, when it is a file, is checked as any output before anything goes there ---
printf '%s\n' "$line" > x.txt
cp board.txt a.txt
cp board.txt b.txt
cp board.txt dump.txt
"$bin" -o x.image x.txt || exit 1
# stdout_row NAME STATUS STDERR FILE WANTED COMMAND: COMMAND, run by this shell with "${run[@]}"
# as the program, exits STATUS, says STDERR, and leaves FILE holding what WANTED holds.
stdout_row() {
    local name=$1 status=$2 stderr=$3 file=$4 wanted=$5 command=$6
    eval "$command" 2> err.log
    local got=$?
    check "stdout, $name: exit $got, not $status" test $got -eq "$status"
    check "stdout, $name: stderr" test "$(cat err.log)" = "$stderr"
    if [ "$(cat err.log)" != "$stderr" ]; then
        echo "  got: $(cat err.log)" >&2
    fi
    check "stdout, $name: $file holds what $wanted does" cmp -s "$file" "$wanted"
}
run=("$bin")
stdout_row "appended to its own dump" 1 "vorel-convert: (standard output): I/O error 32." \
    dump.txt board.txt '"${run[@]}" - < dump.txt >> dump.txt'
# The owner (and root) is refused already because the dump is open for writing (see below).
stdout_row "-o - appended to its own dump" 1 "vorel-convert: dump.txt: I/O error 32." \
    dump.txt board.txt '"${run[@]}" -o - dump.txt >> dump.txt'
# b.txt, open for writing as the standard output, is then no dump to read either.
stdout_row "another INPUT" 1 "$(printf '%s\n%s' \
    "vorel-convert: (standard output): An INPUT of this run; not replaced." \
    "vorel-convert: b.txt: I/O error 32.")" \
    b.txt board.txt '"${run[@]}" -f - b.txt < x.txt >> b.txt'
stdout_row "stdin's image, then another INPUT's to the same file" 1 \
    "vorel-convert: a.bin: Written earlier in this run; not replaced." \
    a.bin x.image '"${run[@]}" -f - a.txt < x.txt > a.bin'
# a.bin is replaced by a new file, which the standard output, still the old one, is not.
stdout_row "another INPUT's image, then stdin's to the same file" 1 \
    "vorel-convert: (standard output): Written earlier in this run; not replaced." \
    a.bin expected.bin '"${run[@]}" -f a.txt - < x.txt > a.bin'
stdout_row "another INPUT's image kept, then stdin's" 1 \
    "vorel-convert: a.txt: a.bin exists; not replaced (-f replaces it)." \
    a.bin x.image '"${run[@]}" a.txt - < x.txt > a.bin'
# Not only for the dump's owner: as a user who may only read it, the lease says nothing.
if [ "$(id -u)" -eq 0 ] && [ -n "$(command -v setpriv)" ] && id nobody >> "$discarded" 2>&1; then
    chmod 755 "$work"
    chmod 644 dump.txt
    mkdir tools && cp "$bin" tools/vorel-convert && chmod 755 tools tools/vorel-convert
    run=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups
        "$work/tools/vorel-convert")
    stdout_row "appended to its own dump, another user" 1 \
        "vorel-convert: (standard output): I/O error 32." \
        dump.txt board.txt '"${run[@]}" - < dump.txt >> dump.txt'
    stdout_row "-o - appended to its own dump, another user" 1 \
        "vorel-convert: (standard output): I/O error 32." \
        dump.txt board.txt '"${run[@]}" -o - dump.txt >> dump.txt'
    chmod 700 "$work"
else
    skip "stdout, another user" "needs root and setpriv to run as nobody"
fi

# --- Names at the limits: the temporary name fits wherever the output's does ---
name=$(printf 'n%.0s' $(seq 251)).bin
"$bin" -o "$name" board.txt 2> err.log
check "a 255-byte name: exit 0 ($(cat err.log))" test $? -eq 0
check "a 255-byte name: the image" cmp -s "$name" expected.bin
"$bin" -f -o "$name" board.txt 2> err.log
check "a 255-byte name replaced" test $? -eq 0
# An output path of 4085 bytes, within PATH_MAX (4096 with its NUL); beside it the temporary
# file's path, a few bytes longer, would pass it.
leaf=$(printf 'p%.0s' $(seq 60)).bin
deep=$work
while [ $((${#deep} + 201 + 1 + ${#leaf})) -le 4085 ]; do
    deep=$deep/$(printf 'd%.0s' $(seq 200))
done
deep=$deep/$(printf 'e%.0s' $(seq $((4085 - ${#deep} - 2 - ${#leaf}))))
mkdir -p "$deep"
long=$deep/$leaf
check "the output's path is 4085 bytes long" test ${#long} -eq 4085
"$bin" -o "$long" board.txt 2> err.log
check "a path close to PATH_MAX: exit 0 ($(cat err.log))" test $? -eq 0
"$bin" -f -o "$long" board.txt 2> err.log
check "a path close to PATH_MAX replaced" test $? -eq 0
(cd "$deep" && cmp -s "$leaf" "$work/expected.bin")
check "a path close to PATH_MAX: the image" test $? -eq 0
check "no temporary file left at the limits" no_temporary_left

# --- A dump another program holds open for writing ---
cp board.txt held.txt
exec 7>> held.txt
"$bin" held.txt 2> err.log
status=$?
exec 7>&-
check "dump held for writing: exit 1" test $status -eq 1
check "dump held for writing: message" test "$(cat err.log)" = "vorel-convert: held.txt: I/O error 32."
check "dump held for writing: no image" test ! -e held.bin
"$bin" held.txt
check "dump closed again: converts" cmp -s held.bin expected.bin

# --- Every signal that asks the program to stop removes the temporary file ---
# SIGINT, SIGTERM and SIGHUP, and a few more, each by the same path as the rest: a core-dumping
# one, a user one, a timer, a SIGPIPE sent by another process, a real-time one. The program ends
# by the signal, and no core file is left: it could be written anywhere. The dump comes through a
# FIFO that this test feeds in pieces: the run waits for the next one with its temporary file
# made. Job control, so that a background job keeps SIGINT.
mkfifo slow.fifo
stop_slow_run() { # signal, "ignored" or "": runs on slow.fifo, sends the signal, waits
    local signal=$1 ignored=$2
    printf 'old' > slow.bin
    set -m
    if [ "$ignored" = ignored ]; then
        (ulimit -c 0; trap '' "$signal"; exec "$bin" -f -o slow.bin slow.fifo) 2> err.log &
    else
        (ulimit -c 0; exec "$bin" -f -o slow.bin slow.fifo) 2> err.log &
    fi
    pid=$!
    set +m
    exec 8> slow.fifo
    head -n 200 board.txt >&8
    # Bounded, in case the program never gets there; it normally takes milliseconds.
    for _ in $(seq 3000); do
        slow_temporary_made && break
        sleep 0.01
    done
    check "SIG$signal $ignored: the run got as far as its temporary file" slow_temporary_made
    kill -s "$signal" $pid
    # An ignored signal is dropped when it is sent: the run goes on with the rest of the dump.
    [ "$ignored" = ignored ] && tail -n +201 board.txt >&8
    exec 8>&-
    wait $pid 2>> "$discarded"
    status=$?
}
for signal in INT TERM HUP QUIT USR1 ALRM PIPE RTMIN+3; do
    stop_slow_run $signal ""
    check "SIG$signal: status $status is the signal's" test $status -eq $((128 + $(kill -l $signal)))
    check "SIG$signal: no temporary file left" no_temporary_left
    check "SIG$signal: the old output whole" test "$(cat slow.bin)" = old
    if [ ${#emulator[@]} -gt 0 ] && [ $signal = QUIT ]; then
        skip "SIG$signal: no message" "qemu-user writes its own line for a signal that dumps core"
    else
        check "SIG$signal: no message" test ! -s err.log
    fi
done
for signal in USR1 QUIT; do
    stop_slow_run $signal ignored
    check "SIG$signal ignored by the caller: the run ends well" test $status -eq 0
    check "SIG$signal ignored by the caller: the image" cmp -s slow.bin expected.bin
    check "SIG$signal ignored by the caller: no temporary file left" no_temporary_left
done

# --- A FIFO output whose reader leaves early: that INPUT fails, and the run goes on ---
# The image is larger than the pipe's buffer, so the reader's leaving meets a write.
for _ in $(seq 10); do cat board.txt; done > early.txt
cp board.txt later.txt
mkfifo early.bin
head -c 10 early.bin > early.got &
reader=$!
"$bin" -q early.txt later.txt 2> err.log
status=$?
wait $reader
check "reader gone: exit 1 (got $status)" test $status -eq 1
check "reader gone: message" test "$(cat err.log)" = "vorel-convert: early.bin: Broken pipe."
check "reader gone: the next INPUT converted" cmp -s later.bin expected.bin
check "reader gone: still a FIFO" test "$(kind early.bin)" = fifo
rm -f early.txt early.bin early.got later.txt later.bin

# --- A dump cut short in mid-line while it is read: the change is what is said ---
# The image goes to a FIFO that this test reads a little of, which holds the run still far from
# the dump's end while the dump is cut; then the rest is read.
# 16 MiB of dump: far more than the run reads ahead of what it writes.
yes "$line" | head -n 262144 > cut.txt
mkfifo cut.fifo
"$bin" -o cut.fifo cut.txt 2> err.log &
pid=$!
exec 9< cut.fifo
head -c 65536 <&9 > cut.first
# The last line keeps 20 characters: too short for its pairs.
truncate -s $(($(stat -c %s cut.txt) - ${#line} - 1 + 20)) cut.txt
cat <&9 > cut.rest
exec 9<&-
wait $pid
status=$?
check "dump cut in mid-line: exit 1" test $status -eq 1
check "dump cut in mid-line: message ($(cat err.log))" \
    test "$(cat err.log)" = "vorel-convert: cut.txt: The dump changed while it was being read."
rm -f cut.txt cut.fifo cut.first cut.rest

# --- An image shrunk while -d reads it: the change is what is said, whatever length is left ---
# Held still as above, through the dump's FIFO; 4 MiB of image is far more than the run reads
# ahead. Left a length no multiple of 16, it once said the image's length; left a multiple, that
# the dump changed.
image_size=4194304
for left in $((image_size - 5)) 1600; do
    head -c $image_size /dev/zero | tr '\0' 'Z' > shrink.bin
    mkfifo shrink.fifo
    "$bin" -d -o shrink.fifo shrink.bin 2> err.log &
    pid=$!
    exec 9< shrink.fifo
    head -c 65536 <&9 > shrink.first
    truncate -s $left shrink.bin
    cat <&9 > shrink.rest
    exec 9<&-
    wait $pid
    status=$?
    check "-d, image shrunk to $left bytes: exit 1" test $status -eq 1
    check "-d, image shrunk to $left bytes: message ($(cat err.log))" \
        test "$(cat err.log)" = "vorel-convert: shrink.bin: The image changed while it was being read."
    rm -f shrink.bin shrink.fifo shrink.first shrink.rest
done

# --- Few descriptors: the run fails as "Too many open files" or succeeds, and says no more ---
# A limit bounds descriptor numbers, not their count: the program's first descriptor is the
# lowest number that this shell leaves free (a test runner may hand on more than the standard
# three, and not always in a row), or lower, where the shell's own are closed on exec. The limits
# go from 3, too few to load the program's libraries, to six past that lowest free number.
lowest=0
while [ -e "/proc/$BASHPID/fd/$lowest" ]; do lowest=$((lowest + 1)); done
for limit in $(seq 3 $((lowest + 6))); do
    for kind in new replaced; do
        name="ulimit -n $limit, $kind output"
        rm -f few.bin
        [ $kind = replaced ] && printf old > few.bin
        # Straight to the program (or its emulator): a shell between them would need descriptors.
        (ulimit -n $limit; exec "${emulator[@]}" "$program" -f -o few.bin board.txt) 2> err.log
        status=$?
        if [ $status -eq 127 ]; then
            continue # too few to load the program's libraries: nothing of it ran
        elif [ ${#emulator[@]} -gt 0 ] && [ $status -eq 1 ] && [ ! -s err.log ]; then
            skip "$name" "qemu-user has no descriptor left to open the program, and says nothing"
            continue
        elif grep -q 'runtime error: .* does not point to an object of type' err.log; then
            # UndefinedBehaviorSanitizer tests memory through a pipe of its own before it reads
            # a vtable: with no descriptor left for it, it reports an object it could not look at.
            skip "$name" "the sanitizer has no descriptor left for its own check"
            find . -name '.few.bin.*.tmp' -delete
            continue
        elif [ $status -eq 0 ]; then
            check "$name: the image" cmp -s few.bin expected.bin
        else
            check "$name: exit 1 (got $status)" test $status -eq 1
            check "$name: message ($(cat err.log))" \
                test "$(cat err.log)" = "vorel-convert: few.bin: Too many open files."
            if [ $kind = replaced ]; then
                check "$name: old output kept" test "$(cat few.bin)" = old
            else
                check "$name: no output" test ! -e few.bin
            fi
        fi
        check "$name: no temporary file left" no_temporary_left
    done
done
rm -f few.bin

# --- A replaced file keeps set-user-ID and set-group-ID, also for a plain user ---
# A write by a caller without CAP_FSETID clears both bits: the mode is set once the image is
# whole. Each row: the file's owner, group and mode before, the mode after; nobody replaces it,
# keeps set-user-ID only where it owns the file, and the group where it is one of its own. Where
# it is not, the group takes nobody's own, and no one may gain access: the old group's members
# are now others, the new group's were others before, so both get what both could do. The run
# says what it changed.
if [ "$(id -u)" -eq 0 ] && [ -n "$(command -v setpriv)" ] && id nobody >> "$discarded" 2>&1; then
    chmod 711 "$work"
    mkdir -p setid tools
    cp "$bin" tools/vorel-convert && chmod 755 tools tools/vorel-convert
    cp board.txt setid/board.txt
    chown nobody setid
    chmod 644 setid/board.txt
    nobody_group=$(id -g nobody)
    for row in nobody:own:4755:4755 nobody:own:2755:2755 nobody:own:6750:6750 \
               nobody:own:1644:1644 nobody:other:6755:4755 nobody:other:0640:0600 \
               nobody:other:6750:4700 nobody:other:0604:0600 nobody:other:2770:0700 \
               nobody:other:1664:1644 root:other:4777:0777; do
        IFS=: read -r owner group before after <<< "$row"
        name="mode $before, owner $owner, $group group, as nobody"
        printf old > setid/s.bin
        chown "$owner" setid/s.bin
        [ "$group" = other ] && chgrp daemon setid/s.bin
        [ "$group" = own ] && chgrp "$nobody_group" setid/s.bin
        chmod "$before" setid/s.bin
        (cd setid && setpriv --reuid=nobody --regid="$nobody_group" --clear-groups \
            "$work/tools/vorel-convert" -f -o s.bin board.txt) 2> err.log
        check "$name: exit 0 ($(cat err.log))" test $? -eq 0
        check "$name: the image" cmp -s setid/s.bin expected.bin
        mode=$(stat -c %a setid/s.bin)
        while [ ${#mode} -lt 4 ]; do mode=0$mode; done
        check "$name: mode $mode, not $after" test "$mode" = "$after"
        said=
        [ "$before" != "$after" ] &&
            said="vorel-convert: s.bin: Its group could not be kept; mode $before became $after."
        check "$name: says what it changed ($(cat err.log))" test "$(cat err.log)" = "$said"
    done
    # With an access list, the old group had what its entry and the mask both allow: r--, not the
    # mask's rw- that the mode's group bits show.
    if [ -n "$(command -v setfacl)" ] && printf old > setid/acl.bin &&
        setfacl --set u::rw-,u:daemon:rw-,g::r--,m::rw-,o::rw- setid/acl.bin 2>> "$discarded"; then
        chown nobody:daemon setid/acl.bin
        (cd setid && setpriv --reuid=nobody --regid="$nobody_group" --clear-groups \
            "$work/tools/vorel-convert" -f -o acl.bin board.txt) 2> err.log
        name="an access list, other group, as nobody"
        check "$name: exit 0 ($(cat err.log))" test $? -eq 0
        check "$name: others get what the old group and the others both had" \
            test "$(getfacl -cp setid/acl.bin | grep -E '^(other|mask)::' | tr '\n' ' ')" = \
            "mask::r-- other::r-- "
        check "$name: the named user within the mask" \
            test "$(getfacl -cp setid/acl.bin | grep '^user:daemon:')" = "user:daemon:rw-	#effective:r--"
    else
        skip "an access list whose group cannot be kept" "no setfacl, or no access lists here"
    fi
    chmod 700 "$work"
else
    skip "set-ID bits as a plain user" "needs root and setpriv to run as nobody"
fi

# --- A replaced file keeps its access list and extended attributes, and gives no more ---
# Each list with a named user; the mask wider than the owning group's entry (copied as the mode's
# group bits, it would let the group write), or narrower. The whole set of extended attributes,
# the list among them, is read back byte for byte; security.capability alone must go.
fails() { ! "$@"; }
attributes() { # file: every extended attribute, name and value
    python3 -c 'import os, sys
for name in sorted(os.listxattr(sys.argv[1])):
    print(name, os.getxattr(sys.argv[1], name).hex())' "$1"
}
if [ -n "$(command -v setfacl)" ] && printf x > acl.probe && setfacl -m u:nobody:r acl.probe 2>> "$discarded"; then
    for row in "mask wider than the group:u:nobody:rw-,g::r--,m::rw-,o::---" \
               "mask narrower than the group:u:nobody:rwx,g::rw-,m::r--,o::r--"; do
        name=${row%%:*}
        printf old > acl.bin
        setfacl --set "u::rw-,${row#*:}" acl.bin
        python3 -c 'import os; os.setxattr("acl.bin", "user.origin", b"board\0rev 2")'
        capability=false
        if [ "$(id -u)" -eq 0 ] && python3 -c 'import os, struct
os.setxattr("acl.bin", "security.capability", struct.pack("<5I", 0x02000000, 1 << 10, 0, 0, 0))' 2>> "$discarded"; then
            capability=true
        fi
        getfacl acl.bin > acl.before
        attributes acl.bin | grep -v '^security.capability ' > attributes.before
        "$bin" -f -o acl.bin board.txt 2> err.log
        check "$name: exit 0 ($(cat err.log))" test $? -eq 0
        check "$name: the image" cmp -s acl.bin expected.bin
        check "$name: the same access list" cmp -s acl.before <(getfacl acl.bin)
        check "$name: the same attributes" cmp -s attributes.before <(attributes acl.bin)
        if $capability; then
            check "$name: no capability carried over" test -z "$(attributes acl.bin | grep '^security.capability ')"
        fi
        if [ "$(id -u)" -eq 0 ] && [ -n "$(command -v setpriv)" ]; then
            # A member of the owning group, and no named user: may read, may not write.
            chmod 711 "$work"
            as_group=(setpriv --reuid=daemon --regid="$(stat -c %g acl.bin)" --clear-groups)
            check "$name: the owning group can read" "${as_group[@]}" test -r acl.bin
            check "$name: the owning group cannot write" fails "${as_group[@]}" test -w acl.bin
            chmod 700 "$work"
        fi
    done
else
    skip "access lists" "no setfacl, or the file system here keeps no access lists"
fi

echo "targets: $passes passed, $failures failed, $skips skipped"
test "$failures" -eq 0
