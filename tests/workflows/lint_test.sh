#!/usr/bin/env bash
# The project's GitHub workflows (.github/workflows/) pass actionlint, and
# every action they use is pinned by a full commit (40 hex digits, its tag in
# a comment); then each broken copy of the table below must fail, so that a
# workflow broken that way fails here and not after a push. Installs the
# linter first where it is missing (scripts/setup.sh). .ci/run runs it beside
# the other checks that build nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
bukvosdvig_install_workflow_linter

workflows=(.github/workflows/*.yml)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lints FILE...: actionlint's findings and every action not pinned by commit,
# one line a finding, each starting with its file's name.
lint() {
  local status=0
  node tests/workflows/actionlint.cjs "$@" || status=1
  # A pinned action: owner/name[/path]@<40 hex> # <tag>.
  if grep -nHE '^\s*(-\s+)?uses:' "$@" | grep -vE 'uses:\s+[^@[:space:]]+@[0-9a-f]{40} # v[0-9.]+\s*$' |
    sed 's/$/ (not pinned by its full commit with the tag beside it)/'; then
    status=1
  fi
  return "$status"
}

passed=0 failed=0
if lint "${workflows[@]}"; then
  echo "ok   ${workflows[*]}"
  passed=$((passed + 1))
else
  echo "FAIL ${workflows[*]}"
  failed=$((failed + 1))
fi

# name | workflow | sed expression that breaks it | what the finding says
rows=(
  "a runner label that does not exist|ci.yml|s/runs-on: ubuntu-24.04/runs-on: ubuntu-2404/|[runner-label]"
  "a context property misspelt|release.yml|s/github.ref_name }}/github.ref_nam }}/|[expression]"
  "a step output of a step that is not there|release.yml|s/steps.deployment.outputs/steps.deploy.outputs/|[expression]"
  "a job that needs one that is not there|release.yml|s/needs: publish/needs: publsh/|[job-needs]"
  "a permission that does not exist|release.yml|s/contents: write/content: write/|[permissions]"
  "a key the workflow schema does not have|ci.yml|s/timeout-minutes: 90/timeout-minute: 90/|[syntax-check]"
  "YAML that does not parse|ci.yml|s/^jobs:/jobs: [/|[syntax-check]"
  "an action by its tag|ci.yml|s/checkout@[0-9a-f]* # v4.2.2/checkout@v4/|not pinned"
)
# Every broken copy in a folder of its own, linted in one run.
copies=()
for number in "${!rows[@]}"; do
  IFS='|' read -r name workflow breaks says <<<"${rows[number]}"
  mkdir "$work/$number"
  sed "$breaks" ".github/workflows/$workflow" >"$work/$number/$workflow"
  copies+=("$work/$number/$workflow")
done
findings=$(lint "${copies[@]}" 2>&1) || true
for number in "${!rows[@]}"; do
  IFS='|' read -r name workflow breaks says <<<"${rows[number]}"
  copy=${copies[number]}
  found=$(grep -F "$copy:" <<<"$findings" || true)
  if cmp -s "$copy" ".github/workflows/$workflow"; then
    echo "FAIL $name: the row's change ($breaks) finds nothing to change in $workflow"
  elif [[ -z $found ]]; then
    echo "FAIL $name: the broken copy of $workflow passes"
  elif [[ $found != *"$says"* ]]; then
    echo "FAIL $name: the broken copy of $workflow fails, but not with $says:"
    echo "$found"
  else
    echo "ok   $name: ${found%%$'\n'*}"
    passed=$((passed + 1))
    continue
  fi
  failed=$((failed + 1))
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
