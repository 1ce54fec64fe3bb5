#!/usr/bin/env bash
# The installer as a Windows user meets it, under Wine in a prefix made anew on
# a virtual X display: a silent install puts the program, its shortcut and its
# uninstall entry in place, and the installed program shows its window; one of
# a newer version (built here from the same script) replaces it, an older one
# is refused with a message, an older Windows is refused, and a silent
# uninstall leaves nothing behind. Leaves screenshots in WORKDIR.
# Skipped when a tool is missing (tests/skip.sh).
# Usage: installer_test.sh SETUP.EXE BUKVOSDVIG.EXE WORKDIR VERSION NSI MAKENSIS [OPTION...]
set -euo pipefail

if [[ -z ${BUKVOSDVIG_TEST_DISPLAY:-} ]]; then
  # shellcheck source-path=SCRIPTDIR source=../../tests/skip.sh
  source "$(dirname "$0")/../../tests/skip.sh"
  need_tools wine wineserver wineboot xvfb-run openbox xdotool wmctrl import iconv
  BUKVOSDVIG_TEST_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

setup=$(realpath "$1")
program=$(realpath "$2")
work=$(realpath -m "$3")
version=$4
nsi=$5
shift 5
makensis=("$@")
name='Буквосдвиг'

export LANG=C.UTF-8
# winemenubuilder would copy the shortcut into the desktop's menus of this
# machine's user: the test looks at the prefix alone.
export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
wineserver -k 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
app=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  kill "$wm" 2>/dev/null
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
wineboot -i </dev/null >/dev/null 2>&1
# A new prefix of Debian's Wine calls itself Windows 7; the installer wants 10.
windows_version() { wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f </dev/null >/dev/null 2>&1; }
windows_version win10

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {  # check WHAT EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
expect() {  # expect WHAT COMMAND...: the command succeeds
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

drive_c=$WINEPREFIX/drive_c
folder=$drive_c/Program\ Files/Bukvosdvig
shortcut=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/$name.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The uninstall entries as "KEY VALUE=DATA" lines in UTF-8 (reg query writes
# the console's code page; reg export writes UTF-16).
entries() {
  rm -f "$work/uninstall.reg"
  wine reg export "$uninstall_key" "$work/uninstall.reg" /y </dev/null >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$work/uninstall.reg" | tr -d '\r' |
    awk '/^\[/ { key = $0; sub(/.*\\/, "", key); sub(/\]$/, "", key) } /^"/ { print key, $0 }'
}
value() {  # value KEY NAME: the data of one value of one uninstall entry, as reg export writes it
  entries | awk -v key="$1" -v name="\"$2\"" '$1 == key { sub(/^[^ ]* /, ""); split($0, kv, "="); if (kv[1] == name) { sub(/^[^=]*=/, ""); print } }'
}
# Waits for the background program PID, which must end within 30 s, and sets
# exit_status to its exit status (124 where it did not end and was killed).
wait_exit() {
  local i
  for ((i = 0; i < 300; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  exit_status=0
  if kill "$1" 2>/dev/null; then
    wait "$1" || true
    exit_status=124
  else
    wait "$1" || exit_status=$?
  fi
}
# The NSIS uninstaller copies itself away and returns at once; its copy ends later.
wait_gone() {
  local i
  for ((i = 0; i < 300; i++)); do
    [[ -e $1 ]] || return 0
    sleep 0.2
  done
  return 1
}

echo "-- silent install of $version"
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
for file in bukvosdvig.exe LICENSE.txt uninstall.exe; do
  expect "$file in Program Files\\Bukvosdvig" test -f "$folder/$file"
done
expect "the installed program is the one built" cmp -s "$program" "$folder/bukvosdvig.exe"
expect "shortcut $name.lnk in the Start menu's Programs" test -f "$shortcut"
check "one uninstall entry named $name" 1 "$(entries | grep -c "\"DisplayName\"=\"$name\"")"
check DisplayName "\"$name\"" "$(value bukvosdvig DisplayName)"
check DisplayVersion "\"$version\"" "$(value bukvosdvig DisplayVersion)"
check Publisher '"The bukvosdvig authors"' "$(value bukvosdvig Publisher)"
check DisplayIcon '"C:\\Program Files\\Bukvosdvig\\bukvosdvig.exe,0"' "$(value bukvosdvig DisplayIcon)"
check UninstallString '"\"C:\\Program Files\\Bukvosdvig\\uninstall.exe\""' "$(value bukvosdvig UninstallString)"
check NoModify dword:00000001 "$(value bukvosdvig NoModify)"
check NoRepair dword:00000001 "$(value bukvosdvig NoRepair)"
size=$(value bukvosdvig EstimatedSize)
kb=$(( ($(stat -c %s "$folder/bukvosdvig.exe") + $(stat -c %s "$folder/uninstall.exe")) / 1024 ))
if [[ $size == dword:* ]] && (( 16#${size#dword:} >= kb )); then
  echo "ok: EstimatedSize $((16#${size#dword:})) KB"
else
  fail "EstimatedSize: $size for at least $kb KB"
fi

echo "-- the installed program starts"
wine "C:\\Program Files\\Bukvosdvig\\bukvosdvig.exe" </dev/null >"$work/program.log" 2>&1 &
app=$!
window=
for ((i = 0; i < 300; i++)); do
  window=$(xdotool search --name "^$name\$" 2>/dev/null | head -n 1) && [[ -n $window ]] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [[ -n $window ]]; then
  echo "ok: window $name shows"
  sleep 1
  import -window root "$work/installed_program.png"
  wmctrl -c "$name"
  wait_exit "$app"
  check "program's exit status" 0 "$exit_status"
else
  fail "no window titled $name"
  kill "$app" 2>/dev/null
fi
app=

newer="${version%.*}.$((${version##*.} + 1))"
echo "-- $newer installed over it"
"${makensis[@]}" -DVERSION="$newer" -DOUTFILE="$work/newer-setup.exe" "$nsi"
status=0
wine "$work/newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
check "one uninstall entry named $name" 1 "$(entries | grep -c "\"DisplayName\"=\"$name\"")"
check "DisplayVersion after the upgrade" "\"$newer\"" "$(value bukvosdvig DisplayVersion)"
expect "program still there after the upgrade" test -f "$folder/bukvosdvig.exe"
expect "shortcut still there after the upgrade" test -f "$shortcut"

echo "-- $version over $newer is refused"
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
check "silent downgrade's exit status" 4 "$status"
check "DisplayVersion after the refused downgrade" "\"$newer\"" "$(value bukvosdvig DisplayVersion)"
# Not silent, the refusal is a message box; its text is read off the screen.
wine "$setup" </dev/null >/dev/null 2>&1 &
app=$!
box=
for ((i = 0; i < 300; i++)); do
  box=$(xdotool search --name "$name" 2>/dev/null | head -n 1) && [[ -n $box ]] && break
  sleep 0.1
done
if [[ -n $box ]]; then
  echo "ok: a message box: $(xdotool getwindowname "$box")"
  sleep 1
  import -window root "$work/downgrade_refused.png"
  xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
  wait_exit "$app"
  check "downgrade's exit status after the message" 4 "$exit_status"
else
  fail "no message box for the downgrade"
  kill "$app" 2>/dev/null
fi
app=

echo "-- an older Windows is refused"
wine reg add 'HKCU\Software\Wine' /v Version /d win81 /f </dev/null >/dev/null 2>&1
status=0
wine "$work/newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status on Windows 8.1" 3 "$status"
wine reg delete 'HKCU\Software\Wine' /v Version /f </dev/null >/dev/null 2>&1

echo "-- silent uninstall"
status=0
wine "C:\\Program Files\\Bukvosdvig\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
expect "Program Files\\Bukvosdvig removed" wait_gone "$folder"
expect "shortcut removed" test ! -e "$shortcut"
check "uninstall entries named $name" 0 "$(entries | grep -c "\"DisplayName\"=\"$name\"" || true)"
check "uninstall key" "" "$(entries | awk '$1 == "bukvosdvig"')"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
