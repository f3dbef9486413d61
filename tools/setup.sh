#!/usr/bin/env bash
# Installs the Debian packages a job needs, and only those that are missing.
#   tools/setup.sh run    what building and starting the programs needs
#   tools/setup.sh test   what building and running every test needs
#   tools/setup.sh package   what building and checking the packages needs (tools/package.sh)
#   tools/setup.sh web    what building the web edition and testing it in browsers needs
set -eu

run_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev librsvg2-bin xxd
  libacl1-dev)
package_packages=("${run_packages[@]}" g++-mingw-w64-x86-64 googletest imagemagick dpkg-dev file
  zip unzip lintian appstream mmdebstrap wine wine64 xvfb xdotool wixl msitools)
# The Debian packages' checks: blhc, and hardening-check from devscripts. The packages are built
# in a clean root that mmdebstrap makes (tools/build-deb.sh), which brings their Build-Depends.
package_packages+=(devscripts blhc)
# The arm64 packages' programs run under emulation, qemu named on the command line.
package_packages+=(qemu-user-static)
# The web edition: the core compiled by Emscripten (its JavaScript tools run on node), the page
# tested in headless Chromium and Firefox driven from node.
web_packages=(emscripten nodejs chromium firefox-esr)
# The arm64 stage: Debian's cross compilers, the target's libraries beside the build machine's
# (multiarch: the arm64 architecture is added once), and qemu-user to run what they build.
arm64_packages=(crossbuild-essential-arm64 qemu-user-static libacl1-dev:arm64 libstdc++6:arm64)
test_packages=("${package_packages[@]}" "${web_packages[@]}" "${arm64_packages[@]}" libgtest-dev libbenchmark-dev hyperfine time
  xauth x11-utils x11-apps desktop-file-utils libglib2.0-bin qt6-translations-l10n
  clang libfuzzer-14-dev libclang-rt-14-dev util-linux e2fsprogs python3 acl procps)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  *) echo "usage: tools/setup.sh run|test|package|web" >&2; exit 2 ;;
esac

missing=()
native=$(dpkg --print-architecture)
for package in "${wanted[@]}"; do
  # A package is wanted for the build machine's architecture unless its name says another; one
  # installed for two architectures (multiarch) answers once for each. An unknown package's
  # complaint, kept with the status, is no "installed" either.
  arch=${package#*:}
  [ "$arch" != "$package" ] || arch=$native
  status=$(dpkg-query -W -f='${Architecture} ${Status}\n' "${package%%:*}" 2>&1 || true)
  grep -qxE "($arch|all) install ok installed" <<<"$status" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo[@]}" dpkg --add-architecture arm64
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
