#!/usr/bin/env bash
# Makes the clean Debian 12 root the Debian packages are built in (tools/build-deb.sh), as a
# tarball: what Debian's build daemons start from (mmdebstrap's buildd variant: the essential
# packages, apt and build-essential), and locales with de_DE.UTF-8 generated, so that a build can
# be run in a language other than English. Nothing of the Build-Depends is installed; their
# packages are only downloaded into apt's cache, which the tarball keeps with apt's lists: each
# build from it installs the same versions without fetching anything again.
#   tools/deb-root.sh [--host-arch ARCH] TARBALL
# --host-arch ARCH: a root to cross-build the packages for the Debian architecture ARCH (arm64):
# ARCH beside this machine's in dpkg's architectures, crossbuild-essential-ARCH installed, and the
# Build-Depends of a cross build without its tests (profiles cross and nocheck) resolved for ARCH
# and downloaded, as `apt-get build-dep -a ARCH` resolves them.
set -eu
cd "$(dirname "$0")/.."
usage() { echo "usage: tools/deb-root.sh [--host-arch ARCH] TARBALL" >&2; exit 2; }
host_arch=
if [ "${1:-}" = --host-arch ]; then
  [ $# -ge 2 ] || usage
  host_arch=$2
  shift 2
fi
[ $# -eq 1 ] || usage
tarball=$(realpath -m "$1")
. tools/debian-sources.sh
debian_sources

mkdir -p "$(dirname "$tarball")"
# debian/control alone is what apt-get build-dep reads from a source tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vorel-control/debian"
cp debian/control "$work/vorel-control/debian/"
# What a cross build adds: the other architecture, the cross compilers, the Build-Depends resolved
# for it.
include=locales build_dep=() cross=()
if [ -n "$host_arch" ]; then
  include+=,crossbuild-essential-$host_arch
  build_dep=(-a "$host_arch" -P cross,nocheck)
  cross=(--architectures="$(dpkg --print-architecture),$host_arch")
fi
# A locale that is not generated falls back to C without a word: locale -a must list it.
mmdebstrap --variant=buildd --include="$include" "${cross[@]}" --quiet \
    --aptopt='Acquire::Retries "3"' \
    --skip=cleanup/apt \
    --customize-hook='echo "de_DE.UTF-8 UTF-8" >"$1/etc/locale.gen"' \
    --customize-hook='chroot "$1" locale-gen' \
    --customize-hook='chroot "$1" locale -a | grep -qx de_DE.utf8' \
    --customize-hook="copy-in $work/vorel-control /tmp" \
    --customize-hook="chroot \"\$1\" apt-get build-dep -qq -y --download-only ${build_dep[*]} \
        /tmp/vorel-control" \
    --customize-hook='rm -rf "$1/tmp/vorel-control"' \
    bookworm "$tarball" "${sources[@]}"
