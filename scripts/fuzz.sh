#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) and runs each for SECONDS:
#   scripts/fuzz.sh SECONDS [StateChunk|PresetFile|Syx|Scl|Spc ...]
# Each target starts from a seed corpus made from the formats and keeps what it finds
# in build/fuzz/corpus/<target>; an input that breaks an oracle is saved under
# build/fuzz/findings/ and the script fails. One summary line per target at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET ...]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(StateChunk PresetFile Syx Scl Spc)

# ZEN_FUZZ_BUILD names a tree already configured with -DZEN_BUILD_FUZZ=ON (./test.sh passes
# its own, which builds the tests from the same objects); by default the script keeps its own.
build=${ZEN_FUZZ_BUILD:-build/fuzz}
if [ -z "${ZEN_FUZZ_BUILD:-}" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="-O1 -g1" -DCMAKE_CXX_FLAGS="-O1 -g1" -DZEN_BUILD_FUZZ=ON -DZEN_BUILD_TESTS=OFF \
    -DZEN_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
elif ! grep -q '^ZEN_BUILD_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "fuzz.sh: $build is not configured with -DZEN_BUILD_FUZZ=ON" >&2
  exit 2
fi
build_targets=(zen_fuzz_seeds)
for t in "${targets[@]}"; do build_targets+=("zen_fuzz_$t"); done
cmake --build "$build" -j"${ZEN_JOBS:-$(nproc)}" --target "${build_targets[@]}"

rm -rf "$build/seeds"
"$build/fuzz/zen_fuzz_seeds" "$build/seeds"
mkdir -p "$build/findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

summary=()
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/findings/$t.log"
  start=$(date +%s)
  status=0
  "$build/fuzz/zen_fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$build/seeds/$t" >"$log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  units=$(ls "$build/corpus/$t" | wc -l)
  if [ "$status" -ne 0 ]; then
    failed=1
    summary+=("$t: FINDING after ${elapsed}s (exit $status), see $log")
    grep -m3 -E "fuzz check failed|ERROR|runtime error" "$log" || true
  else
    summary+=("$t: ${execs:-0} inputs in ${elapsed}s, corpus $units, no findings")
  fi
done
printf '%s\n' "${summary[@]}"
exit $failed
