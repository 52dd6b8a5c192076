# shellcheck shell=bash
# Sourced by the shell tests: counts failures, and runs checkers that print
# nothing when all is well.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
silent() {
  local label=$1 report
  shift
  report=$("$@" 2>&1) && [[ -z $report ]] && return
  fail "$label: $report"
}
