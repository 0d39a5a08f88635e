#!/usr/bin/env bash
# Makes the seed corpus of the FAT volume fuzz target (fuzz/corpus/fat_volume/) from images
# that mkfs.fat, mformat and sfdisk make here, each with a run of file operations.
#   fuzz/make_fat_seeds.sh [build folder]     (default build-fuzz; builds fat_seed there)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
cmake --build "$build_dir" --target fat_seed >/dev/null
seed_tool=$build_dir/fuzz/fat_seed
out=fuzz/corpus/fat_volume
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH=$PATH:/sbin:/usr/sbin MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1
mkdir -p "$out"

# Operations, four numbers each: kind (0 read, 1 create, 2 write, 3 close, 4 remove,
# 5 rename, 6 attributes, 7 folder, 8 sectors, 9 cut), path, handle, third argument.
files=(1 0 0 0  2 0 0 50  3 0 0 0  0 0 0 0  7 2 0 0  1 3 1 0  2 3 1 20  3 0 1 0  0 3 0 0
       5 0 0 1  0 1 0 0  6 2 0 0  8 0 0 3  1 4 2 0  2 1 2 9  9 0 2 1  3 0 2 0  4 1 0 0)
fill=(1 0 0 1  2 0 0 255  2 0 0 255  2 0 0 255  2 0 0 255  3 0 0 0  0 0 0 0)

seed() {  # name image operations...
  local name=$1 image=$2
  shift 2
  "$seed_tool" "$image" "$@" >"$out/$name"
}

mkfs.fat -C -F 12 -M 0xFE -s 1 -r 64 -f 2 -R 1 -g 1/8 -h 0 "$work/160.img" 160 >/dev/null
seed fat12_160k "$work/160.img" "${files[@]}"
cp "$work/160.img" "$work/160-dos1.img"
dd if=/dev/zero of="$work/160-dos1.img" bs=512 count=1 conv=notrunc status=none
seed fat12_160k_without_bpb "$work/160-dos1.img" "${files[@]}"
mformat -C -i "$work/360.img" -f 360 ::
seed fat12_360k_mformat "$work/360.img" "${files[@]}"
mkfs.fat -C "$work/1440.img" 1440 >/dev/null
seed fat12_1440k "$work/1440.img" "${files[@]}"
seed fat12_1440k_full "$work/1440.img" "${fill[@]}" "${fill[@]}" "${fill[@]}"
mkfs.fat -C "$work/2880.img" 2880 >/dev/null
seed fat12_2880k "$work/2880.img" "${files[@]}"
mkfs.fat -C -F 16 -s 1 "$work/fat16.img" 4096 >/dev/null
seed fat16_4m "$work/fat16.img" "${files[@]}"

# A hard disk: a FAT12 primary and a logical FAT16 drive; the second seed mounts part=2.
truncate -s 4M "$work/disk.img"
printf 'label: dos\nunit: sectors\nstart=63, size=2000, type=1\nstart=2063, size=6129, type=5\nstart=2126, size=6066, type=6\n' |
  sfdisk -q "$work/disk.img"
mkfs.fat -F 12 --offset=63 "$work/disk.img" 1000 >/dev/null
mkfs.fat -F 16 -s 1 --offset=2126 "$work/disk.img" 3033 >/dev/null 2>&1
seed disk_primary "$work/disk.img" "${files[@]}"
seed disk_logical "$work/disk.img" 242 0 0 0 "${files[@]}"
ls -l "$out"
