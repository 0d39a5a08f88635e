#!/usr/bin/env bash
# A power cut right after a run that reported its copy: on an ext4 file system in a loop
# device, shut down without flushing its journal as soon as the run ends, then mounted again.
# The copy the run reported must be there, whole. Needs root and loop devices; skipped
# without them.
#   power_cut_test.sh SETUP SAMPLE SKIP_CODE SHUTDOWN_FS
set -uo pipefail
SETUP=$1 SAMPLE=$2 SKIP_CODE=$3 SHUTDOWN_FS=$4
source "$(dirname "$0")/lib.sh"
require losetup mkfs.ext4 mount umount mountpoint
if [ "$(id -u)" -ne 0 ]; then
  echo "not root, so no loop device: skipping"
  exit "$SKIP_CODE"
fi

work=$(mktemp -d)
device=
cleanup() {
  mountpoint -q "$work/mnt" && umount "$work/mnt"
  [ -n "$device" ] && losetup -d "$device"
  rm -rf "$work"
}
trap cleanup EXIT
expected_copy "$SETUP" "$work"

truncate -s 64M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img" || fail "mkfs.ext4 failed"
if ! device=$(losetup -f --show "$work/disk.img" 2>/dev/null); then
  device=
  echo "no loop device to be had: skipping"
  exit "$SKIP_CODE"
fi
mkdir "$work/mnt"
mount "$device" "$work/mnt" || fail "cannot mount $device"
make_world "$work/mnt/w"
sync

status=0
run_setup "$SETUP" "$work/mnt/w" --screen-log "$work/log" >/dev/null || status=$?
# The power goes: the file system stops where it is, its journal not flushed.
"$SHUTDOWN_FS" "$work/mnt" || fail "the file system could not be shut down"
umount "$work/mnt" || fail "cannot unmount after the shutdown"
mount "$device" "$work/mnt" || fail "cannot mount again"

[ "$status" -eq 0 ] && grep -q 'Copied to C:' "$work/log" || fail "the run did not report its copy"
names=$(cd "$work/mnt/w/C" && ls -A | sort | xargs)
[ "$names" = "DISKMILL.COM NOTES.TXT" ] || fail "after the power cut C: holds $names"
same "$work/mnt/w/C/DISKMILL.COM" "$work/NEW" ||
  fail "after the power cut DISKMILL.COM is not the copy the run reported ($(stat -c %s "$work/mnt/w/C/DISKMILL.COM") bytes)"
echo "the reported copy survived the power cut"
