#!/usr/bin/env bash
# Builds the page: the program and the virtual PC compiled with Debian's emscripten in
# build-emscripten/, and the static site (index.html, its scripts and the WebAssembly) in
# build-web/. Serve it with any static file server:
#
#   python3 -m http.server -d build-web
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null || ! command -v chromium >/dev/null; then
  scripts/setup.sh
fi
# Debian's emscripten runs its JavaScript tools with node, which must find their modules
# (acorn) among Debian's, also when node itself comes from elsewhere.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

build_dir=${WEB_BUILD_DIR:-build-emscripten}
if ! configured=$(emcmake cmake -S web -B "$build_dir" -DDISKMILL_SITE_DIR="$PWD/build-web" 2>&1); then
  echo "$configured" >&2
  exit 1
fi
cmake --build "$build_dir" -j "$(nproc)"
