#!/usr/bin/env bash
# The portable zip: bukvosdvig.exe, LICENSE and README.txt (CR LF, UTF-8 with
# a BOM, as Notepad and every other Windows editor reads it). The same inputs
# give the same bytes: members in a fixed order, no extra fields (owners, Unix
# times), every time that of the last commit (SOURCE_DATE_EPOCH where set),
# read in UTC, modes that do not follow the umask.
# Usage: make_zip.sh OUT.zip STAGE_DIR BUKVOSDVIG.EXE LICENSE README.txt SOURCE_DIR
set -euo pipefail
out=$1 stage=$2 exe=$3 license=$4 readme=$5 source_dir=$6

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 315532800)}
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/bukvosdvig.exe"
cp "$license" "$stage/LICENSE"
{ printf '\xef\xbb\xbf'; sed 's/\r*$/\r/' "$readme"; } >"$stage/README.txt"
members=(LICENSE README.txt bukvosdvig.exe)
chmod 644 "${members[@]/#/$stage/}"
touch -d "@$epoch" "${members[@]/#/$stage/}"
rm -f "$out"
(cd "$stage" && TZ=UTC zip -X -D -q -9 "$(realpath -m "$out")" "${members[@]}")
