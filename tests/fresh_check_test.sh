#!/usr/bin/env bash
# Tries every way scripts/fresh_debian_check.sh can end, for real, with a tiny
# system (a shell and a few tools with their libraries) instead of Debian: a
# command that passes and one that fails, the command's network, SIGTERM and
# SIGKILL of the script while its command runs, a second run while one runs,
# its inner mode asked for from outside, a leftover mount in the system, and a
# checkout path with a blank. After each, nothing of the run may still run, be
# mounted or (but after SIGKILL) be left on disk. Touches nothing outside
# build-fresh/, and holds the lock that the check takes there while it runs.
# Needs root, as the check does.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "fresh_check_test: needs root, as scripts/fresh_debian_check.sh does" >&2; exit 1; }

area=$PWD/build-fresh
work=$area/test
# The real check's lock, held for the whole test: a check of this checkout
# waits for the test, and the test for a check, as two checks do.
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
bukvosdvig_fresh_check_lock "$area" fresh_check_test
rm -rf "$work"
mkdir -p "$work"

# The runs under test are of the check in a checkout of its own, a commit of
# the script and what it sources, whose build-fresh/ (its systems, its lock)
# is apart from this checkout's.
checkout=$work/checkout
mkdir -p "$checkout/scripts"
cp scripts/fresh_debian_check.sh scripts/setup.sh "$checkout/scripts/"
git -C "$checkout" init --quiet
git -C "$checkout" add scripts
git -C "$checkout" -c user.name=fresh_check_test -c user.email=fresh_check_test@localhost commit --quiet -m "The check"
check=$checkout/scripts/fresh_debian_check.sh
runs=$checkout/build-fresh
root=$runs/bookworm
marker=$root/root/bukvosdvig/started

# Whatever ends the test, no run of it outlives it.
started=()
end_runs() {
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}
trap end_runs EXIT

# The tiny system, laid out as Debian's merged /usr.
system=$work/system
mkdir -p "$system"/{usr/bin,usr/lib,usr/lib64,proc,sys,dev,root,tmp}
ln -s usr/bin "$system/bin"
ln -s usr/lib "$system/lib"
ln -s usr/lib64 "$system/lib64"
for tool in env sh sleep touch true mkdir readlink cat; do
  cp -L "$(type -P "$tool")" "$system/usr/bin/"
  for library in $(ldd "$(type -P "$tool")" | grep -o '/[^ ]*'); do
    mkdir -p "$system$(dirname "$library")"
    cp -L "$library" "$system$library"
  done
done
tar -cf "$work/system.tar" -C "$system" .

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# Passes if status is WANT; else fails and shows LOG.
expect_status() {
  local what=$1 want=$2 log=$3
  if [[ $status -eq $want ]]; then
    pass "$what: status $want"
  else
    fail "$what: status $status, not $want"
    cat "$log"
  fi
}

