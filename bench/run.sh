#!/usr/bin/env bash
# Builds the benchmarks and prints the click table, the memory of many clicks
# and the start-up ratio (click_bench), then the letter shift against memcpy
# and GNU tr (compare_tr.sh). Run from anywhere; uses the default preset.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
bukvosdvig_install_packages
bukvosdvig_build default >/dev/null

QT_QPA_PLATFORM=offscreen build/bench/click_bench 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
echo
bench/compare_tr.sh build
