#!/usr/bin/env bash
# Runs cgroup_limit_test in a transient scope of the user's own systemd
# manager, whose MemoryMax= the test sets (a group that this test makes and
# nothing else uses; no group of the machine's or of another program's is
# made or changed). Needs cgroup v2 with the memory controller delegated to the
# user's manager; elsewhere it skips and says why.
# Usage: cgroup_limit_test.sh CGROUP_LIMIT_TEST
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=skip.sh
source "$(dirname "$0")/skip.sh"
binary=$1
need_tools systemd-run

[[ $(stat -f -c %T /sys/fs/cgroup 2>/dev/null) == cgroup2fs ]] ||
  skip_or_fail "the control groups here are not cgroup v2 alone (the memory controller may be v1), so the test cannot make a group of its own with a memory limit"
service=/sys/fs/cgroup/user.slice/user-$(id -u).slice/user@$(id -u).service
grep -qw memory "$service/cgroup.controllers" 2>/dev/null ||
  skip_or_fail "the memory controller is not delegated to this user's systemd manager ($service), so a scope of the user's own cannot have MemoryMax="
systemd-run --user --scope --quiet -p MemoryMax=64M true 2>/dev/null ||
  skip_or_fail "systemd-run --user --scope does not run here (no user manager on the session bus)"

# The test sets the scope's MemoryMax= itself once its text is in.
scope=bukvosdvig-cgroup-limit-test-$$.scope
status=0
timeout 300 systemd-run --user --scope --quiet --unit="$scope" -p MemorySwapMax=0 \
  env QT_QPA_PLATFORM=offscreen BUKVOSDVIG_SCOPE="$scope" "$binary" || status=$?
case $status in
  0) echo "cgroup_limit_test: the click was refused inside a scope with 64 MiB left under MemoryMax=, the text kept" ;;
  137) echo "cgroup_limit_test: the window was killed (SIGKILL, the OOM killer's) in a scope with 64 MiB left under MemoryMax=: its guard did not see the group's limit" >&2 ;;
  124) echo "cgroup_limit_test: the window did not end within 300 s in its scope" >&2 ;;
  *) echo "cgroup_limit_test: status $status in a scope with 64 MiB left under MemoryMax=" >&2 ;;
esac
exit "$status"
