#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from this repository, as Debian's
# build daemons do: in a clean Debian 12 root holding nothing but the build-essential packages,
# the Build-Depends (apt-get build-dep) and locales, as a plain user. The source is copied out
# with `git archive` (the upstream tarball without debian/, and the tree to build in), and
# dpkg-buildpackage builds in the root, in a folder of the same path as FOLDER here, whose
# contents are then copied back into FOLDER.
#   tools/build-deb.sh [--root TARBALL] [--host-arch ARCH] [--locale LOCALE] [--after COMMAND]
#                      FOLDER
# --root TARBALL: the root to start from, made by tools/deb-root.sh (made for this build alone
# when not given). --host-arch ARCH: cross-build the packages for the Debian architecture ARCH
# (arm64): the Build-Depends installed for it (apt-get build-dep -a ARCH) and
# dpkg-buildpackage -a ARCH, in a root made by tools/deb-root.sh --host-arch ARCH; give it
# DEB_BUILD_PROFILES="cross nocheck" and DEB_BUILD_OPTIONS=nocheck, since the tests cannot run
# here. --locale LOCALE: the builder's LANG and LC_ALL in the root (C.UTF-8 when not given; the
# root has de_DE.UTF-8 too). --after COMMAND: run by the same user in the same root once the build
# has succeeded, in the built tree, with the build's environment; its output goes to
# FOLDER/after.log, and the build fails with it.
# Leaves in FOLDER: the .dsc, the tarballs, the .debs (with their -dbgsym), .buildinfo and .changes,
# build.log (dpkg-buildpackage's whole output), root.log (apt's), and the built tree
# vorel-converter-VERSION/ with its build folder. Passed on into the root: DEB_BUILD_OPTIONS and
# DEB_BUILD_PROFILES (nocheck: no tests, and the Build-Depends only the tests need left out), TZ
# and the umask.
#
# What is packed is the repository's tracked files as they are in the work tree: HEAD when nothing
# is changed, else HEAD with the uncommitted changes to tracked files. Untracked files are left out.
set -eu
cd "$(dirname "$0")/.."
usage() {
  echo "usage: tools/build-deb.sh [--root TARBALL] [--host-arch ARCH] [--locale LOCALE]" \
    "[--after COMMAND] FOLDER" >&2
  exit 2
}
tarball= after= locale=C.UTF-8 host_arch=
while [ $# -gt 1 ]; do
  case $1 in
    --root) tarball=$(realpath "$2") ;;
    --host-arch) host_arch=$2 ;;
    --locale) locale=$2 ;;
    --after) after=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ $# -eq 1 ] || usage
folder=$(realpath -m "$1")

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
name=vorel-converter-$upstream

tree=HEAD
if ! git diff --quiet HEAD --; then
  # The work tree's tracked files into an index of our own, and that into a tree: the real index
  # and the work tree stay as they are.
  index=$(mktemp)
  trap 'rm -f "$index"' EXIT
  cp "$(git rev-parse --git-path index)" "$index"
  GIT_INDEX_FILE=$index git add -u
  tree=$(GIT_INDEX_FILE=$index git write-tree)
  echo "build-deb: packing HEAD with the uncommitted changes to tracked files (tree $tree)"
else
  echo "build-deb: packing HEAD ($(git rev-parse --short HEAD))"
fi

rm -rf "$folder"
mkdir -p "$folder"
git archive --format=tar --prefix="$name/" "$tree" -- . ':(exclude)debian' |
  xz -6 >"$folder/vorel-converter_$upstream.orig.tar.xz"
git archive --format=tar --prefix="$name/" "$tree" | tar -x -C "$folder"

# The root is a folder under a temporary one, removed with it; --one-file-system: should
# mmdebstrap die with a file system still mounted in the root, nothing of this machine's is
# removed through it.
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"; [ -z "${index:-}" ] || rm -f "$index"' EXIT
if [ -z "$tarball" ]; then
  tarball=$work/root.tar
  echo "build-deb: making the clean root"
  tools/deb-root.sh ${host_arch:+--host-arch "$host_arch"} "$tarball"
fi
export VOREL_FOLDER=$folder VOREL_TREE=$folder/$name VOREL_AFTER=$after VOREL_UMASK=$(umask) \
  VOREL_LOCALE=$locale VOREL_HOST_ARCH=$host_arch
echo "build-deb: dpkg-buildpackage in $VOREL_TREE, in a root from $(basename "$tarball")" \
  "(output in $folder/build.log)"
status=0
mmdebstrap --variant=custom --quiet --skip=update \
  --setup-hook="mmtarfilter '--path-exclude=/dev/*' <'$tarball' | tar -C \"\$1\" -x" \
  --customize-hook='bash "$VOREL_TREE/tools/build-deb-in-root.sh" "$1"' \
  '' "$work/root" >"$work/mmdebstrap.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/mmdebstrap.log" >&2
  if [ -f "$folder/build.status" ] && [ "$(cat "$folder/build.status")" != 0 ]; then
    tail -n 60 "$folder/build.log" >&2
    echo "build-deb: dpkg-buildpackage failed; the whole output is in $folder/build.log" >&2
  elif [ -f "$folder/after.status" ] && [ "$(cat "$folder/after.status")" != 0 ]; then
    cat "$folder/after.log" >&2
    echo "build-deb: the build succeeded; '$after' after it failed ($folder/after.log)" >&2
  fi
  exit 1
fi
ls "$folder"/*.deb
