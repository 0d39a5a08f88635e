#!/usr/bin/env bash
# The default scripted run installing into a FAT image against the same run on folder drives:
# A: is a folder with the sample image, and C: is an empty folder, a 1.44M diskette image, or
# a 2 GB sparse FAT16 hard-disk image (one partition behind an MBR), made here with mkfs.fat
# and sfdisk in TMPDIR, so that every sync reaches the disk. Each run replaces the copy the
# run before it wrote. Ends with code 1 when an image run takes more than 3 times the folder
# run.
#
#   bench/image_runs.sh            # build/ by default; BUILD_DIR=... RUNS=... to change
set -euo pipefail
cd "$(dirname "$0")/.."
export PATH=$PATH:/sbin:/usr/sbin MTOOLSRC=/dev/null

build_dir=${BUILD_DIR:-build}
runs=${RUNS:-100}
setup=$(realpath "$build_dir/diskmill-setup")
if [ ! -x "$setup" ]; then
  echo "bench: $build_dir/diskmill-setup is not built (scripts/setup.sh builds it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/c"
cp samples/DISKMILL.COM "$work/a/"
mkfs.fat -C "$work/floppy.img" 1440 >/dev/null
truncate -s 2G "$work/disk.img"
printf 'label: dos\nunit: sectors\nstart=2048, type=6\n' | sfdisk -q "$work/disk.img"
mkfs.fat -F 16 --offset=2048 "$work/disk.img" $(((2 * 1024 * 1024 * 1024 / 512 - 2048) / 2)) >/dev/null 2>&1

keys=' <Enter><Enter>YNN<Enter>  '
run_on() { "$setup" --machine at --drive "A=$work/a" --drive "C=$1" --keys "$keys"; }

mean_of() {
  local start end
  run_on "$1" >/dev/null || { echo "bench: the run on $1 failed" >&2; exit 1; }
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do run_on "$1" >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.6f\n", ns / n / 1e6 }'
}

folder=$(mean_of "$work/c")
floppy=$(mean_of "$work/floppy.img")
disk=$(mean_of "$work/disk.img")
mtype -i "$work/floppy.img" ::DISKMILL.COM | cmp -s - "$work/c/DISKMILL.COM" ||
  { echo "bench: the diskette image does not hold the copy" >&2; exit 1; }
mtype -i "$work/disk.img@@1048576" ::DISKMILL.COM | cmp -s - "$work/c/DISKMILL.COM" ||
  { echo "bench: the hard-disk image does not hold the copy" >&2; exit 1; }

within=0
report() {
  local ratio
  ratio=$(awk -v a="$2" -v b="$folder" 'BEGIN { printf "%.2f", a / b }')
  printf '%-34s %8.3f ms  %sx the folder run\n' "$1" "$2" "$ratio"
  awk -v r="$ratio" 'BEGIN { exit !(r <= 3) }' || within=1
}
printf '%-34s %8.3f ms\n' "C: a folder" "$folder"
report "C: a 1.44M diskette image" "$floppy"
report "C: a 2 GB sparse FAT16 disk image" "$disk"
echo "disk space the 2 GB image takes: $(du -k "$work/disk.img" | cut -f1) KB ($runs runs each, TMPDIR ${TMPDIR:-/tmp})"
[ "$within" -eq 0 ] || { echo "bench: an image run takes more than 3 times the folder run" >&2; exit 1; }
