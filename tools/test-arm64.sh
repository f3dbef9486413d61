#!/usr/bin/env bash
# The arm64 stage: cross-builds the core, the command line and their tests for Linux on arm64 into
# build/arm64 and runs them under qemu-user, named as the emulator (binfmt_misc need not be
# mounted): the core's tests, every decoder path among them, NEON included; the command line's
# scripts; and the programs of both processors on the same files, which must give the same bytes.
# Needs the packages of `tools/setup.sh test`, and the native build (build/native) for the last.
set -eu
cd "$(dirname "$0")/.."

build=build/arm64
mkdir -p "$build"
cmake --preset arm64 >"$build/configure.log"
cmake --build "$build" -j "$(nproc)"
ctest --preset arm64 -j "$(nproc)"

# The same image and the same dump from the arm64 program as from the build machine's, both ways.
native=build/native/cli/vorel-convert
arm64=$(realpath "$build/cli/vorel-convert")
[ -x "$native" ] || { echo "test-arm64.sh: $native is not built" >&2; exit 1; }
native=$(realpath "$native")
emulator=$(grep -E '^VOREL_QEMU:' "$build/CMakeCache.txt" | cut -d= -f2-)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/board.txt "$work/"
cd "$work"
python3 - <<'PY'
import random
r = random.Random(36)
image = bytearray(range(256))
for run in range(240, 280, 4):
    image += bytes(r.randrange(0, 256) for _ in range(r.randrange(1, 4000)))
    image += bytes(run)
image += bytes(-len(image) % 16)
open("image.bin", "wb").write(image)
PY
same() { # name, file, file
    cmp -s "$2" "$3" || { echo "test-arm64.sh: $1: the programs differ" >&2; exit 1; }
}
for direction in "" -d; do
    input=board.txt
    [ -z "$direction" ] || input=image.bin
    "$native" -f $direction -o native.out "$input"
    "$emulator" "$arm64" -f $direction -o arm64.out "$input"
    same "${direction:-a dump} of $input" native.out arm64.out
done
"$emulator" "$arm64" -d -o image.txt image.bin
"$emulator" "$arm64" -o back.bin image.txt
same "-d and back" image.bin back.bin
"$native" -o native.bin image.txt
same "the arm64 dump read on the build machine" image.bin native.bin
echo "arm64: the programs of both processors give the same bytes"
