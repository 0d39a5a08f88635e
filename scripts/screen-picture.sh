#!/usr/bin/env bash
# Makes a PNG picture of one screen of the scripted run that takes every proposed answer on
# the built-in AT machine: the run writes its screen log, show-screen-log --html makes the
# page, and headless Chromium draws the screen.
#   scripts/screen-picture.sh [SCREEN [OUT.png]]    (default: screen 8, docs/screen.png)
# The build (scripts/setup.sh) provides diskmill-setup, show-screen-log and puppeteer-core.
set -euo pipefail
cd "$(dirname "$0")/.."
screen=${1:-8}
out=${2:-docs/screen.png}
build_dir=$(realpath "${BUILD_DIR:-build}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/c" "$(dirname "$out")"
cp samples/DISKMILL.COM "$work/a/"
status=0
"$build_dir/diskmill-setup" --machine at --drive "A=$work/a" --drive "C=$work/c" \
  --keys ' <Enter><Enter>YNN<Enter>  ' --screen-log "$work/log.jsonl" >/dev/null || status=$?
[ "$status" -eq 0 ] || { echo "screen-picture: the scripted run ended with exit code $status" >&2; exit 1; }
# The page's heading names the log; it reads the same wherever the run was.
(cd "$work" && "$build_dir/show-screen-log" --html page.html log.jsonl)
DISKMILL_NODE_MODULES=${DISKMILL_NODE_MODULES:-$build_dir/web-node/node_modules} \
  node scripts/screen-picture.mjs "$work/page.html" "$screen" "$out"
echo "screen-picture: screen $screen in $out"