# Pids of processes whose root is in the system.
in_system() {
  local link target
  for link in /proc/[0-9]*/root; do
    target=$(readlink "$link" 2>/dev/null) || continue
    [[ $target == "$root" || $target == "$root"/* ]] || continue
    link=${link#/proc/}
    echo "${link%/root}"
  done
  return 0
}
mounted_under_area() { findmnt --raw --noheadings --output TARGET | grep -F "$runs" || true; }

# No process in the system, nothing mounted; the system itself gone unless $2 says "kept".
expect_nothing_left() {
  local what=$1 i
  for ((i = 0; i < 240; i++)); do
    [[ -z $(in_system) ]] && break
    sleep 0.25
  done
  [[ -z $(in_system) ]] || fail "$what: processes still run in the system 60 s after the run ended: $(in_system | tr '\n' ' ')"
  [[ -z $(mounted_under_area) ]] || fail "$what: still mounted: $(mounted_under_area)"
  if [[ ${2:-} == kept ]]; then
    [[ -d $root ]] || fail "$what: the system is gone"
  else
    [[ ! -e $root ]] || fail "$what: the system is still on disk"
  fi
}

fresh() { "$check" --prepared-system "$work/system.tar" "$@"; }

# Starts a run whose command waits, and waits until that command runs.
start_waiting_run() {
  # Not through fresh(): $! must be the script itself, not a subshell.
  "$check" --prepared-system "$work/system.tar" sh -c 'touch started; exec sleep 300' >"$work/$1.log" 2>&1 &
  waiting=$!
  started+=("$waiting")
  local i
  for ((i = 0; i < 480; i++)); do
    [[ -f $marker ]] && return 0
    sleep 0.25
  done
  fail "$1: the command did not start within 120 s"; cat "$work/$1.log"
  kill -KILL "$waiting" 2>/dev/null || true
  wait "$waiting" 2>/dev/null || true
  return 1
}

# Sets status to that of the run PID once it has ended; if it has not within
# 120 s, says so, ends it and sets 124.
await() {
  local pid=$1 what=$2 i
  for ((i = 0; i < 480; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$what: the run did not end within 120 s; ending it"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    status=124
    return
  fi
  status=0
  wait "$pid" || status=$?
}

# A run that passes and one that fails, its status passed on.
status=0
fresh true >"$work/true.log" 2>&1 || status=$?
expect_status "a passing command" 0 "$work/true.log"
expect_nothing_left "a passing command"
status=0
fresh sh -c 'exit 3' >"$work/three.log" 2>&1 || status=$?
expect_status "a failing command" 3 "$work/three.log"
expect_nothing_left "a failing command"

# The command's network is its own, with a loopback alone; what it leaves in build-ci/ is kept.
status=0
fresh sh -c 'mkdir build-ci && readlink /proc/self/ns/net >build-ci/net && cat /proc/net/dev >build-ci/devices' \
  >"$work/net.log" 2>&1 || status=$?
expect_status "a look at the network" 0 "$work/net.log"
kept=$runs/results/build-ci
if [[ -f $kept/net && $(cat "$kept/net") != "$(readlink /proc/self/ns/net)" ]] &&
  [[ $(awk -F: 'NR > 2 { gsub(/ /, "", $1); print $1 }' "$kept/devices") == lo ]]; then
  pass "the command's network: a namespace of its own, with lo alone"
else
  fail "the command's network: $(cat "$kept/net" 2>/dev/null), devices: $(cat "$kept/devices" 2>/dev/null)"
fi
expect_nothing_left "a look at the network"

# SIGTERM while the command runs: the script ends at once and takes everything with it.
if start_waiting_run sigterm; then
  [[ -n $(in_system) ]] || fail "SIGTERM: the test sees no process in the system while one runs"
  kill -TERM "$waiting"
  await "$waiting" SIGTERM
  expect_status SIGTERM 143 "$work/sigterm.log"
  expect_nothing_left SIGTERM
fi

# SIGKILL: no trap runs, yet the namespace dies with the script; the system stays
# on disk, and the next run removes it.
if start_waiting_run sigkill; then
  echo "SIGKILL of the script, which bash reports as Killed:"
  kill -KILL "$waiting"
  await "$waiting" SIGKILL
  expect_status SIGKILL 137 "$work/sigkill.log"
  expect_nothing_left SIGKILL kept
  status=0
  fresh true >"$work/after_kill.log" 2>&1 || status=$?
  expect_status "the run after SIGKILL, which removes the system left" 0 "$work/after_kill.log"
  grep -q 'another check runs' "$work/after_kill.log" && fail "the run after SIGKILL waited for the lock"
  expect_nothing_left "the run after SIGKILL"
fi

# A second run waits for the first and leaves its system alone, then runs.
if start_waiting_run first; then
  first=$waiting
  "$check" --prepared-system "$work/system.tar" true >"$work/second.log" 2>&1 &
  second=$!
  started+=("$second")
  for ((i = 0; i < 240; i++)); do
    grep -q 'another check runs in this checkout' "$work/second.log" && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.25
  done
  grep -q 'another check runs in this checkout' "$work/second.log" ||
    fail "a second run: no word of the first within 60 s"
  kill -0 "$second" 2>/dev/null || fail "a second run did not wait"
  [[ -f $marker && -n $(in_system) ]] || fail "a second run harmed the first's system"
  kill -TERM "$first"
  await "$first" "the first of two runs"
  await "$second" "the second of two runs"
  expect_status "a second run, after waiting for the first" 0 "$work/second.log"
  expect_nothing_left "a second run"
fi

# The inner mode: the old environment variable means nothing, and the private
# argument from outside the namespaces is refused before anything is made.
status=0
BUKVOSDVIG_FRESH_NAMESPACE=1 fresh true >"$work/env.log" 2>&1 || status=$?
expect_status "BUKVOSDVIG_FRESH_NAMESPACE=1, an ordinary run" 0 "$work/env.log"
expect_nothing_left "BUKVOSDVIG_FRESH_NAMESPACE=1"
status=0
"$check" --inside-its-namespaces "prepared:$work/system.tar" HEAD true >"$work/inner.log" 2>&1 || status=$?
if [[ $status -eq 2 ]] && grep -q 'the script.s own' "$work/inner.log"; then
  pass "the inner mode from outside: refused"
else
  fail "the inner mode from outside: status $status"; cat "$work/inner.log"
fi
expect_nothing_left "the inner mode from outside"

# A leftover mount under the system (made in a mount namespace of the test's
# own, so that it cannot outlive the test): the check refuses to remove it.
mkdir -p "$root/mnt" "$work/precious"
touch "$work/precious/keep"
status=0
# shellcheck disable=SC2016  # expanded by that bash
unshare --mount --propagation private bash -c \
  'mount --bind "$1" "$2" && exec "$3" --prepared-system "$4" true' \
  sh "$work/precious" "$root/mnt" "$check" "$work/system.tar" >"$work/mount.log" 2>&1 || status=$?
if [[ $status -ne 0 && -f $work/precious/keep ]] && grep -q 'mounted under it' "$work/mount.log"; then
  pass "a leftover mount: refused, the mounted folder kept"
else
  fail "a leftover mount: status $status, kept: $([[ -f $work/precious/keep ]] && echo yes || echo no)"; cat "$work/mount.log"
fi
status=0
fresh true >"$work/after_mount.log" 2>&1 || status=$?
expect_status "the run after the mount went" 0 "$work/after_mount.log"
expect_nothing_left "the run after the mount went"

# A checkout whose path has a blank is refused at once.
spaced="$work/a blank/scripts"
mkdir -p "$spaced"
cp "$check" "$spaced/"
status=0
"$spaced/fresh_debian_check.sh" true >"$work/blank.log" 2>&1 || status=$?
if [[ $status -eq 1 ]] && grep -q 'has a blank' "$work/blank.log" && [[ ! -e $work/a\ blank/build-fresh ]]; then
  pass "a path with a blank: refused at once"
else
  fail "a path with a blank: status $status"; cat "$work/blank.log"
fi

rm -rf "$work"
if [[ $failures -gt 0 ]]; then
  echo "fresh_check_test: $failures failed" >&2
  exit 1
fi
echo "fresh_check_test: every way to end left nothing behind"
