#!/usr/bin/env bash
# The whole check: the source format, one clang build with AddressSanitizer and UBSan whose
# objects make both the tests and the fuzz targets (warnings are errors), the test suite and
# each fuzz target for a few seconds. gcc's warnings: scripts/check-gcc-warnings.sh.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

# Wall and CPU seconds (this script's children) of each step, printed as it ends.
# (`times` runs in this shell: in a subshell it would not see the children.)
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
read_cpu() {
  times >"$times_file"
  cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.0f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")
}
read_cpu
step_wall=$SECONDS
step_cpu=$cpu
step_done() {
  read_cpu
  echo "== $1: $((SECONDS - step_wall)) s wall, $((cpu - step_cpu)) s CPU"
  step_wall=$SECONDS
  step_cpu=$cpu
}

./scripts/check-format.sh
step_done format

build=build/test
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# -O1 with line tables: sanitizer reports keep their stacks, the build stays quick. lld
# links the sanitized programs in a fraction of ld's time. ctest runs each test program
# whole, once.
lld=()
command -v ld.lld >/dev/null && lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -g1" -DCMAKE_CXX_FLAGS="-O1 -g1" -DZEN_SANITIZE=address -DZEN_BUILD_FUZZ=ON \
  -DZEN_WERROR=ON -DZEN_BUILD_BENCH=OFF -DZEN_TEST_WHOLE_PROGRAMS=ON "${lld[@]}" "${launcher[@]}"
cmake --build "$build" -j"$(nproc)"
step_done build

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A test that fails is run once more: a second failure fails the check, and the first one's
# output stays in the log to be looked into.
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2)
step_done tests

# The fuzz targets, a few seconds each, from the seed corpus and what earlier runs kept.
ZEN_FUZZ_BUILD="$build" ZEN_JOBS="$(nproc)" ./scripts/fuzz.sh 4
step_done fuzz
