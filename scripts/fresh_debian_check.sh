#!/usr/bin/env bash
# Proves that ./test.sh works on a minimal Debian 12 with nothing else: builds
# such a system with debootstrap, clones the committed HEAD into it and runs
# ./test.sh there as root. A package missing from scripts/setup.sh fails here.
#
# Every mount, debootstrap's own included, lives in a private mount namespace
# and a private PID namespace: when the check ends, however it ends, the kernel
# ends every process started inside and drops every mount with them, and none
# was ever seen by the machine's own namespace (unmounting a recursive bind of
# /dev from a shared namespace can take the machine's /dev/pts with it). The
# system is then removed, so no run reuses what an earlier one installed.
#
# Run as root: scripts/fresh_debian_check.sh [COMMAND...] runs COMMAND (default
# ./test.sh) in the clone instead. Logs and the smoke test's screenshot stay in
# build-fresh/.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

suite=bookworm
area=$PWD/build-fresh
root=$area/$suite

# Runs inside the namespaces, as PID 1 of its own PID namespace.
if [[ -n ${BUKVOSDVIG_FRESH_NAMESPACE:-} ]]; then
  mirror=$1
  head=$2
  shift 2
  start=$SECONDS
  echo "debootstrap --variant=minbase $suite from $mirror"
  if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$area/debootstrap.log" 2>&1; then
    tail -n 30 "$area/debootstrap.log"
    [[ -f $root/debootstrap/debootstrap.log ]] && tail -n 30 "$root/debootstrap/debootstrap.log"
    echo "fresh_debian_check: debootstrap failed; its log is build-fresh/debootstrap.log" >&2
    exit 1
  fi
  echo "minimal system made in $((SECONDS - start)) s"

  git clone --quiet --no-checkout "$PWD" "$root/root/bukvosdvig"
  git -C "$root/root/bukvosdvig" checkout --quiet --detach "$head"

  # Its root a mount point of its own, as on a booted system: unshare's
  # --propagation, for one, needs that.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"

  # A root login on the new system: its own PATH and HOME, no variable of this machine.
  start=$SECONDS
  status=0
  chroot "$root" /usr/bin/env -i -C /root/bukvosdvig HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@" || status=$?
  echo "$* on the minimal system took $((SECONDS - start)) s, exit status $status"
  cp "$root/root/bukvosdvig/build/tests/smoke.png" "$area/" 2>/dev/null || true
  exit "$status"
fi

[[ $# -gt 0 ]] || set -- ./test.sh
[[ $(id -u) -eq 0 ]] || { echo "fresh_debian_check: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }

source scripts/setup.sh
bukvosdvig_install_packages "${BUKVOSDVIG_FRESH_CHECK_PACKAGES[@]}"

# The Debian mirror this machine's apt uses for the suite, as apt itself reads its sources.
host_mirror() {
  # shellcheck disable=SC2016  # $(...) are apt's fields, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(IDENTIFIER)' 2>/dev/null |
    awk -v suite="$suite" '$2 == suite && $3 == "Packages" && !found { print $1; found = 1 }'
}
mirror=$(host_mirror)
if [[ -z $mirror ]]; then
  echo "fresh_debian_check: this machine's apt has no source for Debian $suite to build the system from" >&2
  exit 1
fi

head=$(git rev-parse HEAD)
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "fresh_debian_check: uncommitted changes are not part of the check; it tests $head"
fi

namespaces=
# shellcheck disable=SC2317  # run by the trap below
remove_system() {
  local status=$?
  trap - EXIT
  if [[ -n $namespaces ]]; then
    # unshare holds SIGTERM back while it waits; its death kills the namespace's PID 1.
    kill -KILL "$namespaces" 2>/dev/null || true
    wait "$namespaces" 2>/dev/null || true
  fi
  # Mounts never reach this namespace; --one-file-system guards against one that did.
  rm -rf --one-file-system "$root"
  exit "$status"
}
trap remove_system EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A system left by a run that was killed outright goes first.
rm -rf --one-file-system "$root" "$area/smoke.png"
mkdir -p "$area"

start=$SECONDS
# In the background, so that a signal reaches the traps above at once.
BUKVOSDVIG_FRESH_NAMESPACE=1 unshare --mount --propagation private --pid --mount-proc --kill-child \
  "$self" "$mirror" "$head" "$@" &
namespaces=$!
status=0
wait "$namespaces" || status=$?
namespaces=
echo "fresh Debian $suite check: $((SECONDS - start)) s in all, exit status $status"
exit "$status"
