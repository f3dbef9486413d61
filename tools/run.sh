#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
set -eu
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_TESTS=OFF -DVOREL_BUILD_GUI=ON
cmake --build build/run -j "$(nproc)" --target vorel-converter vorel-convert
# The open dialog comes up (try examples/board.txt). Without a desktop the program says so, and
# build/run/cli/vorel-convert does the same conversion from the command line.
exec build/run/app/vorel-converter
