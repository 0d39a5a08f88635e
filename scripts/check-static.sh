#!/usr/bin/env bash
# Builds the static diskmill-setup in build-static/ (-DDISKMILL_STATIC=ON) and checks that it
# needs nothing of the system it runs on: it has no program interpreter, and as root it runs
# --version and a scripted run of the sample machine in an otherwise empty root folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-static}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DDISKMILL_STATIC=ON \
  -DDISKMILL_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" --target diskmill-setup >/dev/null
setup=$build_dir/diskmill-setup
if readelf -lW "$setup" | grep -q INTERP || readelf -dW "$setup" | grep -q NEEDED; then
  echo "check-static: $setup is linked dynamically" >&2
  exit 1
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
strip -o "$root/diskmill-setup" "$setup"
echo "check-static: $setup is static, $(stat -c %s "$root/diskmill-setup") bytes stripped"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-static: not root, so not run in an empty root folder"
  exit 0
fi
cp samples/DISKMILL.COM samples/sample-machine.toml "$root/"
mkdir "$root/hard-disk"
chroot "$root" /diskmill-setup --version
status=0
chroot "$root" /diskmill-setup --machine /sample-machine.toml \
  --keys ' <Enter><Enter>YNN<Enter>  ' >/dev/null || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$root/hard-disk/DISKMILL.COM" ]; then
  echo "check-static: the scripted run in an empty root ended with $status and no copy" >&2
  exit 1
fi
echo "check-static: a scripted run in an empty root folder wrote hard-disk/DISKMILL.COM"
