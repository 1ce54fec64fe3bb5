# shellcheck shell=bash disable=SC2034  # the lists are read by the scripts that source this
# Shared set-up of run.sh, test.sh and .ci/run: installs what the build needs
# and builds a CMake preset. Sourced, not run, by scripts that set -euo pipefail.

# Debian and Ubuntu package names.
# What the program needs to build and run (run.sh); libqt6svg6 draws the SVG icon,
# and make is named because cmake only recommends it and no recommends are installed.
BUKVOSDVIG_BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6)
# What the tests and benchmarks add (test.sh): GoogleTest, Google Benchmark,
# and xvfb, xauth, openbox, wmctrl and imagemagick to run the real program on
# a virtual display in the smoke test.
BUKVOSDVIG_PACKAGES=("${BUKVOSDVIG_BUILD_PACKAGES[@]}" libgtest-dev libbenchmark-dev
                     xvfb xauth openbox wmctrl imagemagick)
# xdotool and xclip click the real window and read its text; weston, qt6-wayland
# and x11-utils run it on Wayland; qt6-translations-l10n gives Qt's strings in
# Russian and German; desktop-file-utils, appstream, dpkg-dev, file and lintian
# check the desktop entry, the metainfo and the .deb.
BUKVOSDVIG_PACKAGES+=(xdotool xclip weston qt6-wayland x11-utils qt6-translations-l10n
                      desktop-file-utils appstream dpkg-dev file lintian)
# python3-yaml reads the release's winget manifests in their test.
BUKVOSDVIG_PACKAGES+=(python3-yaml)

# The sanitizer build and the fuzz targets need clang and its runtimes; the
# format check needs clang-format.
BUKVOSDVIG_CLANG_PACKAGES=(clang libclang-rt-dev clang-format)

# The static analysers of scripts/lint.sh (clang-tidy, clazy for Qt's own
# checks, cppcheck, shellcheck); clang configures the build they read, jq picks
# the files out of its compile_commands.json and git lists the shell scripts.
# It reads the Windows build too, so it installs that list as well.
# shellcheck disable=SC2034  # used by scripts/lint.sh, which sources this file
BUKVOSDVIG_LINT_PACKAGES=(clang clang-tidy clazy cppcheck shellcheck jq git)

# The workflow linter of tests/workflows/lint_test.sh is an npm package, run by
# Node.js: Debian's nodejs and npm where the machine has no npm (one that came
# with another Node.js, as from its makers' own packages, would be replaced).
BUKVOSDVIG_WORKFLOW_LINT_PACKAGES=(nodejs npm)

# scripts/fresh_debian_check.sh builds a minimal Debian with these and clones the
# repository into it; iproute2's ip brings up the loopback of its tests' own network.
BUKVOSDVIG_FRESH_CHECK_PACKAGES=(debootstrap debian-archive-keyring git iproute2)

# The Windows program: mingw-w64's posix-thread compilers and resource
# compiler, GoogleTest's sources to build for Windows, librsvg2-bin and
# icoutils to draw the icon, Wine to run the tests, and a virtual display
# with X input (xdotool, xclip) for the test of the real program; NSIS and zip
# for the installer and the portable zip, which the windows preset builds;
# locales for the Russian locale its pages are walked in.
BUKVOSDVIG_WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest librsvg2-bin
                             icoutils wine wine64 xvfb xauth openbox wmctrl imagemagick xdotool xclip nsis zip
                             locales)

# The web page (scripts/web.sh): emscripten, whose Debian package brings its
# system libraries built, librsvg2-bin for the icons, and for its tests Debian's
# Chromium and chromedriver, Selenium for Python and a font with Cyrillic.
BUKVOSDVIG_WEB_BUILD_PACKAGES=(cmake make emscripten librsvg2-bin)
BUKVOSDVIG_WEB_PACKAGES=("${BUKVOSDVIG_WEB_BUILD_PACKAGES[@]}" chromium chromium-driver python3-selenium
                         fonts-dejavu-core)

# scripts/release.sh: dpkg-dev and file for cpack's shlibdeps, NSIS for the
# Windows installer, zip for the portable program, git for the last commit's
# date, python3-yaml to write and check the winget and Scoop manifests;
# scripts/check_reproducible.sh shows with diffoscope where two builds differ.
BUKVOSDVIG_RELEASE_PACKAGES=(dpkg-dev file nsis zip git python3-yaml)
BUKVOSDVIG_REPRODUCIBLE_PACKAGES=(diffoscope-minimal)
# Of the Windows packages, those that build the program, the installer and the
# zip; the rest run the tests.
BUKVOSDVIG_WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
                                   librsvg2-bin icoutils imagemagick nsis zip)

