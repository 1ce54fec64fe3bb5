#!/usr/bin/env bash
# Builds the Windows preset and prints the click table of the Win32 window
# (click_bench_win32) under Wine on a virtual display; with "history", the
# table of its text area's history (history_bench_win32). Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/setup.sh

if [[ -z ${BUKVOSDVIG_BENCH_DISPLAY:-} ]]; then
  bukvosdvig_install_packages "${BUKVOSDVIG_WINDOWS_PACKAGES[@]}"
  bukvosdvig_build windows >/dev/null
  BUKVOSDVIG_BENCH_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# A prefix of its own, whose server ends with the run: Wine's desktop process
# keeps the display it was started on.
export WINEPREFIX=$PWD/build-windows/wineprefix-bench WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
trap 'wineserver -k 2>/dev/null || true' EXIT
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i </dev/null >/dev/null 2>&1
openbox --sm-disable >/dev/null 2>&1 &
sleep 1
bench=click_bench_win32
[[ ${1:-} == history ]] && bench=history_bench_win32
wine "build-windows/bench/$bench.exe" </dev/null 2> >(grep --line-buffered -e "^  run" >&2)
