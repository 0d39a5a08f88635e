#!/usr/bin/env bash
# Kills a run of the install at every call of each file system call it makes, one point per
# run (strace fault injection), and checks what is left: one complete DISKMILL.COM, old or
# new, or both complete under their temporary names between the two renames; nothing else
# changed.
#   kill_sweep_test.sh SETUP SAMPLE SKIP_CODE
set -uo pipefail
SETUP=$1 SAMPLE=$2 SKIP_CODE=$3
source "$(dirname "$0")/lib.sh"
require strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected_copy "$SETUP" "$work"

calls=(openat read write fsync close renameat2 unlinkat flock ftruncate fchmod newfstatat readlinkat getdents64)
points=0
rename_kills=0
for call in "${calls[@]}"; do
  for ((n = 1; ; n++)); do
    make_world "$work/w"
    status=0
    # (The braces keep bash from reporting each killed run.)
    { strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" \
      "$SETUP" --machine at --drive "A=$work/w/A" --drive "C=$work/w/C" \
      --keys "$default_keys" >/dev/null; } 2>/dev/null || status=$?
    if [ "$status" -ne 137 ]; then
      # The run got past the last such call: it must have installed the new copy.
      [ "$status" -eq 0 ] || fail "$call #$n: the run ended with $status without being killed"
      same "$work/w/C/DISKMILL.COM" "$work/NEW" || fail "$call #$n: the finished run left no new copy"
      break
    fi
    check_one_copy "$work/w" "$work/NEW" "killed at $call #$n"
    points=$((points + 1))
    [ "$call" = renameat2 ] && rename_kills=$((rename_kills + 1))
  done
done
echo "checked $points kill points"
# The old copy aside, the new one into place: a sweep that never stopped a rename missed the
# install.
[ "$rename_kills" -ge 2 ] || fail "no run was killed at the renames of the install"
