#!/usr/bin/env bash
# The Debian packages as people get them, from the folder tools/build-deb.sh built them in. Here:
# lintian finds no warning or error in the source and binary packages, the build used Debian's
# hardening flags and the programs carry them, the control fields say what Debian expects, and
# each package holds exactly its install component of `cmake --install`. Then in a throwaway
# Debian 12 root that mmdebstrap makes under the temporary folder, never on this machine (its Qt
# would hide a missing dependency): each package installs alone and both together with apt-get,
# the programs run, apt-get remove takes their files away again, and the packages pass their
# autopkgtest (deb_in_root.sh).
#   deb_test.sh FOLDER
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
folder=$(realpath "$1")
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb"
    # --one-file-system: should mmdebstrap die in mid-run with a file system still mounted in the
    # root, nothing of the machine's is removed through it.
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

changes=$(echo "$folder"/vorel-converter_*.changes)
version=$(sed -n 's/^Version: //p' "$changes")
arch=$(dpkg --print-architecture)
packages=(vorel-convert vorel-converter)
deb() { echo "$folder/${1}_${version}_$arch.deb"; }
for package in "${packages[@]}"; do
    [ -f "$(deb "$package")" ] || { echo "FAIL: no $(deb "$package")" >&2; exit 1; }
done
tree=$folder/vorel-converter-${version%-*}
build=$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)

# lintian on the source package and every binary one it made. Tags that cannot be mended outside
# Debian are overridden, each with its reason (debian/source/lintian-overrides,
# debian/*.lintian-overrides); the output shows them as "O:".
# (--fail-on would count the overridden ones too, so its output is read instead.)
echo "lintian --pedantic $(basename "$changes"):"
lintian --pedantic --display-info --display-experimental --show-overrides "$changes" \
    >"$work/lintian.log" 2>&1
check "lintian runs" test $? -eq 0
grep -v 'running with root privileges' "$work/lintian.log"
check "lintian finds no warning or error" test -z "$(grep -E '^(E|W): ' "$work/lintian.log")"

# The compiler and linker lines of the build log carry every flag dpkg-buildflags gives (CMake
# adds none that would undo them), and the programs show them.
check "the build used Debian's hardening flags" blhc --bindnow "$folder/build.log"
for package in "${packages[@]}"; do
    dpkg-deb -x "$(deb "$package")" "$work/unpacked"
done
for program in vorel-convert vorel-converter; do
    binary=$work/unpacked/usr/bin/$program
    # Control-flow protection is no dpkg-buildflags feature in Debian 12, so it is not asked of
    # the program either.
    check "$program is hardened" hardening-check --quiet --nocfprotection "$binary"
    check "$program has no .comment section" \
        test -z "$(readelf -S -W "$binary" | grep -F ' .comment ')"
done

field() { dpkg-deb --field "$(deb "$1")" "$2"; }
project_version=$(sed -n 's/^project(VorelConverter VERSION \([0-9.]*\) .*/\1/p' \
    "$here/../../CMakeLists.txt")
check "the upstream version is the program's" test "${version%-*}" = "$project_version"
for package in "${packages[@]}"; do
    check "$package: the description shows 2.01" grep -q '2\.01' <<<"$(field "$package" Description)"
    check "$package: the section is utils" test "$(field "$package" Section)" = utils
    check "$package: the maintainer is the developers" \
        grep -qE '^Vorel converter developers <[^@ ]+@[^@ ]+>$' <<<"$(field "$package" Maintainer)"
    check "$package: the source package is vorel-converter" \
        test "$(field "$package" Source)" = vorel-converter -o "$package" = vorel-converter
done
# vorel-convert depends on shared libraries only, and on none of Qt or a window system.
depended() { tr ',|' '\n\n' <<<"$1" | sed 's/^ *//; s/[ (].*//' | grep -v '^$'; }
export VOREL_WINDOW_SYSTEM='qt|x11|xcb|^libgl|^libegl|wayland|drm|mesa|llvm|fontconfig|freetype|glib'
convert_depends=$(field vorel-convert Depends)
check "vorel-convert: its dependencies come from its binary" \
    grep -qE '(^|, )libc6 \(>= [^)]*\)' <<<"$convert_depends"
check "vorel-convert: it depends on libraries only" \
    test -z "$(depended "$convert_depends" | grep -v '^lib')"
check "vorel-convert: it depends on no library of Qt or a window system" \
    test -z "$(depended "$convert_depends" | grep -E "$VOREL_WINDOW_SYSTEM")"
for relation in Breaks Replaces; do
    check "vorel-convert: $relation the single package of earlier versions" \
        test "$(field vorel-convert "$relation")" = "vorel-converter (<< 2.1.0.0-1)"
done
check "vorel-converter: its dependencies come from its binary" \
    grep -qE '(^|, )libqt6widgets6 \(>= [^)]*\)' <<<"$(field vorel-converter Depends)"
check "vorel-converter: it recommends the command line, Qt's translations and Wayland plugin" \
    test "$(field vorel-converter Recommends)" = "vorel-convert, qt6-translations-l10n, qt6-wayland"
for package in "${packages[@]}"; do
    echo "$package: Depends: $(field "$package" Depends)"
    echo "$package: Recommends: $(field "$package" Recommends)"
    echo "$package: Installed-Size: $(field "$package" Installed-Size) KiB"
done

# What each package holds: the paths of its entries, directories ending in "/".
for package in "${packages[@]}"; do
    dpkg-deb --fsys-tarfile "$(deb "$package")" | tar -t | sed 's|^\./|/|' | sort \
        >"$work/$package.list"
