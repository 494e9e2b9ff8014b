#!/usr/bin/env bash
# Checks that C++ files follow the tree's .clang-format: on a branch other than main the files
# changed since it left main (committed or not), otherwise every tracked C++ file.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || { echo "check-format: $formatter is missing" >&2; exit 2; }

is_cpp() { grep -E '\.(cpp|h|hpp|cc|cxx)$' || true; }

branch=$(git symbolic-ref --quiet --short HEAD 2>/dev/null || true)
base=""
if [ -n "$branch" ] && [ "$branch" != main ] && git rev-parse --verify --quiet main >/dev/null; then
  base=$(git merge-base HEAD main)
fi

if [ -n "$base" ]; then
  mapfile -t files < <({
    git diff --name-only --diff-filter=d "$base"
    git ls-files --others --exclude-standard
  } | is_cpp | sort -u)
  scope="changed since main"
else
  mapfile -t files < <(git ls-files | is_cpp)
  scope="tracked"
fi

existing=()
for file in "${files[@]}"; do [ -f "$file" ] && existing+=("$file"); done
if [ ${#existing[@]} -eq 0 ]; then
  echo "check-format: no C++ files $scope"
  exit 0
fi
if ! "$formatter" --dry-run -Werror "${existing[@]}"; then
  echo "check-format: run $formatter -i on the files above" >&2
  exit 1
fi
echo "check-format: ${#existing[@]} C++ files $scope are formatted"
