#!/usr/bin/env bash
# The .debs are reproducible, and the source package builds with its tests where Debian builds
# it: a second build of the same source, in a root made from the same clean tarball as the first
# (tools/deb-root.sh), as a plain user, with the tests (the first build has none), in a folder of
# another path and length, later, with another umask, time zone and locale (German: the first
# build's is C.UTF-8), gives .debs that are the same byte for byte as the first build's. The
# packages' time stamps come from debian/changelog (SOURCE_DATE_EPOCH, which dh sets), the build
# path is mapped away (dpkg-buildflags' -ffile-prefix-map), and rcc and gzip write no time of
# their own. After the build, in the same root, the command line's end-to-end scripts run once
# more with the German locale, as a developer in that language runs them.
# With --host-arch ARCH, the first build is a cross build for ARCH (tools/build-deb.sh --host-arch)
# and so is the second: without the tests, which cannot run on this machine, and so without the
# scripts after it, but otherwise as above.
#   deb_reproducible.sh [--host-arch ARCH] FOLDER TARBALL   (FOLDER: the first build, made by
#                                                            tools/build-deb.sh from TARBALL)
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
host_arch=
if [ "${1:-}" = --host-arch ]; then
    host_arch=$2
    shift 2
fi
first=$(realpath "$1")
tarball=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
second=$work/in/a/folder/of/another/length

# Run in the built tree (tools/build-deb.sh --after), each script whatever the others gave.
scripts_in_german='status=0
for script in cli round_trip targets; do
    echo "tests/cli/${script}_test.sh with LC_ALL=$LC_ALL:"
    bash "tests/cli/${script}_test.sh" obj-*/cli/vorel-convert || status=1
done
exit $status'
(
    umask 0002
    # A time zone of +14 hours, given in full so that it needs no time zone data.
    export TZ=KIR-14
    if [ -n "$host_arch" ]; then
        DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES="cross nocheck" \
            "$here/../../tools/build-deb.sh" --root "$tarball" --host-arch "$host_arch" \
            --locale de_DE.UTF-8 "$second"
    else
        DEB_BUILD_OPTIONS="parallel=$(nproc)" "$here/../../tools/build-deb.sh" --root "$tarball" \
            --locale de_DE.UTF-8 --after "$scripts_in_german" "$second"
    fi >"$work/build-deb.log" 2>&1
)
status=$?
[ "$status" -eq 0 ] || cat "$work/build-deb.log" >&2
if [ -n "$host_arch" ]; then
    check "the second cross build for $host_arch succeeds, in German, as a plain user" \
        test "$status" -eq 0
else
    check "the second build succeeds with its tests, in German, as a plain user" test "$status" -eq 0
fi
grep -E "^builder's locale" "$second/root.log"
check "the second build's root has the German locale" grep -q ' de_DE\.utf8' "$second/root.log"
if [ -z "$host_arch" ]; then
    echo "the second build's tests: $(grep -E '^[0-9]+% tests passed' "$second/build.log")"
    check "the second build ran the tests" grep -qE '^100% tests passed' "$second/build.log"
    grep -E '^tests/cli/|passed|failed' "$second/after.log"
    check "the command line's scripts pass in German" test "$(cat "$second/after.status")" = 0
fi

# Every .deb of either build, the -dbgsym ones included, by name.
(cd "$first" && ls -- *.deb) >"$work/first.list"
(cd "$second" && ls -- *.deb) >"$work/second.list"
check "both builds make the same packages" diff "$work/first.list" "$work/second.list"
while IFS= read -r deb; do
    same=false
    cmp -s "$first/$deb" "$second/$deb" && same=true
    check "$deb is the same in both builds" $same
    if $same; then
        echo "reproducible: $deb (sha256 $(sha256sum <"$first/$deb" | cut -c 1-16)...)"
        continue
    fi
    # Where they differ: the control fields and the entries' metadata, then the files' contents.
    for build in first second; do
        folder=$([ "$build" = first ] && echo "$first" || echo "$second")
        mkdir -p "$work/diff/$build"
        dpkg-deb -R "$folder/$deb" "$work/diff/$build/$deb"
        dpkg-deb --fsys-tarfile "$folder/$deb" | tar -tv --full-time >"$work/diff/$build/$deb.tar"
    done
    diff "$work/diff/first/$deb.tar" "$work/diff/second/$deb.tar" >&2
    diff -r "$work/diff/first/$deb" "$work/diff/second/$deb" >&2
done <"$work/first.list"

echo "packages (reproducible${host_arch:+, $host_arch}): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
