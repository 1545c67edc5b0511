#!/usr/bin/env bash
# Checks that every C and C++ file git tracks matches the project's
# .clang-format; lists the files that do not and exits with 1.
#   scripts/check-format.sh        check
#   scripts/check-format.sh --fix  reformat them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for all the files; each place it would change is a line
# "FILE:LINE:COLUMN: error: code should be clang-formatted".
if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)
  if [ ${#bad[@]} -eq 0 ]; then
    echo "clang-format failed:"
    echo "$report"
    exit 1
  fi
  echo "Not formatted as .clang-format says (scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "All ${#files[@]} files match .clang-format."
