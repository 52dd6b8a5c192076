#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy) over the game's own C++
# sources, compiled as the build at BUILD compiles them (its
# compile_commands.json), a file per process, as many side by side as there
# are cores. Fails on any finding and shows it; skipped (77) where clang-tidy
# is not installed.
# Usage: tests/tidy_check.sh SOURCE BUILD
set -euo pipefail
root=$1
build=$2
cd "$root"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "tidy: not a git checkout, skipped"
  exit 77
fi
if ! command -v clang-tidy >/dev/null; then
  echo "tidy: clang-tidy is not installed (tools/setup test installs it), skipped"
  exit 77
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "tidy: no $build/compile_commands.json (configure with CMAKE_EXPORT_COMPILE_COMMANDS)" >&2
  exit 1
fi

# The tracked sources that the build compiles, in the folders checked.
mapfile -t compiled < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
mapfile -t tracked < <(git ls-files 'game/*.cpp' 'platform/*.cpp' 'screens/*.cpp' 'media/*.cpp' 'main.cpp' \
  'tools/*.cpp' | sed "s|^|$root/|" | sort -u)
mapfile -t files < <(comm -12 <(printf '%s\n' "${compiled[@]}") <(printf '%s\n' "${tracked[@]}"))
if ((${#files[@]} == 0)); then
  echo "tidy: the build compiles none of the checked files" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Each file's findings go to a log of its own, kept only when it has some.
tidy_one() {
  local log
  log=$2/$(tr / _ <<<"$3").log
  if clang-tidy -p "$1" --quiet "$3" >"$log" 2>&1; then
    rm -f "$log"
  fi
}
export -f tidy_one
jobs=$(nproc 2>/dev/null || echo 2)
start=$SECONDS
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'tidy_one "$@"' _ "$build" "$logs"
shopt -s nullglob
failed=("$logs"/*.log)
if ((${#failed[@]})); then
  grep -hv 'warnings\{0,1\} generated\.$' "${failed[@]}" >&2
  echo "tidy: findings in ${#failed[@]} of ${#files[@]} files" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean in $((SECONDS - start)) s on $jobs cores"
