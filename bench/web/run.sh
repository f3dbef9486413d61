#!/usr/bin/env bash
# The web edition's speed: the page in headless Chromium and Firefox converting a dump, against the
# same browser reading the file with nothing converted (side by side, in one run), against
# vorel-convert held to one processor (taskset -c 0) and against CyberChef's From Hex in node, on
# a dump both can read (no printable column, no STE). CyberChef runs on every size of
# CYBERCHEF_MIB up to the first it cannot finish. Prints a table, the ratio of the page to the
# fastest bare read, and the WebAssembly heap's peak. No speed is checked.
#   bash bench/web/run.sh
# Knobs (environment): SIZE_MIB=256 the dump, RUNS=3 timed runs of the page, the bare reads and
# vorel-convert (the best counts), BROWSERS="chromium firefox",
# CYBERCHEF_MIB="16 32 64 128 256", CYBERCHEF_SECONDS=600 a run's limit, WORK a folder for the
# files.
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

for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  taskset -c 0 "$convert" -f "$work/dump.txt" -o "$work/native.bin"
  awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", e - s }'
done | sort -n | head -1 >"$work/native.time"
native_sha=$(sha256sum <"$work/native.bin" | cut -d' ' -f1)

# The page and the browser's bare reads of the same file, taking turns in one browser, each way's
# best of RUNS; the page's image must be vorel-convert's.
browsers=${BROWSERS:-chromium firefox}
for browser in $browsers; do
  mkdir -p "$work/$browser"
  node "$bench/web_bench.mjs" "$page" "$work/dump.txt" "$work/$browser" "$browser" "$runs" \
    >"$work/$browser.runs"
  rm -rf "$work/$browser"
  while read -r _ _ _ sha _; do
    [ "$sha" = "$native_sha" ] || { echo "run.sh: the page's image in $browser differs from vorel-convert's" >&2; exit 1; }
  done < <(grep '^page ' "$work/$browser.runs")
done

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
# The best (least) of a column of the runs' lines of one kind: best BROWSER KIND COLUMN.
best() { grep "^$2 " "$work/$1.runs" | awk -v c="$3" '{ print $c }' | sort -n | head -1; }
native_time=$(<"$work/native.time")
printf '%-48s %9s %9s %9s\n' "conversion of a dump without STE" "MiB" "seconds" "MiB/s"
printf '%-48s %9s %9.3f %9s\n' "vorel-convert, one processor (taskset -c 0)" "$mib" "$native_time" "$(rate "$mib" "$native_time")"
for browser in $browsers; do
  page_time=$(best "$browser" page 2)
  printf '%-48s %9s %9.3f %9s\n' "the page, headless $browser (best of $runs)" "$mib" "$page_time" "$(rate "$mib" "$page_time")"
  fastest=
  for way in 2:FileReaderSync 3:Blob.arrayBuffer 4:File.stream; do
    seconds=$(best "$browser" reads "${way%%:*}")
    printf '%-48s %9s %9.3f %9s\n' "$browser reading it alone, ${way#*:}" "$mib" "$seconds" "$(rate "$mib" "$seconds")"
    fastest=$(awk -v a="${fastest:-$seconds}" -v b="$seconds" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$browser: page / fastest bare read: $(awk -v p="$page_time" -v r="$fastest" 'BEGIN { printf "%.2f", p / r }')," \
    "page / two fastest bare reads: $(awk -v p="$page_time" -v r="$fastest" 'BEGIN { printf "%.2f", p / (2 * r) }')"
  heap=$(grep '^page ' "$work/$browser.runs" | sort -k2 -n | head -1 | awk '{ print $5 }')
  check=$(grep '^page ' "$work/$browser.runs" | sort -k2 -n | head -1 | awk '{ print $6 }')
  echo "$browser: WebAssembly heap at the end (its peak): $((heap / 1048576)) MiB;" \
    "the check that the file did not change, in the best run: $check s"
done
printf '%-48s %9s %9s %9s\n' "CyberChef From Hex, node (largest finished)" "$chef_mib" "$chef_time" "$(rate "$chef_mib" "$chef_time")"
[ -z "$chef_failed" ] || echo "CyberChef failed at $chef_failed"
