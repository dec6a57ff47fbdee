#!/usr/bin/env bash
# Builds the core and command-line suites with AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# detected) into their own folder (build-asan, or $ASAN_BUILD_DIR) and runs them: a memory error, a leak or
# undefined behaviour fails the run. The Qt program and the benchmarks are left out of this build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # no optimisation and line tables only: the quickest build whose reports still name file and line
  cmake -S . -B "$BUILD_DIR" -G Ninja -DSHANGQUE_SANITIZE=ON -DSHANGQUE_BUILD_APP=OFF \
    -DSHANGQUE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/sanitizer/lsan.supp":print_suppressions=0
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 600
