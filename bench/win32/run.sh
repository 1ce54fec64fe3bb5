#!/usr/bin/env bash
# Builds the Windows preset and prints the click table of the Win32 window
# (click_bench_win32) under Wine on a virtual display; with "history", the
# table of its text area's history (history_bench_win32); with "memory", what
# the process holds as that history grows (history_memory_win32). Run from
# anywhere.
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
[[ ${1:-} == memory ]] && bench=history_memory_win32
if [[ $bench != history_memory_win32 ]]; then
  wine "build-windows/bench/$bench.exe" </dev/null 2> >(grep --line-buffered -e "^  run" >&2)
  exit
fi
# Each "measure WHAT" line: the resident size and peak that Linux counts for
# the process (wine execs the loader, so the coprocess is the program), then a
# line back, which the program waits for.
coproc memory { exec wine build-windows/bench/history_memory_win32.exe 2>/dev/null; }
# shellcheck disable=SC2154 # coproc sets it
pid=$memory_PID
start=
while IFS= read -r line <&"${memory[0]}"; do
  line=${line%$'\r'}
  if [[ $line != "measure "* ]]; then
    echo "$line"
    continue
  fi
  read -r rss peak < <(awk '$1 == "VmRSS:" { r = $2 } $1 == "VmHWM:" { p = $2 } END { print r, p }' "/proc/$pid/status")
  start=${start:-$rss}
  awk -v what="${line#measure }" -v rss="$rss" -v start="$start" -v peak="$peak" 'BEGIN {
    printf "  %-22s resident %6.1f MiB, %6.1f above the start; peak %6.1f MiB\n", what, rss / 1024, (rss - start) / 1024, peak / 1024
  }'
  echo >&"${memory[1]}"
done
wait "$pid"
