#!/usr/bin/env bash
# Two runs at once that install into one folder, round after round: each round ends with one
# complete DISKMILL.COM from one of them, no temporary file left, and both runs reporting
# the success they had.
#   concurrent_runs_test.sh SETUP SAMPLE SKIP_CODE        (ROUNDS=n to change the 200 rounds)
set -uo pipefail
SETUP=$1 SAMPLE=$2 SKIP_CODE=$3 ROUNDS=${ROUNDS:-200}
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs differ in the machine class they confirm, so the copy tells which one wrote it.
xt_keys=' <Enter><Enter>NYNN<Enter>  '
make_world "$work/w"
run_setup "$SETUP" "$work/w" >/dev/null || fail "a single run failed"
cp "$work/w/C/DISKMILL.COM" "$work/AT"
"$SETUP" --machine at --drive "A=$work/w/A" --drive "C=$work/w/C" --keys "$xt_keys" >/dev/null ||
  fail "a single run failed"
cp "$work/w/C/DISKMILL.COM" "$work/XT"
same "$work/AT" "$work/XT" && fail "the two runs write the same copy"

for ((round = 1; round <= ROUNDS; round++)); do
  make_world "$work/w"
  run_setup "$SETUP" "$work/w" --screen-log "$work/at.log" >/dev/null 2>"$work/at.err" &
  first=$!
  "$SETUP" --machine at --drive "A=$work/w/A" --drive "C=$work/w/C" --keys "$xt_keys" \
    --screen-log "$work/xt.log" >/dev/null 2>"$work/xt.err" &
  second=$!
  wait "$first" || fail "round $round: the first run ended with $?: $(cat "$work/at.err")"
  wait "$second" || fail "round $round: the second run ended with $?: $(cat "$work/xt.err")"
  names=$(cd "$work/w/C" && ls -A | sort | xargs)
  [ "$names" = "DISKMILL.COM NOTES.TXT" ] || fail "round $round: C: holds $names"
  same "$work/w/C/DISKMILL.COM" "$work/AT" || same "$work/w/C/DISKMILL.COM" "$work/XT" ||
    fail "round $round: DISKMILL.COM is from neither run"
  grep -q 'Copied to C:' "$work/at.log" && grep -q 'Copied to C:' "$work/xt.log" ||
    fail "round $round: a run did not report its copy"
done
echo "$ROUNDS rounds of two runs, each left one complete copy"
