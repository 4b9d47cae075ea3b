#!/usr/bin/env bash
# Compiles every C and C++ file of the tree with gcc for its warnings alone (-fsyntax-only
# with -Werror and the build's own flags), benchmarks included: ./test.sh builds with clang,
# and this keeps gcc's warnings out of our code as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/gcc-warnings
cmake -S . -B "$build" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZEN_BUILD_BENCH=ON -DZEN_WERROR=ON >/dev/null
cmake -DCOMMANDS="$build/compile_commands.json" -DOUT="$build/syntax.mk" -P cmake/SyntaxCheckMakefile.cmake
if ! make -s -k -f "$build/syntax.mk" -j"${ZEN_JOBS:-$(nproc)}"; then
  echo "gcc warns in the files named above" >&2
  exit 1
fi
