#!/usr/bin/env bash
# The hardening stage: every test built with AddressSanitizer and UndefinedBehaviorSanitizer, a
# short bounded run of the fuzzer, and the real faults once more with the sanitized program (the
# native build's ctest runs them too); then the tests that run the conversion on threads of its
# own under ThreadSanitizer. Build folders: build/asan, build/fuzz, build/tsan.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Any sanitizer report fails the test that caused it.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The list of suppressions used is left out: a clean run prints nothing of its own.
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-suppressions.txt:print_suppressions=0
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOREL_BUILD_GUI=ON \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The fuzzers, built with clang: the corpus, the regressions, then new inputs for two minutes; the
# round trip for a minute. Bounded by time, not by count: an input costs more where it is decoded
# in several ways (parallel reading among them). The long run before a release: the same
# commands with -runs=10000000 (see fuzz/README.md).
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOREL_BUILD_FUZZERS=ON -DVOREL_BUILD_TESTS=OFF -DVOREL_BUILD_GUI=OFF
cmake --build build/fuzz -j "$jobs" --target vorel_fuzz_dump vorel_fuzz_round_trip
mkdir -p build/fuzz/corpus build/fuzz/artifacts
build/fuzz/fuzz/vorel_fuzz_dump -dict=fuzz/dump.dict -max_len=1024 -max_total_time=120 \
  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus fuzz/regressions
# The dump writer's round trip, for a minute.
mkdir -p build/fuzz/round-trip-corpus
build/fuzz/fuzz/vorel_fuzz_round_trip -max_len=1024 -max_total_time=60 \
  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/round-trip-corpus

# Parallel reading under ThreadSanitizer: its own tests, the converter against the reference (both
# in small reads), the run with progress and cancel and a step at a time, the fault loop with a
# shared file layer, the POSIX run. The rest of the suite has no second thread and
# would only take time.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOREL_BUILD_GUI=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build/tsan -j "$jobs" --target vorel_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/vorel_tests \
  --gtest_filter='ParallelReading.*:ReferenceDifferential.*:*FuzzInputs.*:ConversionRunTest.*:JobRun.*:FaultLoop.*:BufferedWriter.*:PosixRunTest.*'
