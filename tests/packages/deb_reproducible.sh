#!/usr/bin/env bash
# The .debs are reproducible: a second build of the same source, in a folder of another path and
# length, later, with another umask, time zone and locale, gives .debs that are the same byte for
# byte as the first build's. The packages' time stamps come from debian/changelog
# (SOURCE_DATE_EPOCH, which dh sets), the build path is mapped away (dpkg-buildflags'
# -ffile-prefix-map), and rcc and gzip write no time of their own.
#   deb_reproducible.sh FOLDER    (FOLDER: the first build, made by tools/build-deb.sh)
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
first=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
second=$work/in/a/folder/of/another/length

(
    umask 0002
    # A time zone of +14 hours, given in full so that it needs no time zone data.
    export TZ=KIR-14 LANG=C.UTF-8 LC_ALL=C.UTF-8
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
        "$here/../../tools/build-deb.sh" "$second" >"$work/build-deb.log"
)
status=$?
[ "$status" -eq 0 ] || cat "$work/build-deb.log" >&2
check "the second build succeeds" test "$status" -eq 0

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

echo "packages (reproducible): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
