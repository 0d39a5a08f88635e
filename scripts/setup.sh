#!/usr/bin/env bash
# Installs the Debian packages that are missing, and configures and builds the project in
# build/. apt-get update runs only when something is missing.
#
#   scripts/setup.sh [CMAKE_ARGS...]            everything: the program, the tests and their tools
#   scripts/setup.sh --program [CMAKE_ARGS...]  only what building and running the program needs,
#                                               and only the two commands
#
# A new build folder uses Ninja when it is installed. JOBS sets the build's parallelism
# (default: every processor); BUILD_DIR the folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=all
if [ "${1:-}" = "--program" ]; then
  mode=program
  shift
fi

# Building and running diskmill-setup and show-screen-log.
program_packages=(
  g++ cmake make pkg-config
  libtomlplusplus-dev libcli11-dev nlohmann-json3-dev libncurses-dev
)
# The tests, the DOS build, the page, the benchmarks' and the package's tools.
test_packages=(
  libgtest-dev libgmock-dev
  tmux nasm dosbox dosfstools mtools fdisk strace e2fsprogs util-linux mount
  clang libclang-rt-14-dev lld g++-multilib
  emscripten chromium fonts-dejavu-core
  groff-base bash-completion dpkg-dev
)

packages=("${program_packages[@]}")
if [ "$mode" = all ]; then
  packages+=("${test_packages[@]}")
  # The page's browser tests run on node; a node of another origin than Debian's will do.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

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
jobs=${JOBS:-$(nproc)}

if [ "$mode" = all ]; then
  # puppeteer-core for the browser tests, from npm into the build tree, as the committed lock
  # file pins it; nothing is installed again while the lock file is unchanged.
  web_node=$build_dir/web-node
  if ! cmp -s tests/web/package-lock.json "$web_node/package-lock.json" ||
     [ ! -d "$web_node/node_modules/puppeteer-core" ]; then
    mkdir -p "$web_node"
    cp tests/web/package.json tests/web/package-lock.json "$web_node/"
    (cd "$web_node" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
fi

configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  command -v ninja >/dev/null && configure+=(-G Ninja)
  # A folder the program's set-up makes first has no test tools to look for.
  [ "$mode" = program ] && configure+=(-DDISKMILL_TESTS=OFF)
fi
[ "$mode" = all ] && configure+=(-DDISKMILL_TESTS=ON)

cmake -S . -B "$build_dir" "${configure[@]}" "$@" >/dev/null
if [ "$mode" = program ]; then
  cmake --build "$build_dir" -j "$jobs" --target diskmill-setup show-screen-log
else
  cmake --build "$build_dir" -j "$jobs"
fi
