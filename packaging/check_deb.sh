#!/usr/bin/env bash
# Builds the .deb from the build folder as a user would (cpack -G DEB), checks
# its control fields and files, and runs lintian on it: nothing may be
# reported above the informational level.
# Usage: check_deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1 out=$2
# shellcheck source-path=SCRIPTDIR source=../tests/skip.sh
source "$(dirname "$0")/../tests/skip.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps lintian

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "cpack made no single .deb:"; ls "$out"; exit 1; }
deb=${debs[0]}
dpkg-deb --field "$deb"

fail() { echo "$deb: $*"; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }
depends=$(field Depends)
# shlibdeps gives the libraries the program links; the icon's SVG plugin is named by hand.
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[[ $(field Recommends) == "qt6-wayland, qt6-translations-l10n" ]] || fail "Recommends: $(field Recommends)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"

files=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/bukvosdvig ./usr/share/man/man1/bukvosdvig.1.gz ./usr/share/doc/bukvosdvig/copyright \
            ./usr/share/doc/bukvosdvig/changelog.gz; do
  grep -qxF "$path" <<<"$files" || fail "holds no $path"
done

# --fail-on makes lintian's status say whether anything reached a warning.
lintian --pedantic --display-info --fail-on error,warning "$deb"
echo "lintian: nothing above the informational level"
