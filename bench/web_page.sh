#!/usr/bin/env bash
# The page's speed against the native command (see bench/web_page.mjs). Builds what is
# missing first. LOADS=... RUNS=... to change the counts.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
[ -x "$build_dir/diskmill-setup" ] && [ -d "$build_dir/web-node/node_modules" ] || scripts/setup.sh
[ -f build-web/index.html ] || scripts/build-web.sh >/dev/null
DISKMILL_SITE_DIR=$PWD/build-web DISKMILL_NODE_MODULES=$PWD/$build_dir/web-node/node_modules \
DISKMILL_SETUP=$PWD/$build_dir/diskmill-setup DISKMILL_SOURCE_DIR=$PWD \
  node bench/web_page.mjs
