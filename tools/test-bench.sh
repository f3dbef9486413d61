#!/usr/bin/env bash
# The benchmarks build and run, and bench/compare.sh works end to end on a small dump. No speed is
# checked here: speed is measured (see bench/README.md), never tested.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_GUI=OFF \
    -DVOREL_BUILD_BENCHMARKS=ON
cmake --build build/bench -j "$(nproc)" --target vorel-bench vorel-make-dump vorel-convert
build/bench/bench/vorel-bench --benchmark_min_time=0.01
SIZE_MIB=4 ZERO_MIB=4 RUNS=2 BIG_MIB=0 CALLGRIND_MIB=0 IMAGE_MIB=4 bash bench/compare.sh build/bench
