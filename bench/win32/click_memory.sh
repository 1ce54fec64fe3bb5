#!/usr/bin/env bash
# The memory one click of the Win32 window takes at a text of N million
# characters (default 10), under Wine on a virtual display: the text is set
# through the clipboard, the process's resident peak is reset, Кодировать is
# clicked with real X input, and the peak above the resident size before is
# printed, with the program's own counters as probe.exe reads them.
# Usage: bench/win32/click_memory.sh [MILLIONS [BUKVOSDVIG.EXE]]
# Builds the Windows preset first unless an .exe is given.
set -euo pipefail
[[ -n ${BUKVOSDVIG_TRACE:-} ]] && set -x
cd "$(dirname "$0")/../.."
millions=${1:-10}
program=${2:-}

if [[ -z ${BUKVOSDVIG_BENCH_DISPLAY:-} ]]; then
  if [[ -z $program ]]; then
    # shellcheck source=scripts/setup.sh
    source scripts/setup.sh
    bukvosdvig_install_packages "${BUKVOSDVIG_WINDOWS_PACKAGES[@]}"
    bukvosdvig_build windows >/dev/null
  fi
  BUKVOSDVIG_BENCH_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
# shellcheck source=support/x_pointer.sh
source support/x_pointer.sh
program=$(realpath "${program:-build-windows/ui/win32/bukvosdvig.exe}")
probe_exe=$(realpath build-windows/tests/win32/probe.exe)

export WINEPREFIX=$PWD/build-windows/wineprefix-bench WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
scratch=$(mktemp -d)
app=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [[ -s $scratch/probe.log ]] && tail -5 "$scratch/probe.log" >&2
  rm -rf "$scratch"
}
trap cleanup EXIT
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i </dev/null >/dev/null 2>&1
openbox --sm-disable >/dev/null 2>&1 &
sleep 1
probe() { wine "$probe_exe" "$@" </dev/null 2>>"$scratch/probe.log" | tr -d '\r'; }
kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$app/status"; }

# Lines of Russian and Latin letters, digits and punctuation, as UTF-16LE.
line='Съешь же ещё этих мягких французских булок, да выпей ЧАЮ. The quick brown fox 0123'
units=$((millions * 1000000))
count=$((units / (${#line} + 2) + 1))
for ((i = 0; i < count; i++)); do printf '%s\n' "$line"; done >"$scratch/text.txt"

# BUKVOSDVIG_MEMORY_LIMIT (KiB) limits the program's address space.
(
  [[ -n ${BUKVOSDVIG_MEMORY_LIMIT:-} ]] && ulimit -v "$BUKVOSDVIG_MEMORY_LIMIT"
  exec wine "$program" </dev/null >/dev/null 2>&1
) &
app=$!
for ((i = 0; i < 300; i++)); do
  probe client >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
xclip -selection clipboard -i "$scratch/text.txt"
read -r l t r b < <(probe rect mmText)
pointer_to $(((l + r) / 2)) $(((t + b) / 2))
xdotool click 1 key --clearmodifiers ctrl+v
# The paste is done when the text area's length stays put.
last=-1
for ((i = 0; i < 600; i++)); do
  sleep 1
  now=$(probe length mmText)
  [[ $now == "$last" && $now -gt $units ]] && break
  last=$now
done
echo "text: $now UTF-16 units"
# Only the start is read back: Wine does not carry a text this long across
# processes. Every line has letters, so the click changes the start.
probe text mmText "$scratch/before.u16" 64
before_rss=$(kib VmRSS)
before_size=$(kib VmSize)
echo 5 >"/proc/$app/clear_refs"
echo "before the click: $(probe memory)"
read -r l t r b < <(probe rect btEncode)
pointer_to $(((l + r) / 2)) $(((t + b) / 2))
xdotool click 1
for ((i = 0; i < 600; i++)); do
  sleep 0.5
  probe text mmText "$scratch/after.u16" 64
  cmp -s "$scratch/after.u16" "$scratch/before.u16" || break
done
if cmp -s "$scratch/after.u16" "$scratch/before.u16"; then
  echo "the click changed nothing; error box: $(probe error || echo none); length $(probe length mmText)"
  exit 1
fi
peak=$(kib VmHWM)
echo "address space before the click $((before_size / 1024)) MB, after it $(($(kib VmSize) / 1024)) MB"
echo "after the click:  $(probe memory)"
echo "resident before the click $((before_rss / 1024)) MB, peak during it $((peak / 1024)) MB:" \
  "$(((peak - before_rss) / 1024)) MB more, $(((peak - before_rss) * 1024 / units)) bytes a character"
