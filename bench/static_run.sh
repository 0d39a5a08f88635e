#!/usr/bin/env bash
# The static build's scripted default run against an empty C program's start and end, both
# measured in one hyperfine run. Goal: the run costs at most 1.3 times the empty program.
# The drives lie in memory (/dev/shm) where there is one, so that the syncs of the install
# measure the program and not the disk.
#
#   bench/static_run.sh      # builds build-static/ (-DDISKMILL_STATIC=ON) when it is missing
#   BUILD_DIR=... RUNS=...   # another static build, another number of runs (default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-static}
runs=${RUNS:-2000}
if ! command -v hyperfine >/dev/null; then
  echo "bench: needs hyperfine" >&2
  exit 1
fi
if [ ! -x "$build_dir/diskmill-setup" ]; then
  cmake -S . -B "$build_dir" -DDISKMILL_STATIC=ON -DDISKMILL_TESTS=OFF >/dev/null
  cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" --target diskmill-setup >/dev/null
fi
setup=$(realpath "$build_dir/diskmill-setup")
if readelf -lW "$setup" | grep -q 'INTERP'; then
  echo "bench: $setup is not statically linked (configure it with -DDISKMILL_STATIC=ON)" >&2
  exit 1
fi

memory=/dev/shm
{ [ -d "$memory" ] && [ -w "$memory" ]; } || memory=${TMPDIR:-/tmp}
work=$(mktemp -d -p "$memory")
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/c"
cp samples/DISKMILL.COM "$work/a/"
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
cc -O2 -o "$work/empty" "$work/empty.c"

# Every proposed answer: a key at the welcome screen, Enter for source A:, Enter for
# destination C:, Y, N, N, Enter for the root, a key after "Copied to", a key at the end.
run=("$setup" --drive "A=$work/a" --drive "C=$work/c" --keys ' <Enter><Enter>YNN<Enter>  ')
if ! "${run[@]}" >/dev/null || [ ! -s "$work/c/DISKMILL.COM" ]; then
  echo "bench: the scripted run did not end with code 0 and a copy in C:\\" >&2
  exit 1
fi

csv=$work/times.csv
hyperfine --shell=none --style none --warmup 50 --runs "$runs" --export-csv "$csv" \
  --command-name "empty C program" "$work/empty" \
  --command-name "scripted run" "$(printf '%q ' "${run[@]}")" >/dev/null 2>&1

# The median decides: on a shared machine a few runs that wait for the processor move the
# mean more than the program does.
awk -F, -v runs="$runs" '
  NR == 2 { empty = $2; empty_median = $4 }
  NR == 3 { setup = $2; setup_median = $4 }
  END {
    printf "empty C program, start and end: median %.3f ms, mean %.3f ms\n", empty_median * 1000, empty * 1000
    printf "static scripted run, defaults:  median %.3f ms, mean %.3f ms\n", setup_median * 1000, setup * 1000
    ratio = setup_median / empty_median
    printf "ratio of the medians: %.2f (goal: at most 1.30, %s); of the means: %.2f\n",
           ratio, ratio <= 1.3 ? "met" : "missed", setup / empty
    printf "(hyperfine, %d runs of each, in one run)\n", runs
  }' "$csv"
