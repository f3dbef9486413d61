#!/usr/bin/env bash
# Run by deb_test.sh as mmdebstrap's customize hook on a fresh Debian 12 root: installs the
# packages with apt-get as a user would, each alone, both together, and over the single package
# of earlier versions; runs the programs; removes them and compares the root's files before and
# after each removal; runs the packages' autopkgtest.
#   deb_in_root.sh ROOT
# Environment: VOREL_WORK, deb_test.sh's folder, holding vorel-convert.deb and vorel-converter.deb,
# their paths (vorel-convert.list, vorel-converter.list; directories ending in "/"), old.deb,
# the stand-in for the single package, and source/debian, the source package's debian/;
# VOREL_DISPLAY, the number of deb_test.sh's X server; VOREL_WINDOW_SYSTEM, a pattern for the
# names of Qt's and a window system's packages.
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

installed_packages() {
    in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sed -n 's/^ii  *//p' | sort
}

# apt-get install of packages in /tmp/check, Recommends left out: whatever the programs need has
# to come in through Depends. apt's output is shown when it fails.
apt_install() { # label, package...
    local label=$1 package files=()
    shift
    for package in "$@"; do
        files+=("/tmp/check/$package.deb")
    done
    in_root apt-get install -y -q --no-install-recommends "${files[@]}" >"$checks/install.log" 2>&1
    local status=$?
    [ "$status" -eq 0 ] || cat "$checks/install.log" >&2
    check "$label: apt-get install succeeds" test "$status" -eq 0
}

cli_runs() { # label
    rm -f "$checks/dump.bin"
    check "$1: vorel-convert --version says 2.01" \
        test "$(in_root vorel-convert --version)" = "vorel-convert 2.01"
    check "$1: vorel-convert converts a dump" in_root vorel-convert /tmp/check/dump.txt
    check "$1: the image beside it is the one the dump describes" \
        cmp "$checks/dump.bin" "$checks/expected.bin"
}

# The desktop program on Qt's offscreen platform. Qt, asked to log its accessibility cache, logs
# each widget as it is shown; the program has shown its open dialog when that log names a file
# dialog called "Open file" that is not invisible. The log is read line by line as the program
# writes it, so the wait ends the moment the dialog is up (or the program ends).
gui_offscreen_runs() { # label
    rm -f "$checks/gui.log"
    mkfifo "$checks/gui.log"
    # Started without a function or subshell between: chroot, env and sh each replace themselves
    # with the next, so $! is the program itself and the kill below reaches it.
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp/check/home \
        XDG_RUNTIME_DIR=/tmp/check/run QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES=qt.accessibility.cache.debug=true \
        sh -c 'cd /tmp/check && exec vorel-converter' >"$checks/gui.out" 2>"$checks/gui.log" &
    local gui=$! shown=false line
    while IFS= read -r -t 60 line; do
        case $line in
        *invisible*) ;;
        *'name="Open file" role=Dialog'*obj=QFileDialog*) shown=true && break ;;
        esac
    done <"$checks/gui.log"
    kill "$gui" 2>>"$checks/gui.out"
    wait "$gui"
    check "$1: the desktop program shows its open dialog offscreen" $shown
}

# The desktop program on X11, as on a desktop: it chooses the platform from DISPLAY alone. Its
# open dialog is shown when the X server has a visible window of that title (the server is the
# test's own: nothing else makes windows there).
gui_x11_runs() { # label
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp/check/home \
        XDG_RUNTIME_DIR=/tmp/check/run DISPLAY=":$VOREL_DISPLAY" \
        sh -c 'cd /tmp/check && exec vorel-converter' >"$checks/x11.out" 2>&1 &
    local gui=$!
    DISPLAY=":$VOREL_DISPLAY" timeout 60 xdotool search --sync --onlyvisible --name '^Open file$' \
        >"$checks/x11.windows"
    local status=$?
    kill "$gui" 2>>"$checks/x11.out"
    wait "$gui"
    [ "$status" -eq 0 ] || cat "$checks/x11.out" >&2
    check "$1: the desktop program shows its open dialog on X11" test "$status" -eq 0
}

# apt-get remove of packages: every file of theirs goes, nothing else does, nothing new appears,
# and a folder of theirs stays only while it holds something of another package.
apt_remove() { # label, package...
    local label=$1 package
    shift
    for package in "$@"; do cat "$work/$package.list"; done | sort -u >"$checks/removed.paths"
    grep -v '/$' "$checks/removed.paths" >"$checks/package.files"
    grep '/$' "$checks/removed.paths" | sed 's|/$||' | sort >"$checks/package.folders"
    sed 's|/$||' "$checks/removed.paths" | sort >"$checks/package.paths"
    root_files >"$checks/installed.list"
    in_root apt-get remove -y -q "$@" >"$checks/remove.log" 2>&1
    local status=$?
    [ "$status" -eq 0 ] || cat "$checks/remove.log" >&2
    check "$label: apt-get remove succeeds" test "$status" -eq 0
    root_files >"$checks/removed.list"
    check "$label: every file of the packages was installed" \
        test -z "$(comm -23 "$checks/package.files" "$checks/installed.list")"
    check "$label: apt-get remove takes every file of the packages away" \
        test -z "$(comm -12 "$checks/package.files" "$checks/removed.list")"
    check "$label: apt-get remove takes nothing else away" \
        test -z "$(comm -23 "$checks/installed.list" "$checks/removed.list" |
            comm -23 - "$checks/package.paths")"
    check "$label: apt-get remove leaves nothing new" \
        test -z "$(comm -13 "$checks/installed.list" "$checks/removed.list")"
    local leftover=() folder
    while IFS= read -r folder; do
        [ -z "$(ls -A "$root$folder")" ] && leftover+=("$folder")
    done < <(comm -12 "$checks/package.folders" "$checks/removed.list")
    check "$label: apt-get remove leaves no empty folder of the packages" \
        test ${#leftover[@]} -eq 0
}

