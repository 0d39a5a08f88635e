#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs every test there. Any finding ends its test with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
build_dir=${BUILD_DIR:-build-asan}
# -O1 and line tables only: the sanitizers' usual level, and far quicker to build than -O2
# with full debug information; assertions stay on.
BUILD_DIR=$build_dir scripts/setup.sh -DDISKMILL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
