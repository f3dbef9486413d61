#!/usr/bin/env bash
# Builds the packages people install, into build/packages/:
#   vorel-convert_VERSION_amd64.deb          for Debian and Ubuntu: the command-line companion,
#   vorel-converter_VERSION_amd64.deb        and the desktop program; built from the source
#                                             package in debian/ by tools/build-deb.sh, whose
#                                             folder build/deb keeps the source package, the
#                                             -dbgsym packages and the build log
#   vorel-convert_VERSION_arm64.deb          the same for 64-bit ARM (Debian, Raspberry Pi OS),
#   vorel-converter_VERSION_arm64.deb        cross-built from the same source package
#                                             (build/deb-arm64)
#   vorel-converter-VERSION-windows-x64.zip  the two Windows programs (build/windows) and a text
#                                             that says what each one is
#   vorel-converter-VERSION-windows-x64.msi  the same files as a Windows installer (tools/msi.sh)
#   vorel-converter-VERSION-web.html         the web edition: one page that converts in any browser
#                                             (tools/web.sh)
#   tools/package.sh           builds them all
#   tools/package.sh --check   builds them all, then checks them (tests/packages/): lintian, a
#                              second build, in German and with the tests, that must give the
#                              same .debs, the .debs installed, run, removed and put through
#                              their autopkgtest in a throwaway Debian 12 root; the arm64 .debs
#                              through lintian, compared with the amd64 ones, their programs run
#                              under qemu, and a second cross build in German that must give the
#                              same; the .exe files from the zip under Wine, the MSI installed,
#                              upgraded and removed under Wine
set -eu
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: tools/package.sh [--check]" >&2; exit 2 ;;
esac
tools/setup.sh package

out=build/packages
rm -rf "$out"
mkdir -p "$out"

# The arm64 packages' root (below) is made meanwhile: mostly downloads and unpacking, beside the
# amd64 root and build. Its output goes to build/deb-root-arm64.log; an early end waits for it.
tools/deb-root.sh --host-arch arm64 build/deb-root-arm64.tar >build/deb-root-arm64.log 2>&1 &
arm64_root=$!
trap 'wait "$arm64_root" 2>/dev/null || true' EXIT

# The .debs, built in a clean Debian 12 root made from a tarball that is made once here and
# serves every build of this run (the reproducibility check's too): with the Build-Depends and
# nothing else of this machine's, without running the tests on the way (the check's build runs
# them).
tools/deb-root.sh build/deb-root.tar
DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
  tools/build-deb.sh --root build/deb-root.tar --locale C.UTF-8 build/deb
cp build/deb/vorel-convert_*.deb build/deb/vorel-converter_*.deb "$out/"

# The same packages for arm64, cross-built as Debian cross-builds: in a root of their own, also
# made once here, holding the cross compilers and the Build-Depends resolved for arm64; without
# the tests, which cannot run on this machine (the check runs the programs under qemu).
if ! wait "$arm64_root"; then
  cat build/deb-root-arm64.log >&2
  echo "package: making the arm64 root failed" >&2
  exit 1
fi
DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES="cross nocheck" \
  tools/build-deb.sh --root build/deb-root-arm64.tar --host-arch arm64 --locale C.UTF-8 \
  build/deb-arm64
cp build/deb-arm64/vorel-convert_*.deb build/deb-arm64/vorel-converter_*.deb "$out/"

# The zip: one folder holding both programs, the text about them and the licence, the texts with
# Windows line ends.
cmake --preset windows
cmake --build build/windows -j "$(nproc)" --target vorel-converter vorel-convert
version=$(sed -n 's/^set(VOREL_PRODUCT_VERSION_TEXT "\(.*\)")$/\1/p' CMakeLists.txt)
folder=vorel-converter-$version
zip=$PWD/$out/$folder-windows-x64.zip
stage=build/package/zip
rm -rf "$stage"
mkdir -p "$stage/$folder"
cp build/windows/app/vorel-converter.exe build/windows/cli/vorel-convert.exe "$stage/$folder/"
cp build/windows/README.txt "$stage/$folder/README.txt"
cp LICENSE "$stage/$folder/LICENSE.txt"
(cd "$stage" && zip -q -X "$zip" "$folder"/*.exe && zip -q -X -l "$zip" "$folder"/*.txt)

# The MSI: the zip's files and the icon for the Start menu and "Installed apps". Windows
# Installer compares three numbers of the version.
msi=$PWD/$out/$folder-windows-x64.msi
msi_stage=build/package/msi
rm -rf "$msi_stage"
mkdir -p "$msi_stage"
cp "$stage/$folder"/*.exe build/windows/resources/vorel.ico "$msi_stage/"
for text in README.txt LICENSE.txt; do
  sed 's/\r*$/\r/' "$stage/$folder/$text" >"$msi_stage/$text"
done
msi_version=$(sed -n 's/^project(VorelConverter VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' \
  CMakeLists.txt)
tools/msi.sh "$msi_stage" "$msi_version" "$msi"

# The web edition: the one page tools/web.sh builds.
tools/web.sh
cp build/web/vorel-converter.html "$out/vorel-converter-$version-web.html"

echo "Packages:"
ls -l "$out"

if $check; then
  tests/packages/deb_test.sh build/deb
  tests/packages/deb_reproducible.sh build/deb build/deb-root.tar
  tests/packages/deb_arm64_test.sh build/deb-arm64 build/deb build/deb-root-arm64.tar
  tests/packages/deb_reproducible.sh --host-arch arm64 build/deb-arm64 build/deb-root-arm64.tar
  tests/packages/zip_test.sh "$zip"
  tests/packages/msi_test.sh "$msi" "$msi_stage"
fi
