#!/usr/bin/env bash
# Fails when a tracked C or C++ file is off .clang-format (clang-format 14), naming each line.
set -euo pipefail
cd "$(dirname "$0")/.."
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
else
  mapfile -d '' files < <(find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0)
fi
if ! clang-format-14 --dry-run -Werror "${files[@]}"; then
  echo "Source files off .clang-format: run clang-format-14 -i on the files named above." >&2
  exit 1
fi
