#!/usr/bin/env bash
# The Windows stage: cross-builds with mingw-w64 into build/windows and runs its tests under Wine,
# in a Wine prefix made afresh for the run. Needs the packages of `tools/setup.sh test`.
set -eu
cd "$(dirname "$0")/.."

build=build/windows
cmake --preset windows >/dev/null
cmake --build "$build" -j "$(nproc)"

# A fresh prefix, quiet, without the Mono and Gecko installers (nothing here needs them).
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver --kill 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One wine server for the set-up and every test, rather than one started and stopped for each.
wineserver --persistent
trap 'wineserver --kill || true' EXIT
echo "Creating the Wine prefix $build/wineprefix"
wineboot --init >/dev/null 2>&1

ctest --preset windows -j "$(nproc)"
