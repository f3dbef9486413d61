#!/usr/bin/env bash
# Real faults, end to end with vorel-convert on Linux: a full file system, a file size limit, a
# folder that may not be written, an immutable target, wrong paths, the program killed at random
# moments, links planted while it is stopped, and huge or hostile inputs. Every failure must be reported in one line, leave an existing
# output as it was and leave no temporary file; memory must stay bounded whatever the input's size.
# Cases that need what this machine lacks (root, mount namespaces, chattr) are skipped with a note.
#   real_faults.sh VOREL_CONVERT
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
bin=$(realpath "$1")
work=$(mktemp -d)
# What no check reads (a probe's complaint, a kill of a run already ended) goes to a log in this
# folder, never to a system node.
discarded=$work/discarded.log
cleanup() {
    chattr -R -i "$work" 2>>"$discarded"
    chmod -R u+w "$work" 2>>"$discarded"
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
no_temporary_left() { # folder
    [ -z "$(find "$1" -name '.*.tmp' 2>>"$discarded")" ]
}
# Memory a run may use, whatever the size of its input or output: two 1 MiB buffers and the
# program (more under AddressSanitizer, whose shadow memory counts too).
max_rss_kb=65536
have_time=false
[ -x /usr/bin/time ] && have_time=true
rss_of() { # time -v output file
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"
}
timed() { # report file, command...: runs the command under GNU time where it is installed
    local report=$1
    shift
    if $have_time; then
        /usr/bin/time -v -o "$report" "$@"
    else
        "$@"
    fi
}
check_rss() { # name, report file
    if ! $have_time; then
        skip "$1" "GNU time (/usr/bin/time) is not installed"
        return
    fi
    local rss
    rss=$(rss_of "$2")
    echo "note: $1: max RSS ${rss} kB"
    check "$1" test "${rss:-999999999}" -le "$max_rss_kb"
}

is_root=false
[ "$(id -u)" -eq 0 ] && is_root=true
can_unshare=false
$is_root && unshare -m --propagation private true 2>>"$discarded" && can_unshare=true

line='00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................'
printf '%s\r\nSTE\r\n%s\r\n' "$line" "$line" > board.txt

# --- Paths the program cannot use ---

mkdir folder.txt
"$bin" -o out.bin folder.txt 2> err.log
check "folder input exits 1" test $? -eq 1
check "folder input message" test "$(cat err.log)" = "vorel-convert: folder.txt: File access denied."
check "folder input creates nothing" test ! -e out.bin

"$bin" -o missing/board.bin board.txt 2> err.log
check "missing output folder exits 1" test $? -eq 1
check "missing output folder message" \
    test "$(cat err.log)" = "vorel-convert: missing/board.bin: Invalid filename."
check "missing output folder stays missing" test ! -e missing

# --- A file size limit (RLIMIT_FSIZE) in mid-conversion ---

for _ in $(seq 5000); do printf '%s\n' "$line"; done > big.txt
for disposition in ignored default; do
    printf 'old' > big.bin
    if [ $disposition = ignored ]; then
        (ulimit -f 16; trap '' XFSZ; exec "$bin" -f big.txt) 2> err.log
    else
        (ulimit -f 16; exec "$bin" -f big.txt) 2> err.log
    fi
    status=$?
    check "file size limit, SIGXFSZ $disposition: exits 1 (got $status)" test $status -eq 1
    check "file size limit, SIGXFSZ $disposition: message" \
        test "$(cat err.log)" = "vorel-convert: big.bin: Disk full."
    check "file size limit, SIGXFSZ $disposition: old output kept" test "$(cat big.bin)" = old
    check "file size limit, SIGXFSZ $disposition: no temporary file left" no_temporary_left .
    find . -name '.*.tmp' -delete
done

# --- An output folder without write permission ---

mkdir locked
printf 'old' > locked/board.bin
chmod 755 "$work"
chmod 644 board.txt locked/board.bin
chmod 555 locked
if $is_root && [ -n "$(command -v setpriv)" ]; then
    # Root writes anywhere: the run is repeated as nobody, with a copy of the program it may run.
    mkdir tools && cp "$bin" tools/vorel-convert && chmod 755 tools tools/vorel-convert
    chown nobody locked/board.bin
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    as_bin=$work/tools/vorel-convert
elif $is_root; then
    as_user=()
    as_bin=
else
    as_user=()
    as_bin=$bin
fi
if [ -n "$as_bin" ]; then
    "${as_user[@]}" "$as_bin" -f -o locked/board.bin board.txt 2> err.log
    check "unwritable folder exits 1" test $? -eq 1
    check "unwritable folder message" \
        test "$(cat err.log)" = "vorel-convert: locked/board.bin: File access denied."
    check "unwritable folder keeps the old output" test "$(cat locked/board.bin)" = old
    check "unwritable folder gets no file" test "$(ls -A locked)" = board.bin
else
    skip "unwritable folder" "root without setpriv cannot run as an unprivileged user"
fi
chmod 755 locked

# --- An immutable target, and an immutable folder (chattr +i) ---

mkdir frozen
printf 'old' > frozen/board.bin
if $is_root && chattr +i frozen/board.bin 2>>"$discarded"; then
    "$bin" -f -o frozen/board.bin board.txt 2> err.log
    check "immutable target exits 1" test $? -eq 1
    check "immutable target message" \
        test "$(cat err.log)" = "vorel-convert: frozen/board.bin: File access denied."
    check "immutable target unchanged" test "$(cat frozen/board.bin)" = old
    chattr -i frozen/board.bin
    chattr +i frozen
    "$bin" -f -o frozen/board.bin board.txt 2> err.log
    check "immutable folder exits 1" test $? -eq 1
    check "immutable folder message" \
        test "$(cat err.log)" = "vorel-convert: frozen/board.bin: File access denied."
    check "immutable folder unchanged" test "$(ls -A frozen)" = board.bin
    chattr -i frozen
else
    skip "immutable target" "chattr +i needs root and a file system that has the attribute"
fi

# --- A full file system, and a multi-GB image onto a small one ---

if $can_unshare; then
    # A 4 GiB image that fills every 4 KiB block it has: fifteen zero blocks, then a data line,
    # again and again (120 MB of dump). And 16 Mi lines of STE: a 64 MiB dump of a 4 GiB image
    # that is one hole.
    period=$(printf 'STE\n%.0s' $(seq 15))$'\n''01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10'
    yes "$period" | head -n $((16 * 1114112)) > huge.txt
    yes STE | head -n 16777216 > ste.txt
    mkdir small
    export bin have_time
    # The tmpfs exists only in a private mount namespace; what is to be checked is copied out.
    unshare -m --propagation private bash -c '
        mount -t tmpfs -o size=256k tmpfs small || exit 99
        printf old > small/board.bin
        head -c 1M /dev/zero > small/filler 2> filler.err
        "$bin" -f -o small/board.bin board.txt 2> full.err
        echo $? > full.rc
        cat small/board.bin > full.after
        ls -A small > full.names
        rm small/filler
        if $have_time; then
            /usr/bin/time -v -o huge.time "$bin" -f -o small/board.bin huge.txt 2> huge.err
        else
            "$bin" -f -o small/board.bin huge.txt 2> huge.err
        fi
        echo $? > huge.rc
        cat small/board.bin > huge.after
        ls -A small > huge.names
        "$bin" -o small/holes.bin ste.txt 2> holes.err
        echo $? > holes.rc
        stat -c "%s %b %B" small/holes.bin > holes.stat
        cmp -n 4294967296 small/holes.bin /dev/zero > holes.cmp 2>&1
        echo $? >> holes.cmp
    '
    if [ $? -eq 99 ]; then
        skip "full file system" "cannot mount a tmpfs"
    else
        check "full file system exits 1" test "$(cat full.rc)" -eq 1
        check "full file system message" \
            test "$(cat full.err)" = "vorel-convert: small/board.bin: Disk full."
        check "full file system keeps the old output" test "$(cat full.after)" = old
        check "full file system gets no file" test "$(cat full.names)" = "$(printf 'board.bin\nfiller')"
        check "4 GiB image onto 256 KiB exits 1" test "$(cat huge.rc)" -eq 1
        check "4 GiB image onto 256 KiB message" \
            test "$(cat huge.err)" = "vorel-convert: small/board.bin: Disk full."
        check "4 GiB image onto 256 KiB keeps the old output" test "$(cat huge.after)" = old
        check "4 GiB image onto 256 KiB leaves nothing" test "$(cat huge.names)" = board.bin
        check_rss "4 GiB image onto 256 KiB: bounded memory" huge.time
        # Runs of zero blocks leave holes, which take no room on the file system.
        check "4 GiB of zero blocks onto 256 KiB exits 0" test "$(cat holes.rc)" -eq 0
        read -r size blocks block_size < holes.stat
        check "4 GiB of zero blocks onto 256 KiB is 4 GiB" test "$size" -eq 4294967296
        check "4 GiB of zero blocks onto 256 KiB is holes" test $((blocks * block_size)) -le 262144
        check "4 GiB of zero blocks onto 256 KiB is zeros" test "$(tail -n 1 holes.cmp)" -eq 0
    fi
    rm -f ste.txt huge.txt
else
    skip "full file system" "needs root and unshare -m for a private tmpfs"
fi

# --- Huge and hostile inputs ---

# A 1 GiB line without LF after a valid data line's columns (sparse: NUL bytes cost no disk),
# then a zero-block line.
printf '%s' "${line:0:47}" > longline.txt
truncate -s 1G longline.txt
printf '\nSTE' >> longline.txt
timed longline.time "$bin" -o longline.bin longline.txt 2> err.log
check "1 GiB line converts" test $? -eq 0
check "1 GiB line image" test "$(xxd -p longline.bin | tr -d '\n')" = \
    "000102030405060708090a0b0c0d0e0f$(printf '%0512d' 0)"
check_rss "1 GiB line: bounded memory" longline.time
rm -f longline.txt

truncate -s 256M zeros.txt
printf 'old' > zeros.bin
timed zeros.time "$bin" -f zeros.txt 2> err.log
check "NUL bytes exit 1" test $? -eq 1
check "NUL bytes message" \
    test "$(cat err.log)" = "vorel-convert: zeros.txt: Line 1, column 1: not a hexadecimal digit."
check "NUL bytes keep the old output" test "$(cat zeros.bin)" = old
check_rss "NUL bytes: bounded memory" zeros.time
rm -f zeros.txt

cp "$bin" program.exe
"$bin" -o program.bin program.exe 2> err.log
check "binary input exits 1" test $? -eq 1
check "binary input message" grep -Eqx \
    'vorel-convert: program.exe: Line [0-9]+(: too short for 16 hex pairs|, column [0-9]+: not a hexadecimal digit)\.' \
    err.log
check "binary input creates nothing" test ! -e program.bin
check "no temporary file left by the hostile inputs" no_temporary_left .

# --- SIGKILL at random moments of a large conversion ---

# 60000 x (16 + 256) bytes: a 16 MB image, long enough to be killed at any stage.
for _ in $(seq 60000); do printf '%s\nSTE\n' "$line"; done > large.txt
"$bin" -f -o new.bin large.txt # the second run, timed, finds the dump in the page cache like the others
start=$(date +%s%N)
"$bin" -f -o new.bin large.txt
elapsed_ms=$((($(date +%s%N) - start) / 1000000 + 1))
kills=12
stale=0
became_new=0
for i in $(seq $kills); do
    printf 'old' > large.bin
    "$bin" -f -o large.bin large.txt &
    pid=$!
    delay_ms=$((RANDOM % (elapsed_ms * 3 / 4 + 1)))
    sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
    kill -KILL $pid 2>> "$discarded"
    wait $pid 2>> "$discarded"
    if cmp -s large.bin new.bin; then
        became_new=$((became_new + 1))
    else
        check "killed run $i after ${delay_ms} ms leaves the old output or the whole new image" \
            test "$(cat large.bin)" = old
    fi
    left=$(find . -maxdepth 1 -name '.large.bin.*.tmp' | wc -l)
    stale=$((stale + left))
    find . -maxdepth 1 -name '.large.bin.*.tmp' -delete
done
echo "note: SIGKILL: $kills runs of about $elapsed_ms ms; $became_new left the new image," \
    "$((kills - became_new)) the old one; $stale stale temporary files left behind"

# --- Another program changes the output's name while the run is stopped (SIGSTOP/SIGCONT) ---

# The run is stopped the moment its temporary file shows up, a link is planted where the image
# is to go, and the run continues: it must refuse, and the file the link points to stay as it
# was. A run that finished before it could be stopped is tried again.
mkdir shared
cp large.txt large.before
printf 'read-only' > ro.bin
chmod 444 ro.bin
changed="Changed by another program during the conversion; not replaced."
for race in "link to the input:../large.txt:large.txt:large.before" \
            "link to a read-only file:../ro.bin:ro.bin:"; do
    IFS=: read -r name link_to victim victim_copy <<< "$race"
    [ -n "$victim_copy" ] || { cp "$victim" victim.before; victim_copy=victim.before; }
    stopped=false
    for try in 1 2 3 4 5; do
        rm -f shared/out2.bin
        "$bin" -o shared/out2.bin large.txt 2> err.log &
        pid=$!
        until compgen -G 'shared/.out2.bin.*.tmp' >> "$discarded" || ! kill -0 $pid 2>> "$discarded"; do :; done
        kill -STOP $pid 2>> "$discarded"
        if compgen -G 'shared/.out2.bin.*.tmp' >> "$discarded"; then
            stopped=true
            ln -s "$link_to" shared/out2.bin
            kill -CONT $pid
            wait $pid
            status=$?
            break
        fi
        kill -CONT $pid 2>> "$discarded"
        wait $pid
    done
    if ! $stopped; then
        skip "SIGSTOP race, $name" "every run finished before it could be stopped"
        continue
    fi
    echo "note: SIGSTOP race, $name: stopped in mid-run at try $try"
    check "SIGSTOP race, $name: exits 1" test "$status" -eq 1
    check "SIGSTOP race, $name: message" \
        test "$(cat err.log)" = "vorel-convert: shared/out2.bin: $changed"
    check "SIGSTOP race, $name: $victim unchanged" cmp -s "$victim" "$victim_copy"
    check "SIGSTOP race, $name: the link stays" test -L shared/out2.bin
    check "SIGSTOP race, $name: no temporary file left" no_temporary_left shared
done
chmod 644 ro.bin

echo "real faults: $passes passed, $failures failed, $skips skipped"
[ $failures -eq 0 ]
