#!/usr/bin/env bash
# The Windows stage: cross-builds with mingw-w64 into build/windows and runs its tests under Wine,
# in a Wine prefix made afresh for the run. Needs the packages of `tools/setup.sh test`.
set -eu
cd "$(dirname "$0")/.."

# The stage's logs stay in its build folder, nothing in a system node.
build=build/windows
mkdir -p "$build"
cmake --preset windows >"$build/configure.log"
cmake --build "$build" -j "$(nproc)"

# A virtual display for the whole stage: Wine makes windows only on a display, and its desktop
# process, once started, stays on the display it started on. Xvfb names the display's number on
# the descriptor once it accepts clients.
fifo=$build/displayfd
rm -f "$fifo"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>"$build/xvfb.log" &
xvfb=$!
trap 'wineserver --kill 2>>"$build/wineserver.log" || true; kill "$xvfb"' EXIT
read -r display <"$fifo"
rm -f "$fifo"
export DISPLAY=":$display"

# A fresh prefix, quiet, without the Mono and Gecko installers (nothing here needs them).
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's ANSI code page follows the locale: C.UTF-8 gives 1252, the code page of an English
# system, where a name with "ż" or Cyrillic letters does not fit and must still work.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
wineserver --kill 2>"$build/wineserver.log" || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One wine server for the set-up and every test, rather than one started and stopped for each.
wineserver --persistent
echo "Creating the Wine prefix $build/wineprefix"
wineboot --init >"$build/wineboot.log" 2>&1
# The new prefix may still be settling when wineboot returns; a test started then can fail before
# its first line. The suite only starts once one of its programs has run in the prefix.
ready=no
for _ in 1 2 3 4 5 6 7 8 9 10; do
  if wine "$build/tests/vorel_tests.exe" --gtest_list_tests >"$build/wine-ready.log" 2>&1; then
    ready=yes
    break
  fi
  sleep 1
done
[ "$ready" = yes ] || { echo "Wine cannot run the test programs in $build/wineprefix" >&2; exit 1; }

ctest --preset windows -j "$(nproc)"
