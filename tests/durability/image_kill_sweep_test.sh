#!/usr/bin/env bash
# Kills a run that installs into a FAT diskette image at every call of each system call the
# image's writes go through, one point per run (strace fault injection). The next run on the
# image finishes or drops what the killed one left in its journal; the image must then be
# clean for fsck.fat and hold one complete DISKMILL.COM, old or new (or both complete under
# their temporary names between the two renames), and nothing else changed.
#   image_kill_sweep_test.sh SETUP SAMPLE SKIP_CODE
set -uo pipefail
SETUP=$1 SAMPLE=$2 SKIP_CODE=$3
source "$(dirname "$0")/lib.sh"
export PATH=$PATH:/sbin:/usr/sbin MTOOLSRC=/dev/null
require strace mkfs.fat fsck.fat mcopy

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# DIR/A holds the sample, DIR/c.img the diskette C: with the user's previous copy and a file
# of their own, DIR beside them a file no run may touch.
make_image_world() {
  local dir=$1
  make_world "$dir"
  mkfs.fat -C "$dir/c.img" 1440 >/dev/null || fail "mkfs.fat failed"
  mcopy -i "$dir/c.img" "$dir/C/DISKMILL.COM" "$dir/C/NOTES.TXT" :: || fail "mcopy failed"
  rm -rf "$dir/C"
}

run_on_image() {
  local dir=$1
  shift
  "$SETUP" --machine at --drive "A=$dir/A" --drive "C=$dir/c.img" "$@"
}

# The image's files, as mtools reads them, into DIR/C for check_one_copy.
unpack() {
  local dir=$1
  rm -rf "$dir/C"
  mkdir "$dir/C"
  mcopy -s -n -i "$dir/c.img" '::*' "$dir/C/" || fail "mcopy cannot read the image"
}

fsck_clean() {
  local report
  report=$(fsck.fat -n "$1" 2>&1) && [ "$(printf '%s\n' "$report" | wc -l)" -eq 2 ] ||
    fail "$2: fsck.fat finds: $report"
}

make_image_world "$work/world"
run_on_image "$work/world" --keys "$default_keys" >/dev/null || fail "the run without faults failed"
unpack "$work/world"
cp "$work/world/C/DISKMILL.COM" "$work/NEW"
rm -rf "$work/world"
same "$work/NEW" "$SAMPLE" && fail "the run without faults did not configure the copy"

calls=(pwrite64 fdatasync fsync ftruncate openat unlink close)
points=0
old_seen=0
new_seen=0
for call in "${calls[@]}"; do
  for ((n = 1; ; n++)); do
    make_image_world "$work/w"
    status=0
    { strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" \
      "$SETUP" --machine at --drive "A=$work/w/A" --drive "C=$work/w/c.img" \
      --keys "$default_keys" >/dev/null; } 2>/dev/null || status=$?
    what="killed at $call #$n"
    if [ "$status" -ne 137 ]; then
      [ "$status" -eq 0 ] || fail "$call #$n: the run ended with $status without being killed"
      [ -e "$work/w/c.img.journal" ] && fail "$call #$n: the finished run left its journal"
      fsck_clean "$work/w/c.img" "after the whole run"
      unpack "$work/w"
      same "$work/w/C/DISKMILL.COM" "$work/NEW" || fail "$call #$n: the finished run left no new copy"
      break
    fi
    # The next run on the image (Esc at the welcome screen) takes up what the killed one left.
    run_on_image "$work/w" --keys '<Esc>' >/dev/null 2>&1 || fail "$what: the image cannot be mounted again"
    [ -e "$work/w/c.img.journal" ] && fail "$what: the journal is still there after the next run"
    fsck_clean "$work/w/c.img" "$what"
    unpack "$work/w"
    check_one_copy "$work/w" "$work/NEW" "$what"
    holds "$work/w/C/DISKMILL.COM" "$previous_copy" && old_seen=$((old_seen + 1))
    same "$work/w/C/DISKMILL.COM" "$work/NEW" && new_seen=$((new_seen + 1))
    points=$((points + 1))
  done
done
echo "checked $points kill points: $old_seen left the old copy, $new_seen the new one"
# A sweep that never stopped the run on both sides of the copy's rename missed the install.
[ "$old_seen" -gt 0 ] && [ "$new_seen" -gt 0 ] || fail "no kill point fell within the install"
