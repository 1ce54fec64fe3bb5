#!/usr/bin/env bash
# The .deb as a user meets it: built by cpack from a release build, checked by
# lintian, installed with apt-get, its program started from /usr/bin under
# Xvfb by the smoke test, and removed again together with every package its
# installation pulled in, also when a step fails, so that the machine is left
# as it was. Needs root or sudo.
# Usage: check_installed_deb.sh BUILD_DIR
set -euo pipefail
build=$1
out=$build/deb-install
source_dir=$(cd "$(dirname "$0")/.." && pwd)

dpkg-query -W -f='${db:Status-Abbrev}' bukvosdvig 2>/dev/null | grep -q '^ii' &&
  { echo "bukvosdvig is installed already; remove it first" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" || { cat "$out/cpack.log"; exit 1; }
deb=$(cd "$out" && realpath ./*.deb)
echo "$deb"
dpkg-deb --field "$deb" Depends Recommends Section
lintian --pedantic --display-info --fail-on error,warning "$deb"

# shellcheck source-path=SCRIPTDIR source=../scripts/setup.sh
source "$source_dir/scripts/setup.sh"
apt_get() { bukvosdvig_apt_get "$@"; }
# Exactly what this installation adds, from apt's own plan: packages that
# something else installs meanwhile are left alone.
mapfile -t added < <(apt_get install -s "$deb" | awk '$1 == "Inst" { print $2 }')
echo "installing: ${added[*]}"
cleanup() {
  local package still=()
  for package in "${added[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^i' && still+=("$package")
  done
  [[ ${#still[@]} -eq 0 ]] || apt_get purge -y "${still[@]}" >/dev/null
  for package in "${added[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^i' &&
      { echo "$package is still installed" >&2; exit 1; }
  done
  echo "removed again: ${added[*]}"
}
trap cleanup EXIT

apt_get install -y "$deb" >"$out/apt.log" || { cat "$out/apt.log"; exit 1; }
desktop_file=$(dpkg -L bukvosdvig | grep '^/usr/share/applications/.*\.desktop$')
man -w bukvosdvig
bash "$source_dir/tests/smoke.sh" /usr/bin/bukvosdvig "$out/installed.png" "$desktop_file"
