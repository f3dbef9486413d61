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
# Beside the first build, as the build folder is where the space for a build is; a deeper path.
second=$(dirname "$first")/deb-rebuild/in/a/folder/of/another/length
rm -rf "$(dirname "$first")/deb-rebuild"

(
    umask 0002
    # A time zone of +14 hours, given in full so that it needs no time zone data.
    export TZ=KIR-14 LANG=C.UTF-8 LC_ALL=C.UTF-8
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
        "$here/../../tools/build-deb.sh" "$second" >"$(dirname "$first")/deb-rebuild.log"
)
check "the second build succeeds" test $? -eq 0

# Every .deb of either build, the -dbgsym ones included, by name.
(cd "$first" && ls -- *.deb) >"$second/first.list"
(cd "$second" && ls -- *.deb) >"$second/second.list"
check "both builds make the same packages" diff "$second/first.list" "$second/second.list"
while IFS= read -r deb; do
    if cmp -s "$first/$deb" "$second/$deb"; then
        echo "reproducible: $deb ($(sha256sum <"$first/$deb" | cut -c 1-16))"
        check "$deb is the same in both builds" true
        continue
    fi
    check "$deb is the same in both builds" false
    # Where they differ: the control fields and the entries' metadata, then the files' contents.
    for build in first second; do
        folder=$([ "$build" = first ] && echo "$first" || echo "$second")
        mkdir -p "$second/diff/$build"
        dpkg-deb -R "$folder/$deb" "$second/diff/$build/$deb"
        dpkg-deb --fsys-tarfile "$folder/$deb" | tar -tv --full-time >"$second/diff/$build/$deb.tar"
    done
    diff "$second/diff/first/$deb.tar" "$second/diff/second/$deb.tar" >&2
    diff -r "$second/diff/first/$deb" "$second/diff/second/$deb" >&2
done <"$second/first.list"

echo "packages (reproducible): $passes passed, $failures failed"
[ "$failures" -eq 0 ] && rm -rf "$(dirname "$first")/deb-rebuild"
[ "$failures" -eq 0 ]
