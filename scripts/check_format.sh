#!/usr/bin/env bash
# Fails when a C++ file of the repository is not as clang-format (the
# repository's .clang-format) would write it, and shows how it would.
# With --fix, rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
status=0
for file in "${files[@]}"; do
  if ! clang-format "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" -; then
    status=1
  fi
done
if [[ $status -ne 0 ]]; then
  echo "Some files are not formatted; scripts/check_format.sh --fix formats them." >&2
else
  echo "format: ${#files[@]} files as clang-format writes them"
fi
exit "$status"
