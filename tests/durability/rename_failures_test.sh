#!/usr/bin/env bash
# Failed renames and commits during the install, injected with strace: whatever fails, the
# previous copy stays complete, the run says so and ends with exit code 1.
#   rename_failures_test.sh SETUP SAMPLE SKIP_CODE
set -uo pipefail
SETUP=$1 SAMPLE=$2 SKIP_CODE=$3
source "$(dirname "$0")/lib.sh"
require strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected_copy "$SETUP" "$work"

not_created='rather return to DOS -'
not_written='There is a problem with accessing files on C:.'

# inject: what fails; keys: the answer after the failure's screen; screen: a line of it;
# left: what C: holds afterwards besides NOTES.TXT, "old" meaning the previous copy alone.
check() {
  local inject=$1 keys=$2 screen=$3 left=$4
  make_world "$work/w"
  local status=0
  strace -f -qq -o /dev/null -e trace="${inject%%:*}" -e inject="$inject" \
    "$SETUP" --machine at --drive "A=$work/w/A" --drive "C=$work/w/C" \
    --keys ' <Enter><Enter>YNN<Enter>'"$keys" --screen-log "$work/log" >/dev/null 2>&1 ||
    status=$?
  [ "$status" -eq 1 ] || fail "$inject: exit code $status"
  grep -qF "$screen" "$work/log" || fail "$inject: no screen saying '$screen'"
  if [ "$left" = old ]; then
    check_one_copy "$work/w" "$work/NEW" "$inject"
    holds "$work/w/C/DISKMILL.COM" "$previous_copy" || fail "$inject: the previous copy is gone"
  else
    check_one_copy "$work/w" "$work/NEW" "$inject"
    [ ! -e "$work/w/C/DISKMILL.COM" ] || fail "$inject: expected both copies aside"
  fi
}

for error in EIO ENOSPC EBUSY EPERM EXDEV; do
  # The previous copy cannot be moved aside: a file that cannot be created there.
  check "renameat2:error=$error:when=1" N "$not_created" old
  # The new copy cannot take its place: the previous one goes back.
  check "renameat2:error=$error:when=2" ' ' "$not_written" old
done
# Nor can the previous copy go back: both stay, complete, under their temporary names.
check "renameat2:error=EIO:when=2+" ' ' "$not_written" aside
# What was written cannot be committed.
check "fsync:error=EIO:when=2" ' ' "$not_written" old
echo "every failure kept the previous copy"
