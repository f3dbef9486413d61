#!/usr/bin/env bash
# Run by tools/build-deb.sh as mmdebstrap's customize hook on a root made from the clean tarball:
# copies the build folder in at the same path, installs the Build-Depends (those of the build
# profiles asked for), builds as the plain user "builder", runs the --after command, and copies
# the folder back out.
#   build-deb-in-root.sh ROOT
# Environment: VOREL_FOLDER (the build folder), VOREL_TREE (the source tree in it), VOREL_AFTER,
# VOREL_UMASK, VOREL_LOCALE (the builder's LANG and LC_ALL), VOREL_HOST_ARCH (the architecture to
# cross-build for, or empty), and what is passed on to the build: DEB_BUILD_OPTIONS,
# DEB_BUILD_PROFILES, TZ.
set -u
root=$1
folder=$VOREL_FOLDER
log=$folder/root.log

mkdir -p "$root$folder"
cp -a "$folder/." "$root$folder/"
# A locale the root lacks would fall back to C without a word: locale -a lists it, its codeset
# in lower case without the dash.
locales=$(chroot "$root" locale -a)
echo "builder's locale: $VOREL_LOCALE; locales in the root:" $locales >"$log"
codeset=${VOREL_LOCALE#*.}
codeset=${codeset,,}
if ! grep -qxF "${VOREL_LOCALE%%.*}.${codeset//-/}" <<<"$locales"; then
    echo "build-deb: the root has no locale $VOREL_LOCALE" >&2
    exit 1
fi
profiles=${DEB_BUILD_PROFILES:-}
host_arch=${VOREL_HOST_ARCH:-}
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    apt-get build-dep -q -y --no-install-recommends ${profiles:+-P "${profiles// /,}"} \
    ${host_arch:+-a "$host_arch"} "$VOREL_TREE" >>"$log" 2>&1 || {
    echo "build-deb: apt-get build-dep failed" >&2
    cat "$log" >&2
    exit 1
}

# A plain user, as on a build daemon: no root, no home.
echo 'builder:x:1000:1000:Debian package builder:/nonexistent:/bin/sh' >>"$root/etc/passwd"
echo 'builder:x:1000:' >>"$root/etc/group"
chown -R 1000:1000 "$root$folder"
passed=(LANG="$VOREL_LOCALE" LC_ALL="$VOREL_LOCALE")
for name in TZ DEB_BUILD_OPTIONS DEB_BUILD_PROFILES; do
    [ -z "${!name:-}" ] || passed+=("$name=${!name}")
done
as_builder() { # command...
    chroot "$root" /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups \
        /usr/bin/env -i PATH=/usr/bin:/bin HOME=/nonexistent USER=builder LOGNAME=builder \
        "${passed[@]}" sh -c "umask $VOREL_UMASK && cd '$VOREL_TREE' && $*"
}
as_builder dpkg-buildpackage ${host_arch:+-a "$host_arch"} -us -uc >"$folder/build.log" 2>&1
status=$?
echo "$status" >"$folder/build.status"
[ "$status" -eq 0 ] || exit 1
if [ -n "$VOREL_AFTER" ]; then
    as_builder "$VOREL_AFTER" >"$folder/after.log" 2>&1
    status=$?
    echo "$status" >"$folder/after.status"
fi
cp -a --no-preserve=ownership "$root$folder/." "$folder/"
exit "$status"
