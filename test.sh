#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs the test suite.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/asan
# -O1 with line tables: sanitizer reports keep their stacks, the build stays quick.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O1 -g1" -DCMAKE_CXX_FLAGS="-O1 -g1" -DZEN_SANITIZE=address -DZEN_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
# The fuzz targets, a few seconds each, from the seed corpus and what earlier runs kept.
ZEN_JOBS="$(nproc)" ./scripts/fuzz.sh 4
