#!/usr/bin/env bash
# Says how many tests ran in the CTest reports (ctest --output-junit) in
# FOLDER, and fails if there are none or any test did not run: in CI a skipped
# test counts as a failure.
# Usage: test_summary.sh FOLDER
set -euo pipefail
folder=$1
reports=("$folder"/*.xml)
[[ -f ${reports[0]} ]] || { echo "test_summary: no test report in $folder" >&2; exit 1; }

total=0
for report in "${reports[@]}"; do
  # One <testcase> a test; one that did not run has status="notrun" (skipped or disabled).
  ran=$(grep -c '<testcase .*status="run"' "$report" || true)
  not_run=$(grep '<testcase .*status="notrun"' "$report" | sed 's/.* name="\([^"]*\)".*/\1/' || true)
  echo "${report##*/}: $ran tests ran"
  if [[ -n $not_run ]]; then
    echo "test_summary: in ${report##*/} these did not run: ${not_run//$'\n'/ }" >&2
    exit 1
  fi
  total=$((total + ran))
done
[[ $total -gt 0 ]] || { echo "test_summary: no test ran" >&2; exit 1; }
echo "$total tests ran, none was skipped"
