#!/usr/bin/env bash
# The .deb as a user meets it: built by cpack from a release build, checked by
# lintian, installed with apt-get, its program started from /usr/bin under
# Xvfb by the smoke test, and removed again together with what its
# installation pulled in and nothing else needs, also when a step fails, so
# that the machine is left as it was. Needs root or sudo.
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
# What this installation adds, from apt's own plan. On the way out the
# package goes, and of what it pulled in only what is still marked as
# installed automatically and that nothing installed needs any more (apt's
# autoremove list): a package that another job installed or came to need
# meanwhile stays.
mapfile -t added < <(apt_get install -s "$deb" | awk '$1 == "Inst" && $2 != "bukvosdvig" { print $2 }')
echo "installing: bukvosdvig ${added[*]}"
cleanup() {
  local package orphans unneeded=() kept=()
  if dpkg-query -W -f='${db:Status-Abbrev}' bukvosdvig 2>/dev/null | grep -q '^i'; then
    apt_get purge -y bukvosdvig >/dev/null
  fi
  mapfile -t orphans < <(apt_get autoremove -s | awk '$1 == "Remv" { print $2 }')
  for package in "${added[@]}"; do
    if printf '%s\n' "${orphans[@]}" | grep -qxF "$package"; then
      unneeded+=("$package")
    elif dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^i'; then
      kept+=("$package")
    fi
  done
  [[ ${#unneeded[@]} -eq 0 ]] || apt_get purge -y "${unneeded[@]}" >/dev/null
  if dpkg-query -W -f='${db:Status-Abbrev}' bukvosdvig 2>/dev/null | grep -q '^i'; then
    echo "bukvosdvig is still installed" >&2
    exit 1
  fi
  echo "removed again: bukvosdvig ${unneeded[*]}"
  [[ ${#kept[@]} -eq 0 ]] || echo "kept, as something else installed or needs them meanwhile: ${kept[*]}"
}
trap cleanup EXIT

apt_get install -y "$deb" >"$out/apt.log" || { cat "$out/apt.log"; exit 1; }
desktop_file=$(dpkg -L bukvosdvig | grep '^/usr/share/applications/.*\.desktop$')
man -w bukvosdvig
bash "$source_dir/tests/smoke.sh" /usr/bin/bukvosdvig "$out/installed.png" "$desktop_file"
