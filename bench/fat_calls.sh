#!/usr/bin/env bash
# The cost of a DOS call on a FAT image: a 1.44M diskette image and a 2 GB sparse FAT16
# hard-disk image (a partition behind an MBR), both made here with mkfs.fat and sfdisk, in a
# folder on the disk (TMPDIR), so that every sync reaches it.
#
#   bench/fat_calls.sh            # build/ by default; BUILD_DIR=... ROUNDS=... to change
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
rounds=${ROUNDS:-50}
bench=$build_dir/bench/fat-call-bench
if [ ! -x "$bench" ]; then
  echo "bench: $bench is not built (scripts/setup.sh builds it)" >&2
  exit 1
fi
export PATH=$PATH:/sbin:/usr/sbin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkfs.fat -C "$work/floppy.img" 1440 >/dev/null
truncate -s 2G "$work/disk.img"
printf 'label: dos\nunit: sectors\nstart=2048, type=6\n' | sfdisk -q "$work/disk.img"
sectors=$(( (2 * 1024 * 1024 * 1024 / 512) - 2048 ))
mkfs.fat -F 16 --offset=2048 "$work/disk.img" $((sectors / 2)) >/dev/null 2>&1
"$bench" --rounds "$rounds" "$work/floppy.img" "$work/disk.img"
echo "disk space the 2 GB image takes: $(du -k "$work/disk.img" | cut -f1) KB"
