#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing, and
# configures and builds the project in build/. apt-get update runs only when something
# is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ clang libclang-rt-14-dev lld g++-multilib cmake make pkg-config
  libgtest-dev libgmock-dev
  libtomlplusplus-dev libcli11-dev nlohmann-json3-dev libncurses-dev
  tmux nasm dosbox dosfstools mtools fdisk strace e2fsprogs util-linux mount
  emscripten chromium fonts-dejavu-core
)
# The page's browser tests run on node; a node of another origin than Debian's will do.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}

# puppeteer-core for the browser tests, from npm into the build tree, as the committed lock
# file pins it; nothing is installed again while the lock file is unchanged.
web_node=$build_dir/web-node
if ! cmp -s tests/web/package-lock.json "$web_node/package-lock.json" ||
   [ ! -d "$web_node/node_modules/puppeteer-core" ]; then
  mkdir -p "$web_node"
  cp tests/web/package.json tests/web/package-lock.json "$web_node/"
  (cd "$web_node" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
