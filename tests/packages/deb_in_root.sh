#!/usr/bin/env bash
# Run by deb_test.sh as mmdebstrap's customize hook on a fresh Debian 12 root: installs the package
# with apt-get as a user would, runs both programs, removes the package and compares the root's
# files before and after.
#   deb_in_root.sh ROOT
# Environment: VOREL_DEB, the package; VOREL_WORK, deb_test.sh's folder holding deb.list (the
# package's paths, directories ending in "/").
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
. "$here/fixture.sh"
root=$1
work=$VOREL_WORK
checks=$root/tmp/check

# A command in the root, with a plain environment: nothing of this machine's session leaks in.
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/check/home \
        XDG_RUNTIME_DIR=/tmp/check/run DEBIAN_FRONTEND=noninteractive "$@"
}

# The root's files and folders, but for those that change anyway: apt's and dpkg's state and
# logs under /var, the mounted /proc, /sys and /dev, and /tmp where the checks work.
root_files() {
    (cd "$root" && find . -xdev -mindepth 1 \( -path ./proc -o -path ./sys -o -path ./dev \
        -o -path ./run -o -path ./tmp -o -path ./var \) -prune -o -print) | sed 's|^\.||' | sort
}

mkdir -p "$checks/home" "$checks/run"
chmod 700 "$checks/run"
cp "$VOREL_DEB" "$checks/"
package=$(dpkg-deb --field "$VOREL_DEB" Package)

# Recommends left out: whatever the programs need has to come in through Depends. apt's output
# is shown when it fails.
if ! in_root apt-get install -y -q --no-install-recommends "/tmp/check/$(basename "$VOREL_DEB")" \
    >"$checks/install.log" 2>&1; then
    cat "$checks/install.log" >&2
    echo "FAIL: apt-get install of the package" >&2
    exit 1
fi
echo "apt-get installed $(grep -c '^Setting up' "$checks/install.log") packages with $package;" \
    "$(grep -m 1 '^Need to get' "$checks/install.log")"

check "vorel-convert --version says 2.01" \
    test "$(in_root vorel-convert --version)" = "vorel-convert 2.01"
write_fixture "$checks"
check "vorel-convert converts a dump" in_root vorel-convert /tmp/check/dump.txt
check "the image beside it is the one the dump describes" \
    cmp "$checks/dump.bin" "$checks/expected.bin"

# The desktop program on Qt's offscreen platform. Qt, asked to log its accessibility cache, logs
# each widget as it is shown; the program has shown its open dialog when that log names a file
# dialog called "Open file" that is not invisible. The log is read line by line as the program
# writes it, so the wait ends the moment the dialog is up (or the program ends).
mkfifo "$checks/gui.log"
# Started without a function or subshell between: chroot, env and sh each replace themselves with
# the next, so $! is the program itself and the kill below reaches it.
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp/check/home \
    XDG_RUNTIME_DIR=/tmp/check/run QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES=qt.accessibility.cache.debug=true \
    sh -c 'cd /tmp/check && exec vorel-converter' >"$checks/gui.out" 2>"$checks/gui.log" &
gui=$!
shown=false
while IFS= read -r -t 60 line; do
    case $line in
    *invisible*) ;;
    *'name="Open file" role=Dialog'*obj=QFileDialog*) shown=true && break ;;
    esac
done <"$checks/gui.log"
kill "$gui" 2>>"$checks/gui.out"
wait "$gui"
check "the desktop program shows its open dialog" $shown

# Removal: every file of the package goes, nothing else does, and nothing new appears.
grep -v '/$' "$work/deb.list" >"$checks/package.files"
grep '/$' "$work/deb.list" | sed 's|/$||' | sort >"$checks/package.folders"
sed 's|/$||' "$work/deb.list" | sort >"$checks/package.paths"
root_files >"$checks/installed.list"
in_root apt-get remove -y -q "$package" >"$checks/remove.log" 2>&1
status=$?
[ "$status" -eq 0 ] || cat "$checks/remove.log" >&2
check "apt-get remove succeeds" test "$status" -eq 0
root_files >"$checks/removed.list"
check "every file of the package was installed" \
    test -z "$(comm -23 "$checks/package.files" "$checks/installed.list")"
check "apt-get remove takes every file of the package away" \
    test -z "$(comm -12 "$checks/package.files" "$checks/removed.list")"
check "apt-get remove takes nothing else away" \
    test -z "$(comm -23 "$checks/installed.list" "$checks/removed.list" |
        comm -23 - "$checks/package.paths")"
check "apt-get remove leaves nothing new" \
    test -z "$(comm -13 "$checks/installed.list" "$checks/removed.list")"
# A folder of the package may stay only while it holds something of another package.
leftover=()
while IFS= read -r folder; do
    [ -z "$(ls -A "$root$folder")" ] && leftover+=("$folder")
done < <(comm -12 "$checks/package.folders" "$checks/removed.list")
check "apt-get remove leaves no empty folder of the package" test ${#leftover[@]} -eq 0

echo "packages (Debian 12 root): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
