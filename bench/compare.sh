#!/usr/bin/env bash
# vorel-convert compared with cat and xxd -r on page-cached dumps, and writing dumps (-d) beside
# xxd, hexdump -C and cat; prints the ratios.
#   bash bench/compare.sh [BUILD_FOLDER]      (default build/bench, configured with
#                                              -DVOREL_BUILD_BENCHMARKS=ON)
# Knobs (environment): SIZE_MIB=256 the dump text, RUNS=10 timed runs a command,
# ZERO_MIB=1024 the image of zero blocks written beside dd's zeros,
# BIG_MIB=1024 the dump whose peak memory is measured too (0: skip),
# CALLGRIND_MIB=16 the dump whose instructions are counted (0: skip), IMAGE_MIB=64 the image whose
# dump is written (0: skip), WORK a folder for the files.
set -eu
build=$(cd "${1:-build/bench}" && pwd)
convert=$build/cli/vorel-convert
make_dump=$build/bench/vorel-make-dump
size=${SIZE_MIB:-256}
zero=${ZERO_MIB:-1024}
runs=${RUNS:-10}
big=${BIG_MIB:-1024}
small=${CALLGRIND_MIB:-16}
image_mib=${IMAGE_MIB:-64}
for tool in hyperfine xxd hexdump /usr/bin/time "$convert" "$make_dump"; do
    [ -n "$(command -v "$tool")" ] || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
work=${WORK:-$(mktemp -d "${TMPDIR:-/tmp}/vorel-bench.XXXXXX")}
mkdir -p "$work"
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"
# Whatever is thrown away goes to a null device of the work folder's own, never to a system node,
# so that "cat" below is reading the dump alone. Where no device can be made or opened here (no
# root, a nodev mount), a file stands in, and what is thrown away is then written.
sink=$PWD/sink
rm -f "$sink"
if ! { mknod "$sink" c 1 3 && : > "$sink"; } 2> sink.log; then
    rm -f "$sink"
    echo "compare.sh: no null device here ($(< sink.log)); the cat reference includes writing a file"
fi
# hyperfine gives its commands the system's null device as stderr whatever --output says: they
# get its own streams (--output=inherit) instead, and each command sends its output to the sink.
quiet=">'$sink' 2>&1"

echo "== Dumps in $work"
"$make_dump" data "$size" data.txt
"$make_dump" ste "$zero" ste.txt
"$convert" -f -o image.bin data.txt
xxd image.bin > image.xxd
xxd -r image.xxd > xxd-image.bin
cmp image.bin xxd-image.bin
VOREL_DECODER=simple "$convert" -f -o simple.bin data.txt
cmp image.bin simple.bin
VOREL_DECODER=portable "$convert" -f -o portable.bin data.txt
cmp image.bin portable.bin
rm -f xxd-image.bin simple.bin portable.bin
# Into the page cache, and checked to be there: reading twice takes the same short time.
cat data.txt ste.txt image.xxd > "$sink"
ls -l data.txt ste.txt image.bin image.xxd | awk '{ printf "%12d %s\n", $5, $9 }'
echo "cpu:$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
# vorel-convert reads, decodes and writes sequentially on any number of processors; the other ways of
# reading are compared at the end.
one_core=""
[ -n "$(command -v taskset)" ] && one_core="taskset -c $(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')"

echo "== Timings (medians of $runs runs)"
# Each command writes where no file is (the prepare step removes the last run's output), except
# "replacing", which replaces its output on purpose (-f): replacing a file whose blocks are still being written to disk waits for the disk,
# and that is the disk's speed, not the converter's.
hyperfine --style basic --runs "$runs" --warmup 2 --export-csv times.csv --output=inherit \
    -p true -n cat "cat data.txt $quiet" \
    -p "rm -f out.bin" -n vorel-convert "'$convert' -o out.bin data.txt $quiet" \
    -p "rm -f out.bin" -n one-core "$one_core '$convert' -o out.bin data.txt $quiet" \
    -p true -n replacing "'$convert' -f -o replaced.bin data.txt $quiet" \
    -p "rm -f out.bin" -n portable "VOREL_DECODER=portable '$convert' -o out.bin data.txt $quiet" \
    -p "rm -f out.bin" -n simple "VOREL_DECODER=simple '$convert' -o out.bin data.txt $quiet" \
    -p "rm -f zeros.bin" -n zeros "dd if=/dev/zero of=zeros.bin bs=1M count=$zero status=none $quiet" \
    -p "rm -f ste.bin" -n ste-only "'$convert' -o ste.bin ste.txt $quiet" \
    -p "rm -f floor.bin" -n write-image \
    "dd if=/dev/zero of=floor.bin bs=1M count=$(($(stat -c %s image.bin) >> 20)) status=none $quiet"
hyperfine --style basic --runs 3 --warmup 1 --export-csv times-xxd.csv --output=inherit \
    -p "rm -f xxd-image.bin" -n "xxd -r" "xxd -r image.xxd > xxd-image.bin 2>'$sink'"
