#!/usr/bin/env bash
# The .deb as people get it. Here: lintian reports no error, the control fields say what Debian
# expects, and the package holds exactly what `cmake --install` installs. Then in a throwaway
# Debian 12 root that mmdebstrap makes under the temporary folder, never on this machine (its Qt
# would hide a missing dependency): the package installs with apt-get, both programs run, and
# apt-get remove takes its files away again (deb_in_root.sh).
#   deb_test.sh DEB BUILD_FOLDER    (BUILD_FOLDER: the build CPack packed, installed under /usr)
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
deb=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d)
# --one-file-system: should mmdebstrap die in mid-run with a file system still mounted in the
# root, nothing of the machine's is removed through it.
trap 'rm -rf --one-file-system "$work"' EXIT

echo "lintian $(basename "$deb"):"
check "lintian reports no error" lintian --fail-on error --display-info "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
project_version=$(sed -n 's/^project(VorelConverter VERSION \([0-9.]*\) .*/\1/p' \
    "$here/../../CMakeLists.txt")
check "the version is the program's" test "$(field Version)" = "$project_version"
check "the description shows 2.01" grep -q '2\.01' <<<"$(field Description)"
check "the section is utils" test "$(field Section)" = utils
check "the maintainer is the developers" \
    grep -qE '^Vorel converter developers <[^@ ]+@[^@ ]+>$' <<<"$(field Maintainer)"
check "the dependencies come from the binaries" \
    grep -qE '(^|, )libc6 \(>= [^)]*\).*libqt6widgets6 \(>= [^)]*\)' <<<"$(field Depends)"

# What the package holds: the paths of its entries, directories ending in "/".
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | sort >"$work/deb.list"
grep -v '/$' "$work/deb.list" >"$work/deb.files"
# What the install rules install; the package's manual pages are compressed.
DESTDIR="$work/staged" cmake --install "$build" >"$work/install.log"
(cd "$work/staged" && find . ! -type d) | sed 's|^\.||' |
    sed 's|^\(/usr/share/man/.*[^z]\)$|\1.gz|' | sort >"$work/staged.files"
check "the package holds what cmake --install installs" diff "$work/staged.files" "$work/deb.files"
for wanted in /usr/bin/vorel-convert /usr/bin/vorel-converter \
    /usr/share/applications/vorel-converter.desktop \
    /usr/share/metainfo/invalid.vorel_converter.converter.metainfo.xml \
    /usr/share/doc/vorel-converter/copyright /usr/share/doc/vorel-converter/changelog.gz; do
    check "the package holds $wanted" grep -qx "$wanted" "$work/deb.files"
done
check "the package holds the icon" grep -q '^/usr/share/icons/hicolor/.*/apps/vorel-converter\.' \
    "$work/deb.files"
check "every manual page is compressed" \
    test -z "$(grep '^/usr/share/man/' "$work/deb.files" | grep -v '\.gz$')"
packaged() { dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$1"; }
metainfo=$(packaged /usr/share/metainfo/invalid.vorel_converter.converter.metainfo.xml)
check "the metainfo shows release 2.01" grep -q '<release version="2\.01"' <<<"$metainfo"
check "the metainfo names the MIT licence" grep -q '<project_license>MIT<' <<<"$metainfo"
copyright=$(packaged /usr/share/doc/vorel-converter/copyright)
check "the copyright file is machine-readable" \
    grep -q '^Format: .*/copyright-format/1\.0/$' <<<"$copyright"

# The root: Debian 12 from the archive this machine's apt uses, read from its sources at run time.
# Only what apt needs; the package brings the rest.
archive_uris() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
        [ -f "$file" ] || continue
        case $file in
        *.sources) sed -n 's/^URIs:[[:space:]]*//p' "$file" | tr ' ' '\n' ;;
        *.list)
            sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]*\)\?\([^[:space:]]\+\).*/\2/p' "$file"
            ;;
        esac
    done | sed 's|/*$||'
}
archive=$(archive_uris | grep -m 1 '/debian$' || true)
security=$(archive_uris | grep -m 1 '/debian-security$' || true)
if [ -z "$archive" ]; then
    echo "FAIL: no Debian archive in this machine's apt sources" >&2
    exit 1
fi
sources=("deb $archive bookworm main" "deb $archive bookworm-updates main")
[ -n "$security" ] && sources+=("deb $security bookworm-security main")

# The checks in the root run as mmdebstrap's last hook, while its /proc, /sys and /dev are mounted.
export VOREL_IN_ROOT=$here/deb_in_root.sh VOREL_DEB=$deb VOREL_WORK=$work
mmdebstrap --variant=apt --quiet --aptopt='Acquire::Retries "3"' \
    --customize-hook='bash "$VOREL_IN_ROOT" "$1"' \
    bookworm "$work/root" "${sources[@]}"
status=$?
check "the package installs, runs and is removed in a Debian 12 root" test "$status" -eq 0

echo "packages (.deb): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
