#!/usr/bin/env bash
# CI's tests, each configuration built once: every test of the release build
# (./test.sh, GCC) and the .deb made from it installed, started and removed
# again; the tests again built with clang under ASan and UBSan; the Windows
# program and its tests under Wine, its installer among them; the web page in
# headless Chromium; each fuzz target
# for a while; the release, made twice in clean clones to see the two are
# equal, the first with the installer's test. Any
# failure, skipped test, sanitizer finding or compiler warning fails it.
# .ci/run runs it on a minimal Debian made for the run
# (scripts/fresh_debian_check.sh); run on a developer's machine, it tests that
# machine. CI defaults to true. Test reports, screenshots and fuzz logs go
# to build-ci/.
# With --install it only installs every package it needs: the fresh system
# gets them while it has the network, and runs the tests without.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh

if [[ ${1:-} == --install ]]; then
  bukvosdvig_install_packages "${BUKVOSDVIG_PACKAGES[@]}" "${BUKVOSDVIG_CLANG_PACKAGES[@]}" \
    "${BUKVOSDVIG_WINDOWS_PACKAGES[@]}" "${BUKVOSDVIG_RELEASE_PACKAGES[@]}" "${BUKVOSDVIG_REPRODUCIBLE_PACKAGES[@]}"
  bukvosdvig_install_packages "${BUKVOSDVIG_WEB_PACKAGES[@]}"
  exit 0
fi

export CI=${CI:-true}
out=$PWD/build-ci
rm -rf "$out"
mkdir -p "$out"
# What a person looks at after a run, also after a failed one.
# shellcheck disable=SC2317  # run by the trap below
keep_screenshots() {
  local shot
  for shot in build/tests/*.png build/deb-install/*.png build-windows/tests/win32/*.png build-web/tests/web/*.png; do
    [[ -f $shot ]] && cp "$shot" "$out/"
  done
  return 0
}
trap keep_screenshots EXIT

./test.sh --output-junit "$out/default.xml"
# The .deb made from that release build, installed, started and removed again.
bash packaging/check_installed_deb.sh build

bukvosdvig_build asan
ctest --preset asan --parallel "$(nproc)" --output-junit "$out/asan.xml"

scripts/windows.sh --output-junit "$out/windows.xml"

# The web page, its module built with emscripten, tested in headless Chromium.
scripts/web.sh --output-junit "$out/web.xml"

bukvosdvig_build fuzz
for target in shift step_text edit_history; do
  # New inputs go to a scratch folder; the saved corpus stays as it is.
  work=build-fuzz/corpus/$target
  log=$out/fuzz_$target.log
  mkdir -p "$work"
  echo "fuzzing $target for 30 s"
  status=0
  build-fuzz/fuzz/fuzz_$target "$work" "fuzz/corpus/$target" -max_total_time=30 -print_final_stats=1 \
    -artifact_prefix="$out/" >"$log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" || true
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$log"
    echo "fuzz_$target found a failing input; it is in build-ci/" >&2
    exit 1
  fi
done

# The release as a user makes it, from a clean clone with nothing built
# (scripts/release.sh, the installer's test among it), and a second one in
# another clean clone, folder and settings, which must be equal to the byte.
scripts/check_reproducible.sh --test-installer

scripts/test_summary.sh "$out"