cmp image.bin xxd-image.bin

median() { awk -F, -v name="$1" '$1 == name { print $4 }' times.csv times-xxd.csv; }
cpu() { awk -F, -v name="$1" '$1 == name { print $5 + $6 }' times.csv times-xxd.csv; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rate() { awk -v bytes="$(stat -c %s "$1")" -v t="$2" 'BEGIN { printf "%.0f", bytes / t / 1e6 }'; }
cat_t=$(median cat)
vorel_t=$(median vorel-convert)
xxd_t=$(median "xxd -r")

echo "== Speeds (MB/s of dump text read, from the median time)"
for name in cat vorel-convert one-core replacing portable simple; do
    printf '%-14s %s\n' "$name" "$(rate data.txt "$(median $name)")"
done
echo "xxd -r         $(rate image.xxd "$xxd_t") (of its own dump, $(stat -c %s image.xxd) bytes)"
echo "== Ratios: by median time, and by CPU time (user + system) (goal)"
both() { echo "$(ratio "$(median "$1")" "$(median "$2")"), CPU $(ratio "$(cpu "$1")" "$(cpu "$2")")"; }
echo "vorel-convert / cat          $(both cat vorel-convert)  (>= 0.75 with two processors)"
echo "  on one processor / cat     $(both cat one-core)  (no slower than sequential reading)"
echo "  replacing its output / cat $(both cat replacing)"
echo "vorel-convert / xxd -r       $(both "xxd -r" vorel-convert)  (>= 20, same image)"
echo "STE-only / writing zeros     $(both zeros ste-only)  (>= 5, $zero MiB image)"
echo "portable path / cat          $(both cat portable)  (>= 0.25)"
echo "simple path / cat            $(both cat simple)"
# What no converter that reads with read() and writes the image to a file can pass.
floor() { awk -v c="$($1 cat)" -v w="$($1 write-image)" 'BEGIN { printf "%.2f", c / (c + w) }'; }
echo "cat / (cat + writing an image-sized file)  $(floor median), CPU $(floor cpu)"

echo "== Room on the file system (du), $zero MiB image"
rm -f ste.bin
"$convert" -o ste.bin ste.txt
dd if=/dev/zero of=zeros.bin bs=1M count="$zero" status=none
cmp ste.bin zeros.bin
sync ste.bin zeros.bin 2> "$sink" || sync
echo "zero blocks, holes  $(du -k ste.bin | cut -f1) KiB  (< 1 % of dd's)"
echo "dd of zeros         $(du -k zeros.bin | cut -f1) KiB"
rm -f ste.bin zeros.bin

echo "== Peak memory (max RSS)"
# Each run writes a new file, as the timed ones do.
peak() {
    rm -f out.bin
    /usr/bin/time -v "$@" 2>&1 >"$sink" | awk -F': ' '/Maximum resident/ { print $2 " KiB" }'
}
echo "cat, $size MiB             $(peak cat data.txt)"
echo "vorel-convert, $size MiB   $(peak "$convert" -o out.bin data.txt)"
echo "portable path, $size MiB   $(VOREL_DECODER=portable peak "$convert" -o out.bin data.txt)"
if [ "$big" -gt 0 ]; then
    "$make_dump" data "$big" big.txt
    echo "vorel-convert, $big MiB  $(peak "$convert" -o big.bin big.txt)"
    rm -f big.txt big.bin
fi

if [ "$small" -gt 0 ] && [ -n "$(command -v valgrind)" ]; then
    echo "== Instructions per byte of dump text (callgrind, $small MiB)"
    "$make_dump" data "$small" small.txt
    bytes=$(stat -c %s small.txt)
    for decoder in best portable simple; do
        rm -f small.bin
        VOREL_DECODER=$decoder valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
            "$convert" -o small.bin small.txt 2> callgrind.log
        instructions=$(awk '/Collected :/ { print $4 }' callgrind.log)
        echo "$decoder $(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')"
    done
fi

if [ "$image_mib" -gt 0 ]; then
    echo "== Writing a dump (-d) of a $image_mib MiB image: random bytes and runs of zeros"
    "$make_dump" image "$image_mib" fw.bin
    "$convert" -d -o fw.txt fw.bin
    "$convert" -o fw-back.bin fw.txt
    cmp fw.bin fw-back.bin
    VOREL_DECODER=portable "$convert" -d -o fw-portable.txt fw.bin
    cmp fw.txt fw-portable.txt
    rm -f fw-back.bin fw-portable.txt
    cat fw.bin fw.txt > "$sink"
    ls -l fw.bin fw.txt | awk '{ printf "%12d %s\n", $5, $9 }'
    # Each writes a file of its own; "cat" copies the dump vorel-convert wrote, the cost of writing
    # that much text.
    hyperfine --style basic --runs "$runs" --warmup 2 --export-csv times-dump.csv --output=inherit \
        -p "rm -f out.txt" -n "vorel-convert -d" "'$convert' -d -o out.txt fw.bin $quiet" \
        -p "rm -f out.txt" -n "portable -d" "VOREL_DECODER=portable '$convert' -d -o out.txt fw.bin $quiet" \
        -p "rm -f out.txt" -n "cat of the dump" "cat fw.txt > out.txt 2>'$sink'" \
        -p "rm -f out.txt" -n "xxd" "xxd fw.bin > out.txt 2>'$sink'" \
        -p "rm -f out.txt" -n "hexdump -C" "hexdump -C fw.bin > out.txt 2>'$sink'"
    dmedian() { awk -F, -v name="$1" '$1 == name { print $4 }' times-dump.csv; }
    dcpu() { awk -F, -v name="$1" '$1 == name { print $5 + $6 }' times-dump.csv; }
    dboth() { echo "$(ratio "$(dmedian "$1")" "$(dmedian "$2")"), CPU $(ratio "$(dcpu "$1")" "$(dcpu "$2")")"; }
    echo "== Speeds (MB/s of image read, from the median time)"
    for name in "vorel-convert -d" "portable -d" "xxd" "hexdump -C"; do
        printf '%-18s %s\n' "$name" "$(rate fw.bin "$(dmedian "$name")")"
    done
    echo "== Ratios: by median time, and by CPU time (user + system)"
    echo "xxd / vorel-convert -d           $(dboth xxd "vorel-convert -d")"
    echo "hexdump -C / vorel-convert -d    $(dboth "hexdump -C" "vorel-convert -d")"
    echo "vorel-convert -d / cat of dump   $(dboth "vorel-convert -d" "cat of the dump")  (close to 1: the cost of the write)"
    rm -f fw.bin fw.txt out.txt
fi

echo "== Ways of reading, by median time of ${WAYS_RUNS:-15} runs: on one processor and on two, at rest and with a busy loop on the second"
# VOREL_READING picks the way: sequential on the run's thread alone, parallel on workers that read
# and decode chunks of their own while the run writes their images (the default wherever two
# processors may be used). The ways take turns, a run each, so that a machine whose speed drifts
# over a minute moves them all alike. A machine of two processors cannot show more: the ratios on
# more come from a machine that has them.
ways_runs=${WAYS_RUNS:-15}
listed=$(taskset -pc $$ 2> "$sink" | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }')
first=$(echo "$listed" | sed -n 1p)
second=$(echo "$listed" | sed -n 2p)
# One timed run of a way on the processors `set`: "wall user system" in seconds, to its file.
timed_way() { # way set
    local TIMEFORMAT='%3R %3U %3S'
    rm -f out.bin
    case $1 in
        cat) { time taskset -c "$2" cat data.txt > "$sink" 2>&1; } 2>> "ways-$1" ;;
        default) { time taskset -c "$2" "$convert" -o out.bin data.txt > "$sink" 2>&1; } 2>> "ways-$1" ;;
        *)
            { time VOREL_READING=$1 taskset -c "$2" "$convert" -o out.bin data.txt > "$sink" 2>&1; } \
                2>> "ways-$1"
            ;;
    esac
}
# The median of a column of a way's file, in ms.
way_median() { # way column
    awk -v c="$2" '{ print $c * 1000 }' "ways-$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
way_cpu() { # way
    awk '{ print ($2 + $3) * 1000 }' "ways-$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
if [ -z "$second" ] || [ -z "$(command -v taskset)" ]; then
    echo "(needs taskset and two processors)"
else
    hog=""
    trap '[ -z "$hog" ] || kill "$hog" 2> "$sink"; [ -n "${WORK:-}" ] || rm -rf "$work"' EXIT
    ways="cat sequential parallel default"
    for load in "at rest" "second busy"; do
        if [ "$load" = "second busy" ]; then
            taskset -c "$second" sh -c 'while :; do :; done' &
            hog=$!
        fi
        for set in "$first" "$first,$second"; do
            for way in $ways; do rm -f "ways-$way"; done
            # Two rounds to warm up, then the timed ones.
            for _ in 1 2; do for way in $ways; do timed_way "$way" "$set"; done; done
            for way in $ways; do rm -f "ways-$way"; done
            for _ in $(seq "$ways_runs"); do for way in $ways; do timed_way "$way" "$set"; done; done
            echo "-- processors $set, $load (median ms, x cat; CPU ms, x cat's CPU)"
            cat_ms=$(way_median cat 1)
            cat_cpu=$(way_cpu cat)
            for way in $ways; do
                awk -v n="$way" -v t="$(way_median "$way" 1)" -v c="$(way_cpu "$way")" \
                    -v ct="$cat_ms" -v cc="$cat_cpu" \
                    'BEGIN { printf "%-13s %7.1f  x%.2f   CPU %7.1f  x%.2f\n", n, t, ct / t, c, cc / c }'
            done
        done
    done
    kill "$hog"
    hog=""
fi
