#!/usr/bin/env bash
# Static analysis, passed only at zero findings: clang-tidy (.clang-tidy) over
# every C++ file of the Qt build and the Win32 window, its tests and its
# benchmark as cross-built for Windows; clazy, Qt's own checks of levels 0 and
# 1, over the files that use Qt; cppcheck over every C++ file of both builds;
# and for every shell script of the repository, ShellCheck.
# scripts/lint.sh runs them all; scripts/lint.sh TOOL... only those named.
# The builds it reads are configured in build-lint/ (clang) and
# build-lint-windows/ (mingw-w64) and not compiled, but for the headers that
# uic and moc generate.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

all_tools=(clang-tidy clazy cppcheck shellcheck)
tools=("$@")
[[ ${#tools[@]} -gt 0 ]] || tools=("${all_tools[@]}")
for tool in "${tools[@]}"; do
  if [[ " ${all_tools[*]} " != *" $tool "* ]]; then
    echo "scripts/lint.sh: no tool '$tool'; the tools are: ${all_tools[*]}" >&2
    exit 2
  fi
done
wants() { [[ " ${tools[*]} " == *" $1 "* ]]; }

packages=("${BUKVOSDVIG_LINT_PACKAGES[@]}")
if wants clang-tidy || wants clazy || wants cppcheck; then
  packages+=("${BUKVOSDVIG_PACKAGES[@]}" "${BUKVOSDVIG_WINDOWS_PACKAGES[@]}")
fi
bukvosdvig_install_packages "${packages[@]}"

root=$PWD
jobs=$(nproc)
# Diagnostics in the repository's own headers count; those in the generated
# ones (build-*/) and the system's do not.
header_filter="^$root/(shift|step|edit_history|support|fuzz|tests|bench|ui)/"
win32_dirs="^$root/(ui|tests|bench)/win32/"
failed=()

# The sources of a build's compile_commands.json that are the repository's own
# (the generated moc and resource files left out), matching the given pattern.
sources() {
  jq -r --arg root "$root/" --arg only "$2" \
    '.[].file | select(startswith($root) and (ltrimstr($root) | test("^build") | not) and test($only))' \
    "$1/compile_commands.json" | sort -u
}

# Counts the diagnostics in a tool's output and shows them; any fails the tool.
report() {
  local tool=$1 output=$2 status=$3 what=$4 findings
  # A header's finding is told once by each file that includes it.
  findings=$({ grep -E ': (warning|error|style|performance|portability):' "$output" || true; } | sort -u | wc -l)
  if [[ $findings -ne 0 || $status -ne 0 ]]; then
    cat "$output"
    echo "$tool: $findings findings in $what" >&2
    failed+=("$tool")
  else
    echo "$tool: no findings in $what"
  fi
}

configured=false
configure() {
  $configured && return 0
  # Configuring takes a second and keeps compile_commands.json up to date with
  # the CMake files; autogen makes the uic and moc output the sources include.
  local log
  log=$(mktemp)
  if ! { cmake --preset lint && cmake --build build-lint --target autogen --parallel "$jobs" &&
    cmake --preset lint-windows; } >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "lint: the builds to analyse could not be configured" >&2
    exit 1
  fi
  rm -f "$log"
  configured=true
}

run_clang_tidy() {
  configure
  local out=build-lint/clang-tidy.txt status=0 linux win32 mingw_cxx=()
  # The test suites take longest (Qt Test and GoogleTest headers): first, so
  # that no long file starts last.
  mapfile -t linux < <(sources build-lint . | awk '{ print ($0 ~ "/(tests|bench)/") ? 0 : 1, $0 }' | sort -s -k1,1n |
    cut -d' ' -f2-)
  mapfile -t win32 < <(sources build-lint-windows "$win32_dirs")
  # clang takes the mingw-w64 target from --target; the C++ library headers
  # are those of the mingw-w64 compiler the Windows build uses.
  local line
  while read -r line; do
    [[ $line == */include/c++* ]] && mingw_cxx+=("--extra-arg=-isystem$line")
  done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v /dev/null 2>&1 | sed -n '/#include <...>/,/^End of/p')
  # Both builds at once, each file a process of its own.
  printf '%s\n' "${linux[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p build-lint --quiet --header-filter="$header_filter" --warnings-as-errors='*' \
      >build-lint/clang-tidy-linux.txt 2>build-lint/clang-tidy-linux.log &
  local linux_job=$!
  printf '%s\n' "${win32[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p build-lint-windows --quiet --header-filter="$header_filter" \
      --warnings-as-errors='*' --extra-arg=--target=x86_64-w64-mingw32 "${mingw_cxx[@]}" \
      >build-lint/clang-tidy-win32.txt 2>build-lint/clang-tidy-win32.log || status=$?
  wait "$linux_job" || status=$?
  cat build-lint/clang-tidy-linux.txt build-lint/clang-tidy-win32.txt >"$out"
  cat build-lint/clang-tidy-linux.log build-lint/clang-tidy-win32.log >build-lint/clang-tidy.log
  rm -f build-lint/clang-tidy-{linux,win32}.{txt,log}
  # A file that clang cannot compile says so on stderr only.
  grep -E '^Error while processing' build-lint/clang-tidy.log >>"$out" || true
  report clang-tidy "$out" "$status" "$((${#linux[@]} + ${#win32[@]})) files"
}

run_clazy() {
  configure
  local out=build-lint/clazy.txt status=0 files
  # The files that use Qt are those compiled with Qt's Core definition.
  mapfile -t files < <(jq -r --arg root "$root/" \
    '.[] | select(.file | startswith($root) and (ltrimstr($root) | test("^build") | not))
         | select(.command | test("-DQT_CORE_LIB")) | .file' build-lint/compile_commands.json | sort -u)
  printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 1 clazy-standalone -p build-lint --checks=level0,level1 --header-filter="$header_filter" \
      --ignore-dirs="^$root/build" >"$out" 2>&1 || status=$?
  report clazy "$out" "$status" "${#files[@]} files"
}

run_cppcheck() {
  configure
  local out=build-lint/cppcheck.txt status=0 count
  mkdir -p build-lint/cppcheck/linux build-lint/cppcheck/win32
  # The repository's own sources, without the folders of moc's output: cppcheck
  # reads Qt's headers as its qt library, not as files, so the generated code's
  # check that <QObject> came first could only fail.
  jq --arg root "$root/" '[.[] | select(.file | startswith($root) and (ltrimstr($root) | test("^build") | not))
                               | .command |= gsub("-I[^ ]*_autogen/include "; "")]' \
    build-lint/compile_commands.json >build-lint/cppcheck/linux/compile_commands.json
  jq --arg only "$win32_dirs" '[.[] | select(.file | test($only))]' \
    build-lint-windows/compile_commands.json >build-lint/cppcheck/win32/compile_commands.json
  local common=("--enable=warning,performance,portability" --inline-suppr --error-exitcode=1
    --suppress=missingIncludeSystem --template=gcc --quiet -j "$jobs")
  cppcheck "${common[@]}" --project=build-lint/cppcheck/linux/compile_commands.json --library=qt \
    --library=googletest --cppcheck-build-dir=build-lint/cppcheck/linux >"$out" 2>&1 || status=$?
  cppcheck "${common[@]}" --project=build-lint/cppcheck/win32/compile_commands.json --library=windows \
    --library=googletest --platform=win64 --cppcheck-build-dir=build-lint/cppcheck/win32 >>"$out" 2>&1 || status=$?
  count=$(jq -s 'map(length) | add' build-lint/cppcheck/linux/compile_commands.json \
    build-lint/cppcheck/win32/compile_commands.json)
  report cppcheck "$out" "$status" "$count files"
}

run_shellcheck() {
  local out status=0 scripts=() file first
  out=$(mktemp)
  # Every tracked file that is a shell script: named .sh, or started by sh or bash.
  while IFS= read -r file; do
    first=
    IFS= read -r first <"$file" || true
    if [[ $file == *.sh || $first =~ ^#!.*(/|[[:space:]])(ba)?sh([[:space:]]|$) ]]; then
      scripts+=("$file")
    fi
  done < <(git ls-files)
  shellcheck --external-sources --format=gcc "${scripts[@]}" >"$out" 2>&1 || status=$?
  sed -i 's/: note: /: style: /' "$out"
  report shellcheck "$out" "$status" "${#scripts[@]} scripts"
  rm -f "$out"
}

for tool in "${tools[@]}"; do
  "run_${tool//-/_}"
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "lint: findings from ${failed[*]}" >&2
  exit 1
fi
echo "lint: no findings from ${tools[*]}"
