#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs every test there. Any finding ends its test with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
build_dir=${BUILD_DIR:-build-asan}
BUILD_DIR=$build_dir scripts/setup.sh -DDISKMILL_SANITIZE=ON
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
