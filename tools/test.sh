#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Build folders: build/<name>.
set -eu
cd "$(dirname "$0")/.."
tools/setup.sh test

jobs=$(nproc)

# The native build: core, file layer, command-line companion, desktop program.
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_GUI=ON
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

# The Windows build, cross-compiled with mingw-w64 and tested under Wine.
tools/test-windows.sh

# The arm64 build, cross-compiled and tested under qemu-user.
tools/test-arm64.sh

# The packages people install: the .deb checked in a throwaway Debian 12 root, the zip under Wine.
tools/package.sh --check

# The benchmarks build and their comparison script runs (no speed is checked).
tools/test-bench.sh

# Sanitizers, a short fuzzing run, real faults (full disk, limits, permissions, kills).
tools/test-hardening.sh

# The web edition in headless Chromium and Firefox.
tools/test-web.sh

# Reached only when every stage above passed (set -e stops at the first failure).
echo "stages: 7 passed, 0 failed"