done
# The files of install components, as `cmake --install` puts them under /usr; the packages'
# manual pages are compressed.
staged_files() { # component, or nothing for all of them
    rm -rf "$work/staged"
    DESTDIR="$work/staged" cmake --install "$build" ${1:+--component "$1"} >"$work/install.log"
    (cd "$work/staged" && find . ! -type d) | sed 's|^\.||' |
        sed 's|^\(/usr/share/man/.*[^z]\)$|\1.gz|' | sort
}
# Each package is its component, and what Debian's own steps add: its documentation folder and
# its lintian overrides.
for package in "${packages[@]}"; do
    staged_files "$package" >"$work/$package.staged"
    grep -v '/$' "$work/$package.list" | grep -v "^/usr/share/doc/$package/" |
        grep -vx "/usr/share/lintian/overrides/$package" >"$work/$package.files"
    check "$package holds its component of cmake --install" \
        diff "$work/$package.staged" "$work/$package.files"
    for document in copyright changelog.gz changelog.Debian.gz examples/board.txt; do
        check "$package holds /usr/share/doc/$package/$document" \
            grep -qx "/usr/share/doc/$package/$document" "$work/$package.list"
    done
done
# Every file of `cmake --install` is in one of the packages, but for the documents the component
# doc installs for an install from a build, which Debian's steps give each package instead.
staged_files doc >"$work/doc.staged"
staged_files >"$work/all.staged"
check "cmake --install installs nothing that neither package holds" \
    diff "$work/all.staged" <(sort "$work/vorel-convert.staged" "$work/vorel-converter.staged" \
        "$work/doc.staged")
for wanted in /usr/bin/vorel-convert /usr/share/man/man1/vorel-convert.1.gz; do
    check "vorel-convert holds $wanted" grep -qx "$wanted" "$work/vorel-convert.files"
done
for wanted in /usr/bin/vorel-converter /usr/share/man/man1/vorel-converter.1.gz \
    /usr/share/applications/vorel-converter.desktop \
    /usr/share/metainfo/invalid.vorel_converter.converter.metainfo.xml \
    /usr/share/icons/hicolor/32x32/apps/vorel-converter.png \
    /usr/share/icons/hicolor/scalable/apps/vorel-converter.svg; do
    check "vorel-converter holds $wanted" grep -qx "$wanted" "$work/vorel-converter.files"
done
packaged() { cat "$work/unpacked$1"; }
metainfo=$(packaged /usr/share/metainfo/invalid.vorel_converter.converter.metainfo.xml)
check "the metainfo shows release 2.01" grep -q '<release version="2\.01"' <<<"$metainfo"
check "the metainfo names the MIT licence" grep -q '<project_license>MIT<' <<<"$metainfo"
for package in "${packages[@]}"; do
    check "$package: the copyright file is debian/copyright" \
        cmp "$work/unpacked/usr/share/doc/$package/copyright" "$here/../../debian/copyright"
done
check "the copyright file is machine-readable" \
    grep -q '^Format: .*/copyright-format/1\.0/$' "$here/../../debian/copyright"

# A stand-in for the single package of earlier versions, which held both programs: what moved to
# vorel-convert, under the old name and version.
old=$work/old
mkdir -p "$old/DEBIAN" "$old/usr/bin" "$old/usr/share/man/man1"
for program in vorel-convert vorel-converter; do
    printf '#!/bin/sh\necho "%s of the single package"\n' "$program" >"$old/usr/bin/$program"
    chmod 755 "$old/usr/bin/$program"
done
printf '.TH VOREL-CONVERT 1\n' | gzip -9n >"$old/usr/share/man/man1/vorel-convert.1.gz"
cat >"$old/DEBIAN/control" <<EOF
Package: vorel-converter
Version: $project_version
Architecture: $arch
Maintainer: $(field vorel-converter Maintainer)
Description: stand-in for the single package of earlier versions
EOF
dpkg-deb --root-owner-group -b "$old" "$work/old.deb" >"$work/old.log"
for package in "${packages[@]}"; do
    cp "$(deb "$package")" "$work/$package.deb"
done

# The root: Debian 12 from the archive this machine's apt uses, read from its sources at run time.
# Only what apt needs; the packages bring the rest.
. "$here/../../tools/debian-sources.sh"
debian_sources || exit 1

# The source package's debian/ for autopkgtest in the root: its tests (debian/tests) on the
# installed packages.
mkdir "$work/source"
cp -r "$tree/debian" "$work/source/"

# An X server of the test's own for the desktop program in the root: the root shares this
# machine's network namespace, so its X clients reach the server's abstract socket. Xvfb names
# the display's number on the descriptor once it accepts clients.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 30 display <"$work/displayfd"; then
    cat "$work/xvfb.log" >&2
    echo "FAIL: Xvfb did not start" >&2
    exit 1
fi

# The checks in the root run as mmdebstrap's last hook, while its /proc, /sys and /dev are mounted.
export VOREL_IN_ROOT=$here/deb_in_root.sh VOREL_WORK=$work VOREL_DISPLAY=$display
mmdebstrap --variant=apt --quiet --aptopt='Acquire::Retries "3"' \
    --customize-hook='bash "$VOREL_IN_ROOT" "$1"' \
    bookworm "$work/root" "${sources[@]}"
status=$?
check "the packages install, run and are removed in a Debian 12 root" test "$status" -eq 0

echo "packages (.deb): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
