#!/usr/bin/env bash
# Fails when clang-format (the repository's .clang-format) would change any
# C++ file the repository tracks, and names the files.
set -euo pipefail
root=$1
cd "$root"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format check: not a git checkout, skipped"
  exit 77
fi
if ! command -v clang-format >/dev/null; then
  echo "format check: clang-format is not installed (tools/setup test installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
bad=()
for f in "${files[@]}"; do
  clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
  printf 'not formatted (run: clang-format -i --style=file FILE):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
