#!/usr/bin/env bash
# Runs CI's tests on a minimal Debian 12 that has nothing but what
# scripts/setup.sh installs, so that a package missing from one of its lists
# fails here and not on a user's machine. Makes the system with debootstrap,
# clones the committed HEAD into it, installs there what scripts/ci_pipeline.sh
# needs (its --install), and then runs COMMAND (default scripts/ci_pipeline.sh)
# in the clone as root, with CI=true and a network of its own that has only a
# loopback, so that its virtual displays and sockets never meet this machine's.
#
# However it ends, it cannot hurt this machine or another run:
# - every mount, debootstrap's own included, lives in a private mount
#   namespace and every process in a private PID namespace, whose PID 1 dies
#   with this script, also on SIGKILL (setpriv --pdeathsig on unshare, whose
#   --kill-child does the same for PID 1); the kernel then ends every process
#   inside and drops every mount, none of which this machine's namespace saw
#   (unmounting a recursive bind of /dev from a shared namespace can take the
#   machine's /dev/pts with it);
# - one run at a time per checkout: a second one waits for the first (flock);
# - the system is removed at the end, or after a SIGKILL by the next run, and
#   never while a process runs in it or anything is mounted under it.
#
# Run as root: scripts/fresh_debian_check.sh [--prepared-system TARBALL] [COMMAND...]
# --prepared-system unpacks the system from TARBALL instead and installs
# nothing: tests/fresh_check_test.sh tries this script's exits with a tiny one.
# Logs, and the build-ci/ folder that the command leaves (test reports,
# screenshots, fuzz logs), stay in build-fresh/.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

# debootstrap cannot make a system under a path with a blank.
if [[ $PWD == *[[:space:]]* ]]; then
  echo "fresh_debian_check: the checkout's path has a blank (\"$PWD\"), which debootstrap cannot take; clone it to a path without one" >&2
  exit 1
fi

suite=bookworm
area=$PWD/build-fresh
root=$area/$suite
results=$area/results
# The mode of the script's second self, PID 1 of the namespaces: an argument
# only the script gives, not an environment that a caller could pass on.
inner_mode=--inside-its-namespaces
clone=/root/bukvosdvig
login=(/usr/bin/env -i -C "$clone" HOME=/root TERM=dumb CI=true
       PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)

# Runs inside the namespaces, as PID 1 of its own PID namespace.
inside() {
  if [[ $$ -ne 1 ]]; then
    echo "fresh_debian_check: $inner_mode is the script's own, given to itself in the namespaces it makes" >&2
    exit 2
  fi
  local source=$1 head=$2
  shift 2
  local start=$SECONDS
  if [[ $source == prepared:* ]]; then
    mkdir "$root"
    tar -xf "${source#prepared:}" -C "$root"
  else
    echo "debootstrap --variant=minbase $suite from $source"
    # debootstrap has no timeout of its own for a mirror that stops answering.
    local status=0
    timeout 1200 debootstrap --variant=minbase "$suite" "$root" "$source" >"$area/debootstrap.log" 2>&1 || status=$?
    if [[ $status -ne 0 ]]; then
      tail -n 30 "$area/debootstrap.log"
      [[ -f $root/debootstrap/debootstrap.log ]] && tail -n 30 "$root/debootstrap/debootstrap.log"
      [[ $status -eq 124 ]] && echo "fresh_debian_check: debootstrap did not finish in 20 min; is $source reachable?" >&2
      echo "fresh_debian_check: debootstrap failed; its log is build-fresh/debootstrap.log" >&2
      exit 1
    fi
  fi
  echo "minimal system made in $((SECONDS - start)) s"

  git clone --quiet --no-checkout "$PWD" "$root$clone"
  git -C "$root$clone" checkout --quiet --detach "$head"

  # Its root a mount point of its own, as on a booted system: unshare's
  # --propagation, for one, needs that. /dev/shm is its own, not the machine's.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"

  # A root login on the new system: its own PATH and HOME, no variable of this
  # machine. The packages come in while it has the network.
  if [[ $source != prepared:* ]]; then
    start=$SECONDS
    chroot "$root" "${login[@]}" scripts/ci_pipeline.sh --install
    echo "packages installed in $((SECONDS - start)) s"
  fi

  start=$SECONDS
  local status=0
  unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh chroot "$root" "${login[@]}" "$@" || status=$?
  echo "$* on the minimal system took $((SECONDS - start)) s, exit status $status"
  [[ -d $root$clone/build-ci ]] && cp -r "$root$clone/build-ci" "$results/"
  exit "$status"
}

