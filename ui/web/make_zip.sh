#!/usr/bin/env bash
# The page as a zip for any static host or a disk: every file of SITE_DIR and
# LICENSE in one folder bukvosdvig-web/. The same inputs give the same bytes:
# members in a fixed order, no extra fields (owners, Unix times), every time
# that of the last commit (SOURCE_DATE_EPOCH where set), read in UTC, modes
# that do not follow the umask.
# Usage: make_zip.sh OUT.zip STAGE_DIR SITE_DIR LICENSE SOURCE_DIR
set -euo pipefail
out=$1 stage=$2 site=$3 license=$4 source_dir=$5

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 315532800)}
rm -rf "$stage"
mkdir -p "$stage/bukvosdvig-web"
cp "$site"/* "$stage/bukvosdvig-web/"
cp "$license" "$stage/bukvosdvig-web/LICENSE"
mapfile -t members < <(cd "$stage" && LC_ALL=C find bukvosdvig-web -type f | LC_ALL=C sort)
(cd "$stage" && chmod 644 "${members[@]}" && chmod 755 bukvosdvig-web && touch -d "@$epoch" bukvosdvig-web "${members[@]}")
rm -f "$out"
(cd "$stage" && TZ=UTC zip -X -D -q -9 "$(realpath -m "$out")" "${members[@]}")
