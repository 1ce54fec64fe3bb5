# shellcheck shell=bash
# The one rule for a test that cannot run here, sourced by every shell test
# that needs a tool: outside CI it skips (exit 77, which CTest reports as
# skipped), so that a user building from source without, say, Wine still gets
# a passing run; in CI (CI=true when the test runs) a skip would hide a
# package missing from scripts/setup.sh, so it fails and names what is missing.

# skip_or_fail REASON: ends the test; REASON names what is missing.
skip_or_fail() {
  if [[ ${CI:-} == true ]]; then
    echo "${0##*/}: $1; with CI=true a test may not skip, so this fails" >&2
    exit 1
  fi
  echo "${0##*/}: $1, skipped"
  exit 77
}

# need_tools TOOL...: skip_or_fail unless every TOOL is on PATH.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip_or_fail "$tool is missing"
  done
}
