#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from this repository, as a Debian
# builder would: the source is copied out with `git archive` (the upstream tarball without
# debian/, and the tree to build in), and dpkg-buildpackage builds there, writing its results
# beside the tree.
#   tools/build-deb.sh FOLDER
# Leaves in FOLDER: the .dsc, the tarballs, the .debs (with their -dbgsym), .buildinfo and .changes,
# build.log (dpkg-buildpackage's whole output), and the built tree vorel-converter-VERSION/ with
# its build folder. DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on (nocheck: no tests).
#
# What is packed is the repository's tracked files as they are in the work tree: HEAD when nothing
# is changed, else HEAD with the uncommitted changes to tracked files. Untracked files are left out.
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: tools/build-deb.sh FOLDER" >&2; exit 2; }
folder=$1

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

echo "build-deb: dpkg-buildpackage in $folder/$name (output in $folder/build.log)"
if ! (cd "$folder/$name" && dpkg-buildpackage -us -uc) >"$folder/build.log" 2>&1; then
  tail -n 60 "$folder/build.log" >&2
  echo "build-deb: dpkg-buildpackage failed; the whole output is in $folder/build.log" >&2
  exit 1
fi
ls "$folder"/*.deb