mkdir -p "$checks/home" "$checks/run"
chmod 700 "$checks/run"
cp "$work"/*.deb "$checks/"
write_fixture "$checks"

# The command line alone brings no Qt and no window system: only what came in is listed.
before=$(installed_packages)
apt_install "vorel-convert alone" vorel-convert
came_in=$(comm -13 <(echo "$before") <(installed_packages) | tr '\n' ' ')
echo "vorel-convert alone: packages that came in: $came_in"
echo "vorel-convert alone: installed size $(in_root dpkg-query -W -f='${Installed-Size}' \
    vorel-convert) KiB"
check "vorel-convert alone brings no package of Qt or a window system" \
    test -z "$(tr ' ' '\n' <<<"$came_in" | grep -E "$VOREL_WINDOW_SYSTEM")"
cli_runs "vorel-convert alone"
apt_remove "vorel-convert alone" vorel-convert

# The desktop program alone: it needs the command line for nothing.
before=$(installed_packages)
apt_install "vorel-converter alone" vorel-converter
came_in=$(comm -13 <(echo "$before") <(installed_packages))
echo "vorel-converter alone: $(wc -l <<<"$came_in") packages came in"
check "vorel-converter alone: vorel-convert stays out" \
    test -z "$(installed_packages | grep -x vorel-convert)"
gui_offscreen_runs "vorel-converter alone"
gui_x11_runs "vorel-converter alone"
apt_remove "vorel-converter alone" vorel-converter

apt_install "both" vorel-convert vorel-converter
cli_runs "both"
gui_offscreen_runs "both"
apt_remove "both" vorel-convert vorel-converter

# Over the single package of earlier versions, as apt upgrades it: its vorel-convert goes to the
# package of that name.
upgrade="over the single package"
in_root dpkg -i /tmp/check/old.deb >"$checks/old.log" 2>&1 || cat "$checks/old.log" >&2
apt_install "$upgrade" vorel-convert vorel-converter
check "$upgrade: /usr/bin/vorel-convert is vorel-convert's" \
    test "$(in_root dpkg-query -S /usr/bin/vorel-convert)" = "vorel-convert: /usr/bin/vorel-convert"
check "$upgrade: the old package is upgraded" \
    test "$(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Version}' vorel-converter)" = \
    "ii  $(dpkg-deb --field "$work/vorel-converter.deb" Version)"
cli_runs "$upgrade"
apt_remove "$upgrade" vorel-convert vorel-converter

# The same by dpkg in the order in which apt might take it, vorel-convert first: it takes the old
# package's files over (Replaces) and leaves the old package unconfigured until that is upgraded
# too (Breaks; --auto-deconfigure is what apt gives dpkg for it).
takeover="vorel-convert over the single package"
in_root dpkg -i /tmp/check/old.deb >"$checks/old.log" 2>&1 || cat "$checks/old.log" >&2
in_root dpkg --auto-deconfigure --unpack /tmp/check/vorel-convert.deb >"$checks/takeover.log" 2>&1
status=$?
[ "$status" -eq 0 ] || cat "$checks/takeover.log" >&2
check "$takeover: dpkg lets it take the files over" test "$status" -eq 0
check "$takeover: /usr/bin/vorel-convert is vorel-convert's" \
    test "$(in_root dpkg-query -S /usr/bin/vorel-convert)" = "vorel-convert: /usr/bin/vorel-convert"
check "$takeover: the old package waits for its upgrade" \
    test "$(in_root dpkg-query -W -f='${db:Status-Abbrev}' vorel-converter)" != "ii "
in_root apt-get install -f -y -q --no-install-recommends /tmp/check/vorel-converter.deb \
    >"$checks/install.log" 2>&1
status=$?
[ "$status" -eq 0 ] || cat "$checks/install.log" >&2
check "$takeover: apt-get completes the upgrade" test "$status" -eq 0
check "$takeover: both packages are installed" \
    test "$(installed_packages | grep '^vorel-convert' | tr '\n' ' ')" = "vorel-convert vorel-converter "
apt_remove "$takeover" vorel-convert vorel-converter

# The packages' autopkgtest (debian/tests), as Debian's CI runs it, with autopkgtest's null
# runner: this root is the testbed, and autopkgtest installs the two .debs in it for the tests.
in_root apt-get install -y -q --no-install-recommends autopkgtest >"$checks/install.log" 2>&1 ||
    cat "$checks/install.log" >&2
cp -r "$work/source" "$checks/source"
in_root autopkgtest --output-dir /tmp/check/autopkgtest /tmp/check/vorel-convert.deb \
    /tmp/check/vorel-converter.deb /tmp/check/source/ -- null >"$checks/autopkgtest.log" 2>&1
status=$?
[ "$status" -eq 0 ] || cat "$checks/autopkgtest.log" >&2
for test in round-trip desktop-version; do
    echo "autopkgtest $test: $(cat "$checks/autopkgtest/$test-stdout" 2>&1)"
done
sed 's/^/autopkgtest: /' "$checks/autopkgtest/summary"
check "autopkgtest passes" test "$status" -eq 0
check "autopkgtest ran both tests, and both passed" \
    test "$(grep -cE '^(round-trip|desktop-version) +PASS' "$checks/autopkgtest/summary")" -eq 2

echo "packages (Debian 12 root): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