if [[ ${1:-} == "$inner_mode" ]]; then
  shift
  inside "$@"
fi

prepared=
if [[ ${1:-} == --prepared-system ]]; then
  prepared=$(realpath "$2")
  shift 2
fi
[[ $# -gt 0 ]] || set -- scripts/ci_pipeline.sh
[[ $(id -u) -eq 0 ]] || { echo "fresh_debian_check: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }

# shellcheck source=scripts/setup.sh
source scripts/setup.sh
bukvosdvig_install_packages "${BUKVOSDVIG_FRESH_CHECK_PACKAGES[@]}"

# The Debian mirror this machine's apt uses for the suite, as apt itself reads its sources.
host_mirror() {
  # shellcheck disable=SC2016  # $(...) are apt's fields, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(IDENTIFIER)' 2>/dev/null |
    awk -v suite="$suite" '$2 == suite && $3 == "Packages" && !found { print $1; found = 1 }'
}
if [[ -n $prepared ]]; then
  source=prepared:$prepared
else
  source=$(host_mirror)
  if [[ -z $source ]]; then
    echo "fresh_debian_check: this machine's apt has no source for Debian $suite to build the system from" >&2
    exit 1
  fi
fi

head=$(git rev-parse HEAD)
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "fresh_debian_check: uncommitted changes are not part of the check; it tests $head"
fi

bukvosdvig_fresh_check_lock "$area" fresh_debian_check

# The processes whose root or working folder is in the system. A run killed
# outright leaves none for long, as the kernel ends its namespace, but that
# may take a moment.
users_of_system() {
  local link target pid
  for link in /proc/[0-9]*/root /proc/[0-9]*/cwd; do
    target=$(readlink "$link" 2>/dev/null) || continue
    [[ $target == "$root" || $target == "$root"/* ]] || continue
    pid=${link#/proc/}
    echo "${pid%%/*}"
  done | sort -un
}

# Removes the system, unless something still runs in it or is mounted under
# it: rm --one-file-system would still descend into a bind mount of this file
# system and delete what it shows.
remove_system() {
  [[ -e $root ]] || return 0
  local users mounts i
  for ((i = 0; i < 60; i++)); do
    users=$(users_of_system)
    [[ -n $users ]] || break
    sleep 0.5
  done
  if [[ -n $users ]]; then
    echo "fresh_debian_check: not removing $root: processes still run in it: ${users//$'\n'/ }" >&2
    return 1
  fi
  mounts=$(findmnt --raw --noheadings --output TARGET | awk -v root="$root" '$0 == root || index($0, root "/") == 1')
  if [[ -n $mounts ]]; then
    echo "fresh_debian_check: not removing $root while something is mounted under it:" >&2
    echo "$mounts" >&2
    echo "unmount it (umount -R PATH) and run again" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

namespaces=
# shellcheck disable=SC2317  # run by the trap below
finish() {
  local status=$?
  trap - EXIT
  if [[ -n $namespaces ]]; then
    # unshare holds SIGTERM back while it waits; its death kills the namespace's PID 1.
    kill -KILL "$namespaces" 2>/dev/null || true
    wait "$namespaces" 2>/dev/null || true
  fi
  remove_system || status=1
  exit "$status"
}

# A system left by a run that was killed outright goes first.
remove_system
rm -rf "$results"
mkdir -p "$results"
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
# In the background, so that a signal reaches the traps above at once.
setpriv --pdeathsig KILL \
  unshare --mount --propagation private --pid --fork --kill-child --mount-proc --ipc \
  "$self" "$inner_mode" "$source" "$head" "$@" &
namespaces=$!
status=0
wait "$namespaces" || status=$?
namespaces=
echo "fresh Debian $suite check: $((SECONDS - start)) s in all, exit status $status"
exit "$status"
