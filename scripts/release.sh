#!/usr/bin/env bash
# Makes the release files of the checked-out commit in dist/: the .deb, the
# Windows installer, the portable Windows zip, the web page's zip, the build
# environment (the versions of the packages that made them), the winget and
# Scoop manifests of the installer and the zip, and SHA256SUMS over them all.
# Installs what is missing, builds presets program, windows and web once each, and
# (unless --no-test) installs, upgrades and removes the installer under Wine
# before anything goes to dist/. The same commit gives the same files, wherever
# and whenever it is built with the same packages (scripts/check_reproducible.sh
# checks that). CMAKE_BUILD_PARALLEL_LEVEL, where set, is the number of build
# jobs (else nproc).
# Usage: scripts/release.sh [--no-test]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

test_installer=true
case ${1:-} in
  --no-test) test_installer=false ;;
  '') ;;
  *) echo "usage: scripts/release.sh [--no-test]" >&2; exit 2 ;;
esac

# What the release is built with, and what tests the installer where it is.
packages=("${BUKVOSDVIG_BUILD_PACKAGES[@]}" "${BUKVOSDVIG_WINDOWS_BUILD_PACKAGES[@]}" "${BUKVOSDVIG_RELEASE_PACKAGES[@]}"
          "${BUKVOSDVIG_WEB_BUILD_PACKAGES[@]}")
$test_installer && packages+=("${BUKVOSDVIG_WINDOWS_PACKAGES[@]}")
bukvosdvig_install_packages "${packages[@]}"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

[[ -z $(git status --porcelain --untracked-files=no) ]] ||
  echo "release.sh: the checkout has changes that are not committed; the files are not those of $(git rev-parse --short HEAD)" >&2
# Every date inside the files is the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

strict=()
[[ ${CI:-} == true ]] && strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

# The .deb, from the program alone.
bukvosdvig_build program
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-program/CMakeCache.txt)
deb=bukvosdvig_${version}_amd64.deb
setup=bukvosdvig-${version}-win64-setup.exe
zip=bukvosdvig-${version}-win64.zip
web=bukvosdvig-${version}-web.zip
rm -rf build-program/release
# The modes in the package are the package's, not those of whoever builds it
# (cpack makes the folders and the archive's members with the umask), as
# dpkg-buildpackage also sets it.
(umask 022 && cpack -G DEB --config build-program/CPackConfig.cmake -B build-program/release \
  >build-program/cpack-release.log) ||
  { cat build-program/cpack-release.log; exit 1; }

# The Windows program and what is made of it; the suites of the windows preset
# are scripts/windows.sh's.
cmake --preset windows "${strict[@]}"
targets=(installer portable_zip)
# The installer's test looks at the installer's windows with the probe.
$test_installer && targets+=(probe)
cmake --build --preset windows --parallel "$jobs" --target "${targets[@]}"
if $test_installer; then
  ctest --preset windows -R '^win32_installer$'
fi

# The web page (preset web); its tests are scripts/web.sh's.
(export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} && emcmake cmake --preset web "${strict[@]}" &&
  cmake --build --preset web --parallel "$jobs" --target web_page web_zip)

rm -rf dist
mkdir dist
cp build-program/release/"$deb" build-windows/packaging/windows/"$setup" build-windows/packaging/windows/"$zip" dist/
cp build-web/ui/web/"$web" dist/
# The packages that make the bytes, at their exact versions: with them the
# same commit builds the same files.
environment=bukvosdvig-${version}-build-environment.txt
toolchain=(g++ g++-12 gcc binutils cmake make qt6-base-dev qt6-base-dev-tools dpkg-dev g++-mingw-w64-x86-64-posix
           gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 nsis zip librsvg2-bin icoutils
           imagemagick emscripten)
{
  echo "Буквосдвиг $version, commit $(git rev-parse HEAD), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"
  echo "Built on Debian $(cat /etc/debian_version) ($(dpkg --print-architecture)) with these packages:"
  LC_ALL=C dpkg-query -W -f '${Package} ${Version}\n' "${toolchain[@]}" | LC_ALL=C sort
} >dist/"$environment"
# The winget and Scoop manifests of the installer and the zip, naming them on
# the release page of the project's home (the .deb's Homepage); the script
# prints the names of the files it wrote.
homepage=$(dpkg-deb --field dist/"$deb" Homepage)
manifest_list=$(python3 packaging/windows/manifests.py --version "$version" --homepage "$homepage" \
  --installer dist/"$setup" --zip dist/"$zip" --out dist)
mapfile -t manifests <<<"$manifest_list"
(cd dist && LC_ALL=C sha256sum "$deb" "$setup" "$zip" "$web" "$environment" "${manifests[@]}" >SHA256SUMS)
python3 packaging/windows/check_manifests.py dist "$version" "$homepage"
echo "dist/ of $(git rev-parse --short HEAD) (version $version):"
(cd dist && ls -l --time-style=+ "$deb" "$setup" "$zip" "$web" "$environment" "${manifests[@]}" SHA256SUMS &&
  cat SHA256SUMS)
