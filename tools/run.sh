#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
set -eu
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_TESTS=OFF -DVOREL_BUILD_GUI=OFF
cmake --build build/run -j "$(nproc)" --target vorel-convert
build/run/cli/vorel-convert examples/board.txt build/board.bin
echo "examples/board.txt converted to build/board.bin ($(wc -c < build/board.bin) bytes)"
