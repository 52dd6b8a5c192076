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
# One run over every file; each file it would change is named in its report.
if ! report=$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  printf 'not formatted (run: clang-format -i --style=file FILE):\n' >&2
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
