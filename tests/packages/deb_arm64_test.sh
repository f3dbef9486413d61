#!/usr/bin/env bash
# The arm64 packages, cross-built (tools/build-deb.sh --host-arch arm64), as a 64-bit ARM Debian or
# Raspberry Pi OS gets them. Here: lintian finds no warning or error, the cross build used
# Debian's hardening flags and the programs carry them, and each package holds the same files as
# its amd64 build, byte for byte but for the programs (the icons that the build machine's tool
# makes among them), and depends on the same packages. Then the programs, unpacked from the .debs,
# run under qemu-aarch64-static, named on the command line (binfmt_misc need not be mounted), with
# the cross root's arm64 packages unpacked as their system (-L): vorel-convert converts dumps and
# writes them (-d) byte for byte as the amd64 program does with the same files, and the desktop
# program says its version without a display.
#   deb_arm64_test.sh FOLDER NATIVE_FOLDER TARBALL
# FOLDER: the cross build; NATIVE_FOLDER: the amd64 build of the same source (tools/build-deb.sh);
# TARBALL: the root of the cross build (tools/deb-root.sh --host-arch arm64), whose apt cache
# holds the arm64 libraries.
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
. "$here/fixture.sh"
[ $# -eq 3 ] || { echo "usage: deb_arm64_test.sh FOLDER NATIVE_FOLDER TARBALL" >&2; exit 2; }
folder=$(realpath "$1")
native=$(realpath "$2")
tarball=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arch=arm64
native_arch=$(dpkg --print-architecture)
changes=$(echo "$folder"/vorel-converter_*_$arch.changes)
version=$(sed -n 's/^Version: //p' "$changes")
packages=(vorel-convert vorel-converter)
deb() { echo "$folder/${1}_${version}_$arch.deb"; }
native_deb() { echo "$native/${1}_${version}_$native_arch.deb"; }
for package in "${packages[@]}"; do
    for file in "$(deb "$package")" "$(native_deb "$package")"; do
        [ -f "$file" ] || { echo "FAIL: no $file" >&2; exit 1; }
    done
done

# lintian as deb_test.sh runs it on the amd64 build, with the same overrides.
echo "lintian --pedantic $(basename "$changes"):"
lintian --pedantic --display-info --display-experimental --show-overrides "$changes" \
    >"$work/lintian.log" 2>&1
check "lintian runs" test $? -eq 0
grep -v 'running with root privileges' "$work/lintian.log"
check "lintian finds no warning or error" test -z "$(grep -E '^(E|W): ' "$work/lintian.log")"

check "dpkg-buildpackage built for arm64" \
    grep -q '^dpkg-buildpackage: info: host architecture arm64$' "$folder/build.log"
check "the cross build used Debian's hardening flags" blhc --bindnow "$folder/build.log"
for package in "${packages[@]}"; do
    dpkg-deb -x "$(deb "$package")" "$work/arm64"
    dpkg-deb -x "$(native_deb "$package")" "$work/native"
done
# hardening-check reads the stack clash probes in the build machine's objdump's x86 disassembly:
# on AArch64 objdump says it cannot disassemble, and that check, not required, says "unknown".
for program in vorel-convert vorel-converter; do
    binary=$work/arm64/usr/bin/$program
    check "$program is an AArch64 program" grep -q 'Machine: *AArch64' <(readelf -h "$binary")
    check "$program is hardened" hardening-check --quiet --nocfprotection "$binary"
done

# The same files as the amd64 packages, and the same contents but for the programs'.
field() { dpkg-deb --field "$1" "$2"; }
depended() { tr ',|' '\n\n' <<<"$1" | sed 's/^ *//; s/[ (].*//' | grep -v '^$' | sort; }
for package in "${packages[@]}"; do
    for build in arm64 native; do
        file=$([ "$build" = arm64 ] && deb "$package" || native_deb "$package")
        dpkg-deb --fsys-tarfile "$file" | tar -t | sort >"$work/$package.$build.list"
        depended "$(field "$file" Depends)" >"$work/$package.$build.depends"
    done
    check "$package holds the same files as on $native_arch" \
        diff "$work/$package.native.list" "$work/$package.arm64.list"
    while IFS= read -r path; do
        case $path in */ | ./usr/bin/*) continue ;; esac
        check "$package: $path is the same as on $native_arch" \
            cmp "$work/native/$path" "$work/arm64/$path"
    done <"$work/$package.arm64.list"
    check "$package: the architecture is arm64" \
        test "$(field "$(deb "$package")" Architecture)" = arm64
    check "$package depends on the same packages as on $native_arch" \
        diff "$work/$package.native.depends" "$work/$package.arm64.depends"
    for name in Depends Recommends Installed-Size; do
        echo "$package ($arch): $name: $(field "$(deb "$package")" "$name")"
    done
    echo "$package ($arch): $(stat -c %s "$(deb "$package")") bytes"
done

# The arm64 system the programs run on: the arm64 packages of the cross root's apt cache (the
# libraries the build linked against, and theirs; their -dev packages left out) unpacked into one
# folder.
qemu=qemu-aarch64-static
command -v "$qemu" >/dev/null || { echo "FAIL: no $qemu (qemu-user-static)" >&2; exit 1; }
mkdir "$work/cache" "$work/sysroot"
tar -x -f "$tarball" -C "$work/cache" --wildcards './var/cache/apt/archives/*_arm64.deb'
for package in $(find "$work/cache" -name '*_arm64.deb' ! -name '*-dev_*' | sort); do
    dpkg-deb -x "$package" "$work/sysroot"
done
check "the cross root's packages hold an arm64 C library" \
    test -e "$work/sysroot/lib/ld-linux-aarch64.so.1"
# A run under emulation: a time limit far beyond a slow machine's, to catch a hang.
on_arm64() { timeout 600 "$qemu" -L "$work/sysroot" "$@"; }
arm64=$work/arm64/usr/bin native_bin=$work/native/usr/bin

# Images to write as dumps and read back: random bytes (every value among them) with runs of zeros
# around a zero block's 256 at every place in a line, and 3 MiB of them with zero blocks between,
# enough for the program to read the dump in parallel. The random bytes come from a fixed seed.
mkdir "$work/run"
cd "$work/run" || exit 1
write_fixture "$work/run"
perl -e '
    srand(36);
    sub noise { join "", map { chr(int(rand(255)) + 1) } 1 .. $_[0] }
    my $image = join "", map { chr } 0 .. 255;
    for (my $run = 232; $run < 290; $run += 3) { $image .= noise(1 + int(rand(40))) . "\0" x $run }
    $image .= noise(-length($image) % 16 + 32);
    open(my $out, ">:raw", "zero-runs.bin") or die; print $out $image; close($out);
    $image = "";
    $image .= noise(65536 - 16 * int(rand(64))) . "\0" x (256 * int(rand(4)))
        while length($image) < 3 << 20;
    open($out, ">:raw", "large.bin") or die; print $out $image; close($out);
'
for image in zero-runs large; do
    check "$image: amd64 writes its dump" \
        "$native_bin/vorel-convert" -q -d -o "$image.amd64.txt" "$image.bin"
    check "$image: arm64 writes its dump" \
        on_arm64 "$arm64/vorel-convert" -q -d -o "$image.arm64.txt" "$image.bin"
    check "$image: the dumps are the same" cmp "$image.amd64.txt" "$image.arm64.txt"
    "$native_bin/vorel-convert" -q -d --crlf -o "$image.crlf.txt" "$image.bin"
done
# Each dump with the image it describes: the fixture's, written by hand, and those of the images.
rows=("dump.txt expected.bin" "zero-runs.amd64.txt zero-runs.bin" "zero-runs.crlf.txt zero-runs.bin"
    "large.amd64.txt large.bin")
for row in "${rows[@]}"; do
    read -r dump expected <<<"$row"
    name=${dump%.txt}
    check "$dump: amd64 converts it" "$native_bin/vorel-convert" -q -o "$name.amd64.bin" "$dump"
    check "$dump: arm64 converts it" on_arm64 "$arm64/vorel-convert" -q -o "$name.arm64.bin" "$dump"
    check "$dump: arm64 gives amd64's image" cmp "$name.amd64.bin" "$name.arm64.bin"
    check "$dump: the image is the one it describes" cmp "$expected" "$name.arm64.bin"
    check "$dump: arm64 tests it and finds no fault" on_arm64 "$arm64/vorel-convert" -t "$dump"
done
check "vorel-convert on arm64 says its version" \
    test "$(on_arm64 "$arm64/vorel-convert" --version)" = "$("$native_bin/vorel-convert" --version)"

# The desktop program reads its options before it looks for a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    timeout 600 "$qemu" -L "$work/sysroot" "$arm64/vorel-converter" --version 2>"$work/gui.err")
status=$?
cat "$work/gui.err"
echo "vorel-converter --version on arm64: $version"
check "vorel-converter on arm64 starts without a display" test "$status" -eq 0
check "vorel-converter on arm64 says its version" test "$version" = "vorel-converter 2.01"

echo "packages (arm64 .deb): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
