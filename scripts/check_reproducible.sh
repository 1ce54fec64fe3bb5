#!/usr/bin/env bash
# The release files are the files the source makes: scripts/release.sh is run
# in two clones of HEAD at different paths (the second with a space in it),
# one after the other, with another time zone, locale and umask, and the two
# SHA256SUMS must be equal. Where they are not, diffoscope shows what differs.
# Leaves both clones in build-repro/.
# Usage: scripts/check_reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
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
# The installer's behaviour is tested by the releases made in the checkout;
# here only the bytes count.
(cd "${clones[0]}" && umask 022 && TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 scripts/release.sh --no-test) \
  >"$work/one.log" 2>&1 || { tail -n 40 "$work/one.log"; exit 1; }
(cd "${clones[1]}" && umask 077 && TZ=Asia/Vladivostok LANG=ru_RU.UTF-8 LC_ALL=C scripts/release.sh --no-test) \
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
