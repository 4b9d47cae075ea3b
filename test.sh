#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs the test suite.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEN_SANITIZE=address
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
