#!/usr/bin/env bash
# The .exe loads on Windows 7 SP1: its PE header asks for Windows 6.1, and it
# imports nothing from a DLL or of a function that came later (those the
# program uses where it finds them are looked up at run time). The functions
# listed are the later ones near what the program does: DPI, dialogs, time.
# Usage: imports_test.sh BUKVOSDVIG.EXE OBJDUMP
set -euo pipefail
exe=$1 objdump=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

header=$("$objdump" -p "$exe")
for field in MajorOSystemVersion:6 MinorOSystemVersion:1 MajorSubsystemVersion:6 MinorSubsystemVersion:1; do
  got=$(awk -v f="${field%%:*}" '$1 == f { print $2 }' <<<"$header")
  if [[ $got == "${field##*:}" ]]; then
    echo "ok: ${field%%:*} $got"
  else
    fail "${field%%:*}: expected ${field##*:}, got [$got]"
  fi
done

# "DLL function" lines of the import tables.
imports=$(awk -F '\t' '/DLL Name:/ { split($2, name, ": "); dll = tolower(name[2]) }
                      /^\t[0-9a-f]+\t +[0-9]+  [A-Za-z_]/ && dll { split($3, member, " +"); print dll, member[3] }
                      /^The Export|^There is an export/ { dll = "" }' <<<"$header")
[[ -n $imports ]] || fail "no imports read from $exe"
while read -r dll; do
  case $dll in
    comctl32.dll | gdi32.dll | imm32.dll | kernel32.dll | msvcrt.dll | user32.dll) echo "ok: imports from $dll" ;;
    *) fail "imports from $dll, which Windows 7 may not have" ;;
  esac
done < <(awk '{ print $1 }' <<<"$imports" | sort -u)
later=(GetDpiForWindow GetDpiForSystem GetSystemMetricsForDpi AdjustWindowRectExForDpi SystemParametersInfoForDpi
       SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext
       GetWindowDpiAwarenessContext EnableNonClientDpiScaling SetDialogDpiChangeBehavior
       SetDialogControlDpiChangeBehavior GetDpiForMonitor SetProcessDpiAwareness GetSystemTimePreciseAsFileTime
       CreateFile2 GetCurrentThreadStackLimits)
before=$failures
for function in "${later[@]}"; do
  if awk '{ print $2 }' <<<"$imports" | grep -qx "$function"; then
    fail "imports $function, which Windows 7 does not have"
  fi
done
((failures > before)) || echo "ok: $(wc -l <<<"$imports") functions imported, none of the ${#later[@]} later ones"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
