#!/usr/bin/env bash
# Fails when shellcheck finds anything in a shell script the repository
# tracks: those named *.sh and the scripts without a suffix that start with
# a shell's #! line. Skipped (77) where shellcheck is not installed.
set -euo pipefail
root=$1
cd "$root"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "shellcheck: not a git checkout, skipped"
  exit 77
fi
if ! command -v shellcheck >/dev/null; then
  echo "shellcheck: not installed (tools/setup test installs it), skipped"
  exit 77
fi
scripts=()
while IFS= read -r file; do
  if [[ $file == *.sh ]] || head -n1 "$file" | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh'; then
    scripts+=("$file")
  fi
done < <(git ls-files)
# -x follows the helpers the tests source, from the repository's top.
shellcheck -x -P SCRIPTDIR -P . "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
