#!/usr/bin/env bash
# Every C and C++ file of the tree is in the house style (.clang-format at the root).
# Prints the files that are not, with what clang-format would change.
set -uo pipefail
root=$1
cd "$root" || exit 2
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
[ ${#files[@]} -gt 0 ] || { echo "no files listed (not a git checkout?)" >&2; exit 2; }
clang-format --style=file --dry-run --Werror "${files[@]}"
