#!/usr/bin/env bash
# Builds the packages people install, into build/packages/:
#   vorel-converter_VERSION_amd64.deb        for Debian and Ubuntu, made by CPack from the install
#                                             rules (build/package, installed under /usr)
#   vorel-converter-VERSION-windows-x64.zip  the two Windows programs (build/windows) and a text
#                                             that says what each one is
#   tools/package.sh           builds both
#   tools/package.sh --check   builds both, then checks them (tests/packages/): lintian, the .deb
#                              installed, run and removed in a throwaway Debian 12 root, the
#                              .exe files from the zip under Wine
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

# The .deb. Its programs get Debian's hardening flags, as a program built by Debian would;
# dpkg-buildflags gives the preprocessor's apart, which CMake would not read from the environment.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVOREL_BUILD_GUI=ON -DVOREL_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
cmake --build build/package -j "$(nproc)"
rm -rf build/package/cpack
cpack --config build/package/CPackConfig.cmake -B "$PWD/build/package/cpack"
cp build/package/cpack/*.deb "$out/"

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

echo "Packages:"
ls -l "$out"

if $check; then
  tests/packages/deb_test.sh "$out"/*.deb build/package
  tests/packages/zip_test.sh "$zip"
fi
