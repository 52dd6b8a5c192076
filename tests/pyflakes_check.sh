#!/usr/bin/env bash
# Fails when pyflakes (Debian's python3-pyflakes) finds anything in a Python
# file the repository tracks (the tools that draw the pictures and make the
# clips): names never defined, imports never used, and the like. Skipped (77)
# where pyflakes is not installed.
set -euo pipefail
root=$1
cd "$root"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "pyflakes: not a git checkout, skipped"
  exit 77
fi
# Debian's own Python, which the package installs pyflakes for.
python=/usr/bin/python3
if ! "$python" -m pyflakes --version >/dev/null 2>&1; then
  echo "pyflakes: not installed (tools/setup test installs python3-pyflakes), skipped"
  exit 77
fi
mapfile -t files < <(git ls-files '*.py')
"$python" -m pyflakes "${files[@]}"
echo "pyflakes: ${#files[@]} files clean"
