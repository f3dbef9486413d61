#!/usr/bin/env bash
# The web edition's speed: the page in headless Chromium converting a dump, against vorel-convert
# held to one processor (taskset -c 0) and against CyberChef's From Hex in node, on a dump both can
# read (no printable column, no STE). CyberChef runs on every size of CYBERCHEF_MIB up to the
# first it cannot finish. Prints a table, and the WebAssembly heap's peak. No speed is checked.
#   bash bench/web/run.sh
# Knobs (environment): SIZE_MIB=256 the dump, RUNS=3 timed runs of the page and of vorel-convert
# (the best counts), CYBERCHEF_MIB="16 32 64 128 256", CYBERCHEF_SECONDS=600 a run's limit, WORK a
# folder for the files.
set -eu
cd "$(dirname "$0")/../.."
size=${SIZE_MIB:-256}
runs=${RUNS:-3}
tools/web.sh
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_GUI=ON
cmake --build build/native -j "$(nproc)" --target vorel-convert
# CyberChef's own install step needs a tool it does not bring: the bench does that step itself.
[ -d bench/web/node_modules/cyberchef ] ||
  (cd bench/web && npm ci --no-audit --no-fund --ignore-scripts && sh cyberchef_fixes.sh)
convert=$PWD/build/native/cli/vorel-convert
page=$PWD/build/web/vorel-converter.html
bench=$PWD/bench/web
work=${WORK:-$(mktemp -d "${TMPDIR:-/tmp}/vorel-web-bench.XXXXXX")}
mkdir -p "$work"
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT

node "$bench/make_dump.mjs" "$work/dump.txt" "$size"
mib=$(awk -v b="$(stat -c %s "$work/dump.txt")" 'BEGIN { printf "%.1f", b / 1048576 }')

best() { sort -n | head -1; }
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  taskset -c 0 "$convert" -f "$work/dump.txt" -o "$work/native.bin"
  awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", e - s }'
done | best >"$work/native.time"
native_sha=$(sha256sum <"$work/native.bin" | cut -d' ' -f1)

for run in $(seq "$runs"); do
  mkdir -p "$work/page-$run"
  node "$bench/web_bench.mjs" "$page" "$work/dump.txt" "$work/page-$run"
  rm -rf "$work/page-$run"
done | sort -n >"$work/page.runs"
read -r page_time page_bytes page_sha page_heap <"$work/page.runs"
[ "$page_sha" = "$native_sha" ] || { echo "run.sh: the page's image differs from vorel-convert's" >&2; exit 1; }

# The floor under the page: the browser handing a worker the file's bytes, nothing converted.
mkdir -p "$work/reading"
read -r read_sync read_buffer read_stream < <(node "$bench/file_reading.mjs" "$work/dump.txt" "$work/reading")
rm -rf "$work/reading"

# CyberChef on growing sizes, each in a process of its own, until one fails or runs out of time.
chef_mib=- chef_time=- chef_failed=
for each in ${CYBERCHEF_MIB:-16 32 64 128 256}; do
  [ "$each" -le "$size" ] || break
  node "$bench/make_dump.mjs" "$work/chef.txt" "$each"
  if result=$(timeout "${CYBERCHEF_SECONDS:-600}" node "$bench/cyberchef_hex.mjs" "$work/chef.txt" 2>"$work/chef.err"); then
    read -r chef_mib chef_time _ <<<"$result"
    chef_mib=$(awk -v m="$chef_mib" 'BEGIN { printf "%.1f", m }')
    echo "CyberChef From Hex: $chef_mib MiB in $chef_time s"
  else
    chef_failed="$each MiB: $(tail -c 300 "$work/chef.err" | tr '\n' ' ')(status $?)"
    break
  fi
done
rm -f "$work/chef.txt"

rate() { awk -v m="$1" -v t="$2" 'BEGIN { if (t == "-") print "-"; else printf "%.1f", m / t }'; }
native_time=$(<"$work/native.time")
printf '%-44s %9s %9s %9s\n' "conversion of a dump without STE" "MiB" "seconds" "MiB/s"
printf '%-44s %9s %9.3f %9s\n' "vorel-convert, one processor (taskset -c 0)" "$mib" "$native_time" "$(rate "$mib" "$native_time")"
printf '%-44s %9s %9.3f %9s\n' "the page, headless Chromium (best of $runs)" "$mib" "$page_time" "$(rate "$mib" "$page_time")"
for way in "FileReaderSync:$read_sync" "Blob.arrayBuffer:$read_buffer" "File.stream:$read_stream"; do
  printf '%-44s %9s %9.3f %9s\n' "Chromium reading it alone, ${way%%:*}" "$mib" "${way#*:}" "$(rate "$mib" "${way#*:}")"
done
printf '%-44s %9s %9s %9s\n' "CyberChef From Hex, node (largest finished)" "$chef_mib" "$chef_time" "$(rate "$chef_mib" "$chef_time")"
echo "page / native one-processor time: $(awk -v p="$page_time" -v n="$native_time" 'BEGIN { printf "%.2f", p / n }')"
[ "$chef_time" = - ] || echo "page speed / CyberChef speed: $(awk -v a="$(rate "$mib" "$page_time")" -v b="$(rate "$chef_mib" "$chef_time")" 'BEGIN { printf "%.1f", a / b }')"
[ -z "$chef_failed" ] || echo "CyberChef failed at $chef_failed"
echo "WebAssembly heap at the end (its peak): $((page_heap / 1048576)) MiB; image: $page_bytes bytes, as vorel-convert's"
