#!/usr/bin/env bash
# The static build's scripted default run against an empty C program's start and end, both
# measured by hyperfine in one go. Goal: the run costs at most 1.3 times the empty program.
# The drives lie in memory (/dev/shm) where there is one, so that the syncs of the install
# measure the program and not the disk.
#
#   bench/static_run.sh      # builds build-static/ (-DDISKMILL_STATIC=ON) when it is missing
#   BUILD_DIR=... RUNS=... ROUNDS=...
#                            # another static build; runs of each command in a round (default
#                            # 1000) and rounds (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-static}
runs=${RUNS:-1000}
if ! command -v hyperfine >/dev/null; then
  echo "bench: needs hyperfine" >&2
  exit 1
fi
if [ ! -x "$build_dir/diskmill-setup" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DDISKMILL_STATIC=ON \
    -DDISKMILL_TESTS=OFF >/dev/null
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

# Rounds of the three, one after the other, so that a change in the machine's load while the
# benchmark runs moves every side of a round alike; the median decides within a round, and
# the median round in the end. --version shows what starting and ending the static binary
# costs before any run.
rounds=${ROUNDS:-5}
ratios=()
for ((round = 1; round <= rounds; round++)); do
  csv=$work/round$round.csv
  hyperfine --shell=none --style none --warmup 50 --runs "$runs" --export-csv "$csv" \
    --command-name "empty C program" "$work/empty" \
    --command-name "version" "$setup --version" \
    --command-name "scripted run" "$(printf '%q ' "${run[@]}")" >/dev/null 2>&1
  ratios+=("$(awk -F, '
    NR == 2 { empty = $4; empty_min = $7 }
    NR == 3 { version = $4 }
    NR == 4 { setup = $4; setup_min = $7 }
    END {
      printf "%.4f %.4f %.4f %.4f %.4f\n", setup / empty, empty * 1000, version * 1000,
             setup * 1000, setup_min / empty_min
    }' "$csv")")
done

printf '%s\n' "${ratios[@]}" | sort -n | awk -v rounds="$rounds" -v runs="$runs" '
  { ratio[NR] = $1; empty[NR] = $2; version[NR] = $3; setup[NR] = $4; fastest[NR] = $5 }
  END {
    m = int((NR + 1) / 2)
    printf "empty C program, start and end: %.3f ms (medians of the middle round)\n", empty[m]
    printf "static binary, --version:       %.3f ms (%.2f x)\n", version[m], version[m] / empty[m]
    printf "static scripted run, defaults:  %.3f ms\n", setup[m]
    printf "ratio: %.2f (goal: at most 1.30, %s); rounds ranged from %.2f to %.2f\n",
           ratio[m], ratio[m] <= 1.3 ? "met" : "missed", ratio[1], ratio[NR]
    printf "ratio of the fastest runs, in the middle round: %.2f\n", fastest[m]
    printf "(hyperfine: %d rounds of %d runs of each)\n", rounds, runs
  }'
