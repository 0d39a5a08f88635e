#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for a bounded time on a fresh copy of its seed corpus
# (fuzz/corpus/<target>/). Fails on any finding, which it keeps in fuzz-out/<target>/; prints
# how many inputs each target ran.
#   FUZZ_SECONDS   time for each target (default 20)
#   BUILD_DIR      build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
build_dir=${BUILD_DIR:-build-fuzz}
targets=(installer_run key_script machine_file fat_volume)

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDISKMILL_FUZZ=ON -DDISKMILL_TESTS=OFF >/dev/null
build_log=$(mktemp)
if ! cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build_log" 2>&1; then
  cat "$build_log"
  rm -f "$build_log"
  exit 1
fi
rm -f "$build_log"

# The working corpora and the whole-run target's drive folders, in memory where possible;
# a target that aborts on a finding leaves its folders here too, and they go with the rest.
work=$(mktemp -d -p "$( [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=0
passed=0
summary=()
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  artifacts="$work/$target/artifacts/"
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/corpus/"$target"/* "$corpus"/
  log="$work/$target/log"
  dict=()
  [ -f fuzz/"$target".dict ] && dict=(-dict=fuzz/"$target".dict)
  status=0
  "$build_dir/fuzz/fuzz_$target" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$artifacts" -print_final_stats=1 \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
  found=$(find "$artifacts" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ] || [ -z "$runs" ]; then
    echo "fuzz: $target FAILED (exit $status, $found finding(s))"
    tail -60 "$log"
    for artifact in "$artifacts"*; do
      [ -f "$artifact" ] || continue
      echo "--- $artifact ($(stat -c %s "$artifact") bytes):"
      od -A d -t x1 "$artifact" | head -40
      mkdir -p fuzz-out/"$target"
      cp "$artifact" fuzz-out/"$target"/
    done
    failed=$((failed + 1))
    summary+=("$target: FAILED")
  else
    summary+=("$target: $runs runs in ${seconds} s, no finding")
    passed=$((passed + 1))
  fi
done

printf 'fuzz: %s\n' "${summary[@]}"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
