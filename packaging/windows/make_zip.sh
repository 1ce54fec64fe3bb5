#!/usr/bin/env bash
# The portable zip: one folder named after the release, with bukvosdvig.exe,
# LICENSE.txt, README.txt and CHANGELOG.txt (the texts already as Windows
# reads them, packaging/windows/windows_text.sh). The same inputs give the
# same bytes: members in a fixed order, no extra fields (owners, Unix times),
# every time that of the last commit (SOURCE_DATE_EPOCH where set), read in
# UTC, modes that do not follow the umask.
# Usage: make_zip.sh OUT.zip STAGE_DIR FOLDER BUKVOSDVIG.EXE LICENSE.txt README.txt CHANGELOG.txt SOURCE_DIR
set -euo pipefail
out=$1 stage=$2 folder=$3 exe=$4 license=$5 readme=$6 changelog=$7 source_dir=$8

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 315532800)}
rm -rf "$stage"
mkdir -p "$stage/$folder"
cp "$exe" "$stage/$folder/bukvosdvig.exe"
cp "$license" "$stage/$folder/LICENSE.txt"
cp "$readme" "$stage/$folder/README.txt"
cp "$changelog" "$stage/$folder/CHANGELOG.txt"
members=("$folder/" "$folder/CHANGELOG.txt" "$folder/LICENSE.txt" "$folder/README.txt" "$folder/bukvosdvig.exe")
chmod 755 "$stage/$folder"
(cd "$stage" && chmod 644 "${members[@]:1}")
(cd "$stage" && touch -d "@$epoch" "${members[@]}")
rm -f "$out"
(cd "$stage" && TZ=UTC zip -X -q -9 "$(realpath -m "$out")" "${members[@]}")