# How long an apt-get waits for another apt-get or dpkg (a machine's boot-time
# updates, say) to let go of the package database, and for a mirror to answer.
BUKVOSDVIG_APT_LOCK_WAIT=900
BUKVOSDVIG_APT_OPTIONS=(-o "DPkg::Lock::Timeout=$BUKVOSDVIG_APT_LOCK_WAIT" -o Acquire::Retries=3
                        -o Acquire::http::Timeout=60 -o Acquire::https::Timeout=60)

# Runs apt-get ARG... as root (through sudo where needed), without questions and
# with the waits above. apt-get update takes a lock of its own that
# DPkg::Lock::Timeout does not cover, so it is tried again while that is held.
bukvosdvig_apt_get() {
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${BUKVOSDVIG_APT_OPTIONS[@]}")
  if [[ $* != update ]]; then
    echo "apt-get $1: waits up to $((BUKVOSDVIG_APT_LOCK_WAIT / 60)) min for the dpkg lock if another apt-get or dpkg holds it" >&2
    "${apt[@]}" "$@"
    return
  fi
  local log waited=0
  log=$(mktemp)
  until "${apt[@]}" update --error-on=any 2>&1 | tee "$log"; do
    if ! grep -q 'Could not get lock' "$log"; then
      rm -f "$log"
      echo "apt-get update failed: can this machine reach its package mirrors?" >&2
      return 1
    fi
    if ((waited >= BUKVOSDVIG_APT_LOCK_WAIT)); then
      rm -f "$log"
      echo "apt-get update: the apt lists lock is still held after $waited s" >&2
      return 1
    fi
    ((waited > 0)) || echo "apt-get update: waiting up to $((BUKVOSDVIG_APT_LOCK_WAIT / 60)) min for the apt lists lock"
    sleep 10
    waited=$((waited + 10))
  done
  rm -f "$log"
}

bukvosdvig_missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || echo "$package"
  done
}

# Installs the given packages that are missing (default: those the build and tests need).
bukvosdvig_install_packages() {
  local wanted=("$@")
  [[ ${#wanted[@]} -gt 0 ]] || wanted=("${BUKVOSDVIG_PACKAGES[@]}")
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "This is not a Debian or Ubuntu system. Install these (or your system's equivalents) and run again:" >&2
    echo "  ${wanted[*]}" >&2
    echo "Where Qt 6 is installed already: cmake --preset default && cmake --build --preset default" >&2
    exit 1
  fi
  local missing
  missing=$(bukvosdvig_missing_packages "${wanted[@]}" | tr '\n' ' ')
  [[ -z ${missing// /} ]] && return 0

  if [[ $(id -u) -ne 0 ]] && ! command -v sudo >/dev/null; then
    echo "Missing packages: $missing; run as root or install sudo." >&2
    exit 1
  fi
  echo "Installing: $missing"
  bukvosdvig_apt_get update
  # shellcheck disable=SC2086  # one word a package
  bukvosdvig_apt_get install -y --no-install-recommends $missing
}

# Installs the workflow linter at the versions of tests/workflows/package-lock.json
# into tests/workflows/node_modules/, unless it is there already. It needs the
# network, which .ci/run has where it runs the test.
bukvosdvig_install_workflow_linter() {
  command -v npm >/dev/null || bukvosdvig_install_packages "${BUKVOSDVIG_WORKFLOW_LINT_PACKAGES[@]}"
  local dir=tests/workflows
  # npm writes node_modules/.package-lock.json after every install.
  [[ $dir/node_modules/.package-lock.json -nt $dir/package-lock.json ]] && return 0
  echo "Installing the workflow linter (npm ci in $dir)"
  (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts)
}

# Configures and builds the given preset (default: "default"). In CI a warning
# fails the build.
bukvosdvig_build() {
  local preset=${1:-default}
  local strict=()
  [[ ${CI:-} == true ]] && strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  cmake --preset "$preset" "${strict[@]}"
  cmake --build --preset "$preset" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

# Takes the lock of the fresh system's check in AREA (build-fresh/) on file
# descriptor 9, waiting while another run holds it; every process started
# from then on inherits it, so that it is free only when the last of them has
# ended. WHO names the caller in the message. scripts/fresh_debian_check.sh
# and its own test take it, so that they never share the folder.
bukvosdvig_fresh_check_lock() {
  local area=$1 who=$2
  mkdir -p "$area"
  exec 9>>"$area/lock"
  if ! flock --nonblock 9; then
    echo "$who: another check runs in this checkout (process $(cat "$area/lock.pid" 2>/dev/null || echo '?')); waiting for it to end"
    flock 9
  fi
  echo "$$" >"$area/lock.pid"
}

# Builds the Windows program (preset windows) and runs its tests under Wine
# with the given ctest arguments.
bukvosdvig_windows() {
  bukvosdvig_install_packages "${BUKVOSDVIG_WINDOWS_PACKAGES[@]}"
  bukvosdvig_build windows
  ctest --preset windows --parallel "$(nproc)" "$@"
}
