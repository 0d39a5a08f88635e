#!/usr/bin/env bash
# How long a whole scripted run takes, compared with starting and ending a process that does
# nothing. The run takes every proposed answer on a machine whose A: holds the sample image
# and whose C: is an empty folder, and writes the configured copy to C:\.
#
#   bench/scripted_run.sh            # build/ by default; BUILD_DIR=... RUNS=... to change
#   BASELINE=path/to/diskmill-setup bench/scripted_run.sh
#                                    # also another build of the command (an earlier commit's),
#                                    # measured in the same run, and the ratio of the two
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
runs=${RUNS:-200}
setup=$(realpath "$build_dir/diskmill-setup")
if [ ! -x "$setup" ]; then
  echo "bench: $build_dir/diskmill-setup is not built (scripts/setup.sh builds it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/c"
cp samples/DISKMILL.COM "$work/a/"
# Two trivial processes: one that starts the C++ runtime (the standard library is loaded, as
# in any C++ program that uses it), and an empty main, which the linker leaves without it.
printf '#include <iostream>\nint main() { std::cout << std::flush; }\n' >"$work/trivial.cpp"
g++ -O2 -o "$work/trivial" "$work/trivial.cpp"
printf 'int main() {}\n' >"$work/empty.cpp"
g++ -O2 -o "$work/empty" "$work/empty.cpp"

# The proposed answers, screen by screen: a key at the welcome screen, Enter for source A:,
# Enter for destination C: (a different letter from the source, so no same-drive prompt),
# Y to the machine class, N to an explicit configuration, N to replacing the boot sector
# (the sample image has the boot sector slot), Enter for the root directory, a key after
# "Copied to", a key at the completion screen.
keys=' <Enter><Enter>YNN<Enter>  '
run_setup=("$setup" --drive "A=$work/a" --drive "C=$work/c" --keys "$keys")

if ! "${run_setup[@]}"; then
  echo "bench: the scripted run did not end with code 0" >&2
  exit 1
fi
if [ "$(stat -c %s "$work/c/DISKMILL.COM" 2>/dev/null)" != "$(stat -c %s "$work/a/DISKMILL.COM")" ]; then
  echo "bench: the scripted run did not write C:\\DISKMILL.COM" >&2
  exit 1
fi

# Mean wall time of a command in seconds.
if command -v hyperfine >/dev/null; then
  mean_of() {
    local csv="$work/times.csv"
    hyperfine --shell=none --style none --warmup 5 --runs "$runs" --export-csv "$csv" \
      "$(printf '%q ' "$@")" >/dev/null
    awk -F, 'NR == 2 { print $2 }' "$csv"
  }
  method="hyperfine, $runs runs each"
else
  mean_of() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.9f\n", ns / n / 1e9 }'
  }
  method="a loop of $runs runs each (hyperfine not installed)"
fi

setup_mean=$(mean_of "${run_setup[@]}")
if [ -n "${BASELINE:-}" ]; then
  baseline_run=("$(realpath "$BASELINE")" --drive "A=$work/a" --drive "C=$work/c" --keys "$keys")
  "${baseline_run[@]}" >/dev/null || { echo "bench: the baseline run failed" >&2; exit 1; }
  baseline_mean=$(mean_of "${baseline_run[@]}")
fi
trivial_mean=$(mean_of "$work/trivial")
empty_mean=$(mean_of "$work/empty")

echo "scripted run, every default taken: $(awk -v s="$setup_mean" 'BEGIN { printf "%.3f ms", s * 1000 }')"
echo "trivial C++ process:               $(awk -v s="$trivial_mean" 'BEGIN { printf "%.3f ms", s * 1000 }')"
echo "empty main, no C++ runtime:        $(awk -v s="$empty_mean" 'BEGIN { printf "%.3f ms", s * 1000 }')"
echo "ratio to the trivial C++ process:  $(awk -v a="$setup_mean" -v b="$trivial_mean" 'BEGIN { printf "%.2f", a / b }')"
echo "ratio to the empty main:           $(awk -v a="$setup_mean" -v b="$empty_mean" 'BEGIN { printf "%.2f", a / b }')"
if [ -n "${BASELINE:-}" ]; then
  echo "baseline $BASELINE: $(awk -v s="$baseline_mean" 'BEGIN { printf "%.3f ms", s * 1000 }')"
  echo "ratio to the baseline:             $(awk -v a="$setup_mean" -v b="$baseline_mean" 'BEGIN { printf "%.2f", a / b }')"
fi
echo "($method)"
