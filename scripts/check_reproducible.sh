#!/usr/bin/env bash
# The release files are the files the source makes: scripts/release.sh is run
# in two clones of HEAD at different paths (the second with a space in it),
# one after the other, with another time zone, locale and umask, and the two
# SHA256SUMS must be equal. In the second, scripts/windows.sh builds first, as a
# developer's checkout has it (its tests listed, not run: they write nothing
# the release takes), so that the release also reuses what a build of the
# windows preset made minutes before. Where they differ, diffoscope shows what.
# With --test-installer the first release is made as a user makes it, with
# the installer's test (scripts/release.sh without --no-test), in its clean
# clone: CI's release from nothing built before.
# Leaves both clones in build-repro/.
# Usage: scripts/check_reproducible.sh [--test-installer]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

first=(--no-test)
case ${1:-} in
  --test-installer) first=() ;;
  '') ;;
  *) echo "usage: scripts/check_reproducible.sh [--test-installer]" >&2; exit 2 ;;
esac
bukvosdvig_install_packages "${BUKVOSDVIG_RELEASE_PACKAGES[@]}" "${BUKVOSDVIG_REPRODUCIBLE_PACKAGES[@]}"

root=$PWD
work=$root/build-repro
commit=$(git rev-parse HEAD)
rm -rf "$work"
mkdir -p "$work"
clones=("$work/one" "$work/two and a space")
for clone in "${clones[@]}"; do
  git clone -q --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done

start=$SECONDS
(cd "${clones[0]}" && umask 022 && TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 scripts/release.sh "${first[@]}") \
  >"$work/one.log" 2>&1 || { tail -n 80 "$work/one.log"; exit 1; }
echo "the first release made in $((SECONDS - start)) s"
(cd "${clones[1]}" && umask 077 && export TZ=Asia/Vladivostok LANG=ru_RU.UTF-8 LC_ALL=C &&
  scripts/windows.sh -N && scripts/release.sh --no-test) \
  >"$work/two.log" 2>&1 || { tail -n 40 "$work/two.log"; exit 1; }
echo "two releases made in $((SECONDS - start)) s"

paste "${clones[0]}/dist/SHA256SUMS" "${clones[1]}/dist/SHA256SUMS" | awk '{ print $2 ": " $1 " " $3 }'
if cmp -s "${clones[0]}/dist/SHA256SUMS" "${clones[1]}/dist/SHA256SUMS"; then
  echo "the two releases are equal"
  exit 0
fi
echo "the two releases differ:" >&2
while read -r _ file; do
  cmp -s "${clones[0]}/dist/$file" "${clones[1]}/dist/$file" && continue
  diffoscope --text "$work/$file.diffoscope.txt" "${clones[0]}/dist/$file" "${clones[1]}/dist/$file" >/dev/null || true
  echo "$file differs; diffoscope's report: build-repro/$file.diffoscope.txt" >&2
  head -n 60 "$work/$file.diffoscope.txt" >&2
done <"${clones[0]}/dist/SHA256SUMS"
exit 1
