#!/usr/bin/env bash
# ThreadSanitizer build of the host and the plug-in, running the conformance check
# with the idle timer ticking. Not part of every CI run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/tsan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEN_SANITIZE=thread
cmake --build "$build" -j"$(nproc)"
# The suppressions cover only the GL driver, which is not built with ThreadSanitizer.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt}
"$build/tools/zen-clap-host" --check "$build/plugin/Zentaril.clap"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 900)
