#!/usr/bin/env bash
# The installer as a Windows user meets it, under Wine in a prefix made anew on
# a virtual X display, driven with real X input where a window asks: a silent
# install puts the program, its texts, its shortcut and its uninstall entry in
# place, and the installed program shows its window. While the program runs,
# neither the uninstaller nor a newer installer changes anything (silent: exit
# status 5; shown: a box, whose Cancel changes nothing and whose Retry, once it
# is closed, goes on); the last page starts the program with the rights of the
# user's desktop, not the installer's. An older version is refused, an older
# Windows too; a folder the user chose is upgraded where it is, and one typed
# on the folder page gets the program's own folder in it; a held file, an
# unwritable shortcut or entry, or a put-back that fails, each fails the
# upgrade with the installed version kept (or the file named); the uninstall
# for all users asked of a standard user runs the installation's uninstaller
# with the rights; a held file makes the quiet uninstall fail and keep its
# entry; an install for the user alone needs no administrator rights and its
# uninstall leaves nothing; on Windows 7 the program installs and runs. Leaves
# screenshots in WORKDIR. Skipped when a tool is missing (tests/skip.sh).
# Every wait ends as soon as what it waits for is there, and after
# BUKVOSDVIG_TEST_PATIENCE seconds (120 unless set) at most, saying what it waited for;
# a file it is given that is not there, or a probe that does not run, fails
# it at once, by name.
# Usage: installer_test.sh SETUP.EXE BUKVOSDVIG.EXE PROBE.EXE WORKDIR VERSION NSI MAKENSIS [OPTION...]
set -euo pipefail

for file in "$1" "$2" "$3" "$6"; do
  [[ -f $file ]] || { echo "${0##*/}: $file is not there; build it first" >&2; exit 1; }
done

if [[ -z ${BUKVOSDVIG_TEST_DISPLAY:-} ]]; then
  # shellcheck source-path=SCRIPTDIR source=../../tests/skip.sh
  source "$(dirname "$0")/../../tests/skip.sh"
  need_tools wine wineserver wineboot winepath xvfb-run openbox xdotool wmctrl import iconv
  BUKVOSDVIG_TEST_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# shellcheck source-path=SCRIPTDIR source=../../support/x_pointer.sh
source "$(dirname "$0")/../../support/x_pointer.sh"
setup=$(realpath "$1")
program=$(realpath "$2")
probe=$(realpath "$3")
work=$(realpath -m "$4")
version=$5
nsi=$6
shift 6
makensis=("$@")
name='Буквосдвиг'
patience=${BUKVOSDVIG_TEST_PATIENCE:-120}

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
trap 'echo "stopped at line $LINENO: $BASH_COMMAND"' ERR
wineboot -i </dev/null >/dev/null 2>&1
# A new prefix of Debian's Wine calls itself Windows 7.
windows_version() { wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f </dev/null >/dev/null 2>&1; }
windows_version win10
# Every wait below asks the probe: one that cannot run would make each of them
# wait its whole patience.
if ! wine "$probe" texts "no such window" </dev/null >"$work/probe.log" 2>&1; then
  echo "${0##*/}: $probe does not run under Wine: $(head -c 300 "$work/probe.log")" >&2
  exit 1
fi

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
# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for $patience
# seconds at most; says what it waited for when they run out.
wait_for() {
  local what=$1 start=$SECONDS
  shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS - start >= patience)); then
      echo "timed out after $patience s waiting for $what"
      return 1
    fi
    sleep 0.2
  done
}

# hold_file WINDOWS_PATH: holds the file open (as a virus scanner may) until
# release_file; where it cannot, fails the row and returns 1.
hold_file() {
  wine "$probe" hold "$1" 600 </dev/null >"$work/hold.log" 2>&1 &
  holder=$!
  wait_for "$1 to be held" grep -q holding "$work/hold.log" && return 0
  fail "$1 could not be held"
  release_file
  return 1
}
release_file() {
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null || true
}

drive_c=$WINEPREFIX/drive_c
folder=$drive_c/Program\ Files/Bukvosdvig
windows_folder='C:\Program Files\Bukvosdvig'
link_name="$name (Bukvosdvig).lnk"
shortcut=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/$link_name
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
setup_title="$name (Bukvosdvig) Setup"
uninstall_title="$name (Bukvosdvig) Uninstall"

# The uninstall entries under KEY (the machine's unless given) as "KEY
# VALUE=DATA" lines in UTF-8 (reg query writes the console's code page; reg
# export writes UTF-16). A key that is not there has none. Wine's reg may fail
# now and then as its processes start or end; a failure other than a missing
# key is tried again, and where it persists, entries fails with reg's words on
# its output, which each reader below gives as what it read, so that the check
# fails instead of reading no entry as none there.
entries() {
  local key=${1:-$machine_key} attempt said
  for attempt in 1 2 3; do
    rm -f "$work/uninstall.reg"
    if said=$(wine reg export "$key" "$work/uninstall.reg" /y </dev/null 2>&1); then
      iconv -f UTF-16 -t UTF-8 "$work/uninstall.reg" | tr -d '\r' |
        awk '/^\[/ { key = $0; sub(/.*\\/, "", key); sub(/\]$/, "", key) } /^"/ { print key, $0 }'
      return
    fi
    [[ $said == *'Unable to find the specified registry key'* ]] && return 0
    ((attempt == 3)) || sleep 1
  done
  echo "reg export $key failed 3 times: $(tr -d '\r' <<<"$said")"
  return 1
}
# The bukvosdvig entry's lines under KEY (the machine's unless given).
our_entry() {
  local all
  all=$(entries "${1:-}") || { echo "unreadable: $all"; return; }
  awk '$1 == "bukvosdvig"' <<<"$all"
}
value() {  # value NAME [KEY]: the data of one value of the bukvosdvig entry, as reg export writes it
  local all
  all=$(our_entry "${2:-}")
  [[ $all == unreadable:* ]] && { echo "$all"; return; }
  awk -v name="\"$1\"" '{ sub(/^[^ ]* /, ""); split($0, kv, "="); if (kv[1] == name) { sub(/^[^=]*=/, ""); print } }' <<<"$all"
}
named_entries() {
  local all
  all=$(entries) || { echo "unreadable: $all"; return; }
  grep -c "\"DisplayName\"=\"$name (Bukvosdvig)\"" <<<"$all" || true
}
# Waits for the background process PID, $patience seconds at most, and sets
# exit_status to its exit status (124 where it did not end and was killed).
wait_exit() {
  exit_status=0
  if ! wait_for "process $1 ($2) to end" bash -c "! kill -0 $1"; then
    kill "$1" 2>/dev/null
    wait "$1" || true
    exit_status=124
  else
    wait "$1" || exit_status=$?
  fi
}
# running PATTERN: the processes of this prefix whose command line matches
# PATTERN (other prefixes on this machine may run installers of their own).
running() {
  local pid
  for pid in $(pgrep -f "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
# The NSIS uninstaller copies itself away and returns at once; its copy ends later.
gone() { [[ ! -e $1 ]]; }

# The program, started from its Windows path in the background; sets app.
start_program() {
  wine "$1" </dev/null >>"$work/program.log" 2>&1 &
  app=$!
  wait_for "the window $name of $1" xdotool search --name "^$name\$"
}
# The window manager may know the window later than X does.
close_program() {
  wait_for "the window manager to close $name" wmctrl -c "$name" || true
  wait_exit "$app" "the program"
  app=
}
# A window's texts and buttons, read by the probe.
texts() { wine "$probe" texts "$1" </dev/null 2>/dev/null | tr -d '\r'; }
shows() { texts "$1" | grep -q -- "$2"; }
shows_exactly() { texts "$1" | grep -qF -- "$2"; }
shows_not() { ! shows "$@"; }
shows_line() { texts "$1" | grep -qxF -- "$2"; }
no_window() { [[ -z $(texts "$1") ]]; }
# press TITLE CAPTION: clicks the button, once the window so titled shows it.
press() {
  local where
  wait_for "the button \"$2\" in \"$1\"" wine "$probe" button "$1" "$2" || return 1
  where=$(wine "$probe" button "$1" "$2" </dev/null 2>/dev/null | tr -d '\r')
  # shellcheck disable=SC2086 # x and y
  pointer_to $where
  xdotool click 1
}
# shot NAME: the whole screen into WORKDIR/NAME.png.
shot() { import -window root "$work/$1.png"; }
# The installed files, the shortcut and the entry of an all-users installation of VERSION in FOLDER.
installed_intact() {  # installed_intact WHEN VERSION
  check "DisplayVersion $1" "\"$2\"" "$(value DisplayVersion)"
  check "one uninstall entry $1" 1 "$(named_entries)"
  for file in bukvosdvig.exe LICENSE.txt CHANGELOG.txt uninstall.exe; do
    expect "$file there $1" test -f "$folder/$file"
  done
  expect "shortcut there $1" test -f "$shortcut"
  expect "no file half written or set aside $1" test -z "$(find "$folder" -name '*.new' -o -name '*.old')"
}

echo "-- silent install of $version"
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
installed_intact "after the install" "$version"
expect "the installed program is the one built" cmp -s "$program" "$folder/bukvosdvig.exe"
expect "LICENSE.txt in CR LF" grep -q $'\r$' "$folder/LICENSE.txt"
expect "CHANGELOG.txt has this version" grep -q "Буквосдвиг $version (" "$folder/CHANGELOG.txt"
lacks() { ! grep -qE -- "$1" "$2"; }
expect "CHANGELOG.txt without Debian's lines" lacks 'urgency=| -- |<' "$folder/CHANGELOG.txt"
expect "CHANGELOG.txt without what Linux alone has" lacks 'AppStream|manual page' "$folder/CHANGELOG.txt"
expect "shortcut $link_name in the Start menu's Programs, with its Latin name" test -f "$shortcut"
expect "the shortcut's description" grep -q -a 'S.h.i.f.t.s. .t.h.e. .R.u.s.s.i.a.n' "$shortcut"
check DisplayName "\"$name (Bukvosdvig)\"" "$(value DisplayName)"
check Publisher '"The bukvosdvig authors"' "$(value Publisher)"
check Comments '"Shifts the Russian letters of a text"' "$(value Comments)"
check URLInfoAbout '"https://github.com/bukvosdvig/bukvosdvig"' "$(value URLInfoAbout)"
check HelpLink '"https://github.com/bukvosdvig/bukvosdvig#readme"' "$(value HelpLink)"
check DisplayIcon '"C:\\Program Files\\Bukvosdvig\\bukvosdvig.exe,0"' "$(value DisplayIcon)"
check UninstallString '"\"C:\\Program Files\\Bukvosdvig\\uninstall.exe\" /ALLUSERS"' "$(value UninstallString)"
check NoModify dword:00000001 "$(value NoModify)"
check NoRepair dword:00000001 "$(value NoRepair)"
size=$(value EstimatedSize)
kb=$(( ($(stat -c %s "$folder/bukvosdvig.exe") + $(stat -c %s "$folder/uninstall.exe")) / 1024 ))
if [[ $size == dword:* ]] && (( 16#${size#dword:} >= kb )); then
  echo "ok: EstimatedSize $((16#${size#dword:})) KB"
else
  fail "EstimatedSize: $size for at least $kb KB"
fi

echo "-- the installed program starts"
if start_program "$windows_folder\\bukvosdvig.exe"; then
  echo "ok: window $name shows"
  sleep 1
  shot installed_program
else
  fail "no window titled $name"
fi

newer="${version%.*}.$((${version##*.} + 1))"
"${makensis[@]}" -DVERSION="$newer" -DOUTFILE="$work/newer-setup.exe" "$nsi"

echo "-- while the program runs, the uninstaller changes nothing"
status=0
# Run in place (_?=), the uninstaller's exit status is its own.
# The probe passes the words as they are: Wine would quote the one with a blank.
wine "$probe" desktop "$windows_folder\\uninstall.exe" /S "_?=$windows_folder" </dev/null >/dev/null 2>&1 || status=$?
check "silent uninstall's exit status" 5 "$status"
installed_intact "after a silent uninstall while it runs" "$version"
wine "$windows_folder\\uninstall.exe" </dev/null >/dev/null 2>&1 &
uninstaller=$!
if wait_for "the box saying $name is running" shows "$uninstall_title" "is running"; then
  shot uninstall_while_running
  press "$uninstall_title" Cancel || fail "no Cancel"
  expect "the uninstaller ends after Cancel" wait_for "the uninstaller's windows to go" no_window "$uninstall_title"
else
  fail "no box saying $name is running"
fi
wait_exit "$uninstaller" "the uninstaller"
installed_intact "after Cancel in the uninstaller" "$version"

echo "-- while the program runs, $newer changes nothing"
status=0
wine "$work/newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "silent upgrade's exit status" 5 "$status"
installed_intact "after a silent upgrade while it runs" "$version"
expect "the program still the one built" cmp -s "$program" "$folder/bukvosdvig.exe"
# The installer as the desktop starts it, its pages answered.
start_shown() {  # start_shown SETUP [ARG...]: sets installer and writes its probe's words to desktop.log
  wine "$probe" desktop "$(winepath -w "$1")" "${@:2}" </dev/null >"$work/desktop.log" 2>&1 &
  installer=$!
}
first_pages() {
  wait_for "the welcome page" shows "$setup_title" "Welcome to" && press "$setup_title" "Next >" &&
    wait_for "the licence page" shows "$setup_title" "nothing to agree to" && press "$setup_title" "Next >"
}
run_shown() {  # run_shown SETUP [ARG...]: start_shown, and its first pages answered
  start_shown "$@"
  first_pages
}
# The box comes before the first page, not after a user has gone through them.
start_shown "$work/newer-setup.exe"
if wait_for "the box saying $name is running" shows "$setup_title" "is running"; then
  shot upgrade_while_running
  expect "no page before the box" shows_not "$setup_title" "Welcome to"
  expect "the box names the program in English as the pages do" shows "$setup_title" "$name (Bukvosdvig) is running"
  press "$setup_title" Cancel || fail "no Cancel"
else
  fail "no box saying $name is running"
fi
wait_exit "$installer" "the newer installer"
check "exit status after Cancel" 5 "$exit_status"
installed_intact "after Cancel in the installer" "$version"

echo "-- Retry once it is closed upgrades, and the last page starts the program as the user"
start_shown "$work/newer-setup.exe"
if wait_for "the box saying $name is running" shows "$setup_title" "is running"; then
  close_program
  press "$setup_title" Retry || fail "no Retry"
else
  fail "no box saying $name is running"
fi
first_pages || fail "the installer's first pages"
check "the installer as the desktop starts it" "started limited" "$(head -n 1 "$work/desktop.log" | tr -d '\r')"
if wait_for "the last page" shows "$setup_title" "Completing"; then
  shot finish_page
  press "$setup_title" Finish || fail "no Finish"
else
  fail "no last page"
fi
wait_exit "$installer" "the newer installer"
check "exit status after Retry" 0 "$exit_status"
installed_intact "after the upgrade" "$newer"
if wait_for "the program started from the last page" xdotool search --name "^$name\$"; then
  check "the program's rights, started from the last page" limited \
    "$(wine "$probe" elevation </dev/null 2>&1 | tr -d '\r')"
  wait_for "the window manager to close $name" wmctrl -c "$name" || true
  wait_for "the program to close" bash -c "! xdotool search --name '^$name\$'" || true
else
  fail "the last page did not start the program"
fi

echo "-- any file the upgrade cannot replace leaves the installed version as it was"
newest="${version%.*}.$((${version##*.} + 2))"
"${makensis[@]}" -DVERSION="$newest" -DOUTFILE="$work/newest-setup.exe" "$nsi"
# Each file held in turn (as a virus scanner may) makes one of its moves fail.
for held in bukvosdvig.exe LICENSE.txt CHANGELOG.txt uninstall.exe; do
  cp "$folder/$held" "$work/$held.before"
  if hold_file "$windows_folder\\$held"; then
    status=0
    wine "$work/newest-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
    check "exit status with $held held" 2 "$status"
    installed_intact "after the failed upgrade ($held held)" "$newer"
    expect "$held as it was" cmp -s "$work/$held.before" "$folder/$held"
    expect "the program as it was ($held held)" cmp -s "$program" "$folder/bukvosdvig.exe"
    release_file
  fi
done

echo "-- a shortcut that cannot be written leaves the installed version as it was"
# A folder where the shortcut goes makes its write fail.
mv "$shortcut" "$work/shortcut.lnk"
mkdir "$shortcut"
status=0
wine "$work/newest-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status with the shortcut unwritable" 2 "$status"
rmdir "$shortcut"
mv "$work/shortcut.lnk" "$shortcut"
installed_intact "after the shortcut could not be written" "$newer"
expect "the program as it was (shortcut unwritable)" cmp -s "$program" "$folder/bukvosdvig.exe"

echo "-- $version over $newer is refused"
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
check "silent downgrade's exit status" 4 "$status"
check "DisplayVersion after the refused downgrade" "\"$newer\"" "$(value DisplayVersion)"
# Not silent, the refusal is a message box; its text is read off the screen.
wine "$setup" </dev/null >/dev/null 2>&1 &
app=$!
if wait_for "the box refusing the downgrade" shows "$setup_title" "newer than this"; then
  echo "ok: a message box: $(texts "$setup_title" | head -n 1)"
  shot downgrade_refused
  press "$setup_title" OK || fail "no OK"
  wait_exit "$app" "the refused installer"
  check "downgrade's exit status after the message" 4 "$exit_status"
else
  fail "no message box for the downgrade"
  kill "$app" 2>/dev/null || true
fi
app=

echo "-- an older Windows is refused"
windows_version vista
status=0
wine "$work/newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status on Windows Vista" 3 "$status"
windows_version win10

echo "-- Retry in the uninstaller once the program is closed uninstalls"
start_program "$windows_folder\\bukvosdvig.exe" || fail "no window titled $name"
wine "$windows_folder\\uninstall.exe" </dev/null >/dev/null 2>&1 &
uninstaller=$!
if wait_for "the box saying $name is running" shows "$uninstall_title" "is running"; then
  close_program
  { press "$uninstall_title" Retry &&
    wait_for "the confirmation page" shows "$uninstall_title" "will be uninstalled" &&
    press "$uninstall_title" Uninstall &&
    wait_for "the uninstall's end" shows "$uninstall_title" "Completed" && shot uninstalled &&
    press "$uninstall_title" Close; } || fail "the uninstaller's pages"
else
  fail "no box saying $name is running"
fi
wait_exit "$uninstaller" "the uninstaller"
expect "Program Files\\Bukvosdvig removed" wait_for "the folder to go" gone "$folder"
expect "shortcut removed" test ! -e "$shortcut"
check "uninstall entries named $name" 0 "$(named_entries)"
check "uninstall key" "" "$(our_entry)"

echo "-- a folder typed on the folder page gets the program's own folder in it"
start_shown "$setup" /ALLUSERS
if wait_for "the welcome page" shows "$setup_title" "Welcome to"; then
  expect "the welcome page promises no update without a restart" shows_not "$setup_title" "reboot"
  { press "$setup_title" "Next >" && wait_for "the licence page" shows "$setup_title" "nothing to agree to" &&
    press "$setup_title" "Next >" && wait_for "the folder page" shows "$setup_title" "Space required"; } ||
    fail "the pages up to the folder page"
  space=$(texts "$setup_title" | sed -n 's/^Space required: \([0-9]*\).* KB$/\1/p')
  # The field is left of Browse; the pointer clicks into it, as a user does.
  read -r x y < <(wine "$probe" button "$setup_title" "Browse..." </dev/null 2>/dev/null | tr -d '\r')
  pointer_to $((x - 150)) "$y"
  xdotool click 1 key End shift+Home BackSpace type --delay 30 'C:\Program Files'
  wait_for "the typed folder in the field" shows_line "$setup_title" 'C:\Program Files' || true
  shot folder_page
  press "$setup_title" Install || fail "no Install"
  if wait_for "the last page" shows "$setup_title" "Completing"; then
    press "$setup_title" Finish || fail "no Finish"
  else
    fail "no last page after the folder page"
  fi
  wait_exit "$installer" "the installer"
  check "exit status" 0 "$exit_status"
  check "InstallLocation of C:\\Program Files typed" '"C:\\Program Files\\Bukvosdvig"' "$(value InstallLocation)"
  installed_intact "after the folder typed" "$version"
  for file in bukvosdvig.exe uninstall.exe; do
    expect "no $file in C:\\Program Files" test ! -e "$drive_c/Program Files/$file"
  done
  kb=0
  for file in bukvosdvig.exe LICENSE.txt CHANGELOG.txt uninstall.exe; do
    kb=$((kb + $(stat -c %s "$folder/$file") / 1024))
  done
  if [[ $space =~ ^[0-9]+$ ]] && ((space >= kb)); then
    echo "ok: the folder page's space required, $space KB, counts the $kb KB installed"
  else
    fail "the folder page's space required: [$space] for the $kb KB installed"
  fi
else
  fail "no welcome page"
fi
if wait_for "the program started from the last page" xdotool search --name "^$name\$"; then
  wait_for "the window manager to close $name" wmctrl -c "$name" || true
  wait_for "the program to close" bash -c "! xdotool search --name '^$name\$'" || true
fi
status=0
wine "$windows_folder\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "uninstall's exit status" 0 "$status"
expect "Program Files\\Bukvosdvig removed" wait_for "the folder to go" gone "$folder"

echo "-- a folder of the user's is kept by the upgrade"
tools=$drive_c/Tools/$name
status=0
wine "$setup" /S "/D=C:\\Tools\\$name" </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
expect "the program in C:\\Tools\\$name" test -f "$tools/bukvosdvig.exe"
status=0
wine "$work/newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "upgrade's exit status" 0 "$status"
check "InstallLocation after the upgrade" "\"C:\\\\Tools\\\\$name\"" "$(value InstallLocation)"
check "DisplayVersion after the upgrade" "\"$newer\"" "$(value DisplayVersion)"
expect "the upgraded program in C:\\Tools\\$name" test -f "$tools/uninstall.exe"
expect "nothing in Program Files" test ! -e "$folder"
status=0
wine "C:\\Tools\\$name\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "uninstall's exit status" 0 "$status"
expect "C:\\Tools\\$name removed" wait_for "the folder to go" gone "$tools"

echo "-- a folder that is not the program's own gets one in it"
status=0
wine "$setup" /S '/D=C:\Tools' </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
check "InstallLocation" '"C:\\Tools\\Bukvosdvig"' "$(value InstallLocation)"
for file in bukvosdvig.exe LICENSE.txt CHANGELOG.txt uninstall.exe; do
  expect "$file in C:\\Tools\\Bukvosdvig" test -f "$drive_c/Tools/Bukvosdvig/$file"
  expect "no $file in C:\\Tools" test ! -e "$drive_c/Tools/$file"
done
status=0
wine 'C:\Tools\Bukvosdvig\uninstall.exe' /S </dev/null >/dev/null 2>&1 || status=$?
check "uninstall's exit status" 0 "$status"
expect "C:\\Tools\\Bukvosdvig removed" wait_for "the folder to go" gone "$drive_c/Tools/Bukvosdvig"
expect "C:\\Tools kept" test -d "$drive_c/Tools"

echo "-- for all users by a standard user: the rights asked for, the copy's own exit status read"
# The seam's builds (-DTEST_SEAM) take the account and the verb from the
# environment; the installer and the uninstaller are otherwise the same.
"${makensis[@]}" -DTEST_SEAM -DVERSION="$version" -DOUTFILE="$work/seam-setup.exe" "$nsi"
"${makensis[@]}" -DTEST_SEAM -DVERSION="$newer" -DOUTFILE="$work/seam-newer-setup.exe" "$nsi"
# The mode page offers what the account can do: all users to an
# administrator, "only for me" to a standard user.
for row in "Admin For all users of this computer (needs administrator rights)" \
  "User Only for me (no administrator rights needed)"; do
  export BUKVOSDVIG_TEST_ACCOUNT=${row%% *}
  run_shown "$work/seam-setup.exe" || fail "the installer's first pages"
  unset BUKVOSDVIG_TEST_ACCOUNT
  if wait_for "the mode page" shows "$setup_title" "Choose Users"; then
    check "the choice offered to an account of type ${row%% *}" checked \
      "$(wine "$probe" checked "$setup_title" "${row#* }" </dev/null 2>/dev/null | tr -d '\r')"
    { press "$setup_title" Cancel && wait_for "the box asking to quit" shows "$setup_title" "Are you sure" &&
      press "$setup_title" Yes; } || fail "no way to cancel"
  else
    fail "no mode page"
  fi
  wait_exit "$installer" "the installer"
done
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status of the install to start from" 0 "$status"
# as_standard_user [VARIABLE=VALUE...] SETUP: the installer for all users, as a
# standard user's desktop starts it, its pages answered up to the box that says
# why it stopped, whose OK is pressed; sets exit_status.
as_standard_user() {
  local box
  export BUKVOSDVIG_TEST_ACCOUNT=User
  while [[ $1 == *=* ]]; do
    export "${1?}"
    shift
  done
  run_shown "$1" /ALLUSERS || fail "the installer's first pages"
  unset BUKVOSDVIG_TEST_ACCOUNT BUKVOSDVIG_TEST_ELEVATED_ACCOUNT BUKVOSDVIG_TEST_REFUSED BUKVOSDVIG_TEST_FAIL
  if wait_for "the box that says why it stopped" shows "$setup_title" "$2"; then
    box=$(texts "$setup_title" | grep -- "$2" | head -n 1)
    echo "ok: a message box: $box"
    press "$setup_title" OK || fail "no OK"
  else
    fail "no box saying \"$2\""
    shot "no_box_$3"
  fi
  wait_exit "$installer" "the installer"
}
if hold_file "$windows_folder\\bukvosdvig.exe"; then
  as_standard_user "$work/seam-setup.exe" "did not finish" held
  check "exit status of a reinstall of $version with a file held" 2 "$exit_status"
  installed_intact "after the failed reinstall" "$version"
  release_file
fi
# The copy with the rights is silent: the box that says the program could not
# be put back is the asking copy's.
if hold_file "$windows_folder\\LICENSE.txt"; then
  as_standard_user BUKVOSDVIG_TEST_FAIL=put-back "$work/seam-setup.exe" "could not put back" lost
  check "exit status of a reinstall that cannot put the program back" 8 "$exit_status"
  release_file
fi
[[ -e $folder/bukvosdvig.exe.old ]] && mv "$folder/bukvosdvig.exe.old" "$folder/bukvosdvig.exe"
installed_intact "after the program put back by hand, again" "$version"
as_standard_user BUKVOSDVIG_TEST_REFUSED=1 "$work/seam-newer-setup.exe" "did not give" refused
check "exit status when the rights are refused" 6 "$exit_status"
installed_intact "after the refused rights" "$version"
as_standard_user BUKVOSDVIG_TEST_ELEVATED_ACCOUNT=User "$work/seam-newer-setup.exe" "did not give" useless
check "exit status when the elevation gives no rights" 6 "$exit_status"
installed_intact "after an elevation that gave no rights" "$version"
no_installer() { [[ -z $(running 'seam-newer-setup[.]exe') ]]; }
expect "no installer left running" wait_for "the installers to end" no_installer
status=0
BUKVOSDVIG_TEST_ACCOUNT=User wine "$work/seam-newer-setup.exe" /S /ALLUSERS </dev/null >/dev/null 2>&1 || status=$?
check "silent install for all users without the rights" 6 "$status"
installed_intact "after the silent install without the rights" "$version"
status=0
BUKVOSDVIG_TEST_FAIL=registry wine "$work/seam-newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status with the uninstall entry unwritable" 2 "$status"
installed_intact "after the uninstall entry could not be written" "$version"
expect "the program as it was (entry unwritable)" cmp -s "$program" "$folder/bukvosdvig.exe"
# LICENSE.txt held, its move fails after the program's; the program's put-back
# fails too: the program is left as bukvosdvig.exe.old, which status 8 says.
if hold_file "$windows_folder\\LICENSE.txt"; then
  status=0
  BUKVOSDVIG_TEST_FAIL=put-back wine "$work/seam-newer-setup.exe" /S </dev/null >/dev/null 2>&1 || status=$?
  check "exit status where the program cannot be put back" 8 "$status"
  expect "the program left as bukvosdvig.exe.old" cmp -s "$program" "$folder/bukvosdvig.exe.old"
  release_file
fi
[[ -e $folder/bukvosdvig.exe.old ]] && mv "$folder/bukvosdvig.exe.old" "$folder/bukvosdvig.exe"
installed_intact "after the program put back by hand" "$version"

# The copy with the rights may run in an administrator's account that has an
# installation for itself alone: that is not the user's, who has none. Wine
# has one HKCU, so the administrator's entry comes once the user's copy has
# looked, before Next starts the upgrade.
export BUKVOSDVIG_TEST_ACCOUNT=User
start_shown "$work/seam-newer-setup.exe" /ALLUSERS
unset BUKVOSDVIG_TEST_ACCOUNT
{ wait_for "the welcome page" shows "$setup_title" "Welcome to" && press "$setup_title" "Next >" &&
  wait_for "the licence page" shows "$setup_title" "nothing to agree to"; } || fail "the installer's first pages"
# Its Next asks for the consent: the button shows the shield.
shot upgrade_asks_consent
wine reg add "$user_key\\bukvosdvig" /v InstallLocation /d 'C:\Admin\Bukvosdvig' /f </dev/null >/dev/null 2>&1
press "$setup_title" "Next >" || fail "no Next"
if wait_for "the last page" shows "$setup_title" "Completing"; then
  press "$setup_title" Finish || fail "no Finish"
else
  fail "no last page"
  shot no_last_page_elevated
fi
wait_exit "$installer" "the installer"
wine reg delete "$user_key\\bukvosdvig" /f </dev/null >/dev/null 2>&1
check "exit status of the upgrade with the rights asked for" 0 "$exit_status"
installed_intact "after the upgrade with the rights asked for" "$newer"
if wait_for "the program started from the last page" xdotool search --name "^$name\$"; then
  wait_for "the window manager to close $name" wmctrl -c "$name" || true
  wait_for "the program to close" bash -c "! xdotool search --name '^$name\$'" || true
fi

no_uninstaller() { [[ -z $(running 'uninstall[.]exe|Au_[.]exe') ]]; }
# The uninstaller in place (_?=), as the entry's strings give it, so that its
# exit status is its own.
uninstall_in_place=("$windows_folder\\uninstall.exe" "_?=$windows_folder")
status=0
BUKVOSDVIG_TEST_ACCOUNT=User wine "$probe" desktop "${uninstall_in_place[0]}" /S "${uninstall_in_place[1]}" \
  </dev/null >/dev/null 2>&1 || status=$?
check "silent uninstall without the rights" 6 "$status"
installed_intact "after the silent uninstall without the rights" "$newer"
for row in "BUKVOSDVIG_TEST_REFUSED=1 refused" "BUKVOSDVIG_TEST_ELEVATED_ACCOUNT=User useless"; do
  export BUKVOSDVIG_TEST_ACCOUNT=User "${row% *}"
  wine "$probe" desktop "${uninstall_in_place[@]}" </dev/null >/dev/null 2>&1 &
  uninstaller=$!
  unset BUKVOSDVIG_TEST_ACCOUNT BUKVOSDVIG_TEST_ELEVATED_ACCOUNT BUKVOSDVIG_TEST_REFUSED
  if wait_for "the box saying the rights were not given" shows "$uninstall_title" "did not give"; then
    press "$uninstall_title" OK || fail "no OK"
  else
    fail "no box saying the rights were not given (${row#* })"
    shot "no_box_uninstall_${row#* }"
  fi
  wait_exit "$uninstaller" "the uninstaller"
  check "the uninstaller's exit status (${row#* })" 6 "$exit_status"
  expect "no uninstaller left running (${row#* })" wait_for "the uninstallers to end" no_uninstaller
  installed_intact "after the uninstaller (${row#* })" "$newer"
done
# As Settings starts it (UninstallString): the uninstaller copies itself into
# the user's temporary folder, which the user can write; the copy started
# with the rights is the one in the installation folder, in place.
BUKVOSDVIG_TEST_ACCOUNT=User wine "$probe" desktop "$windows_folder\\uninstall.exe" /ALLUSERS </dev/null >/dev/null 2>&1 &
uninstaller=$!
if wait_for "the confirmation page of the uninstaller with the rights" shows "$uninstall_title" "will be uninstalled"; then
  elevated=$(for pid in $(running '/ELEVATED'); do tr '\0' ' ' <"/proc/$pid/cmdline"; done)
  if [[ $elevated == "$windows_folder\\uninstall.exe /ELEVATED "* ]]; then
    echo "ok: the uninstaller with the rights is the installation's: $elevated"
  else
    fail "the uninstaller with the rights: [$elevated]"
  fi
  { press "$uninstall_title" Uninstall && wait_for "the uninstall's end" shows "$uninstall_title" "Completed" &&
    press "$uninstall_title" Close; } || fail "the pages of the uninstaller with the rights"
else
  fail "no confirmation page of the uninstaller with the rights"
  shot no_elevated_uninstall
fi
wait_exit "$uninstaller" "the uninstaller"
expect "Program Files\\Bukvosdvig removed" wait_for "the folder to go" gone "$folder"
check "uninstall key after the uninstall with the rights" "" "$(our_entry)"
expect "no uninstaller left running" wait_for "the uninstallers to end" no_uninstaller

echo "-- for this user alone, without administrator rights"
local_appdata=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')")
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')")
own=$local_appdata/Programs/Bukvosdvig
own_shortcut=$appdata/Microsoft/Windows/Start\ Menu/Programs/$link_name
status=0
wine "$probe" desktop "$(winepath -w "$setup")" /S /CURRENTUSER </dev/null >"$work/desktop.log" 2>&1 || status=$?
check "exit status" 0 "$status"
check "the installer's rights" "started limited" "$(head -n 1 "$work/desktop.log" | tr -d '\r')"
for file in bukvosdvig.exe LICENSE.txt CHANGELOG.txt uninstall.exe; do
  expect "$file in %LOCALAPPDATA%\\Programs\\Bukvosdvig" test -f "$own/$file"
done
expect "shortcut in the user's Start menu" test -f "$own_shortcut"
check "the user's uninstall entry" "\"$version\"" "$(value DisplayVersion "$user_key")"
check "no entry for all users" 0 "$(named_entries)"
expect "nothing in Program Files" test ! -e "$folder"
expect "no shortcut for all users" test ! -e "$shortcut"
if start_program "$(winepath -w "$own/bukvosdvig.exe")"; then
  echo "ok: the user's program shows its window"
  close_program
else
  fail "the user's program shows no window"
fi
own_windows=$(winepath -w "$own")
# One installation, never two entries: for all users over this user's is refused, saying where that is.
status=0
wine "$work/newer-setup.exe" /S /ALLUSERS </dev/null >/dev/null 2>&1 || status=$?
check "exit status for all users over the user's" 7 "$status"
check "no entry for all users besides the user's" 0 "$(named_entries)"
expect "nothing in Program Files besides the user's" test ! -e "$folder"
wine "$work/newer-setup.exe" /ALLUSERS </dev/null >/dev/null 2>&1 &
app=$!
if wait_for "the box naming the user's installation" shows "$setup_title" "installed for you alone"; then
  expect "the box names the folder" shows_exactly "$setup_title" "$own_windows"
  press "$setup_title" OK || fail "no OK"
  wait_exit "$app" "the installer"
  check "exit status after the box" 7 "$exit_status"
else
  fail "no box naming the user's installation"
  kill "$app" 2>/dev/null || true
fi
app=
check "the user's entry kept" "\"$version\"" "$(value DisplayVersion "$user_key")"
quiet=$(value QuietUninstallString "$user_key")
escaped=${own_windows//\\/\\\\}  # as reg export writes it
check "the user's QuietUninstallString" "\"\\\"$escaped\\\\uninstall.exe\\\" /CURRENTUSER /S _?=$escaped\"" "$quiet"
# A file held open (as a virus scanner may) cannot be removed: the quiet
# uninstall says so, and its entry and uninstaller stay for another try.
if hold_file "$own_windows\\LICENSE.txt"; then
  status=0
  wine "$probe" desktop "$own_windows\\uninstall.exe" /CURRENTUSER /S "_?=$own_windows" </dev/null >/dev/null 2>&1 ||
    status=$?
  check "quiet uninstall's exit status with LICENSE.txt held" 2 "$status"
  check "the user's entry kept with LICENSE.txt held" "\"$version\"" "$(value DisplayVersion "$user_key")"
  expect "the uninstaller kept with LICENSE.txt held" test -f "$own/uninstall.exe"
  release_file
fi
# QuietUninstallString's form waits for the uninstall, returns its status and
# leaves nothing: the folder is gone when it returns.
status=0
wine "$probe" desktop "$own_windows\\uninstall.exe" /CURRENTUSER /S "_?=$own_windows" </dev/null >/dev/null 2>&1 ||
  status=$?
check "uninstall's exit status" 0 "$status"
check "the user's uninstall entry gone when the uninstaller returns" "" "$(our_entry "$user_key")"
expect "%LOCALAPPDATA%\\Programs\\Bukvosdvig removed" wait_for "the folder to go" gone "$own"
expect "the user's shortcut removed" test ! -e "$own_shortcut"
check "the user's uninstall key" "" "$(our_entry "$user_key")"

echo "-- on Windows 7"
windows_version win7
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
check "exit status" 0 "$status"
if start_program "$windows_folder\\bukvosdvig.exe"; then
  echo "ok: window $name shows on Windows 7"
  shot windows7_program
  close_program
else
  fail "no window titled $name on Windows 7"
fi
status=0
wine "$windows_folder\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || status=$?
check "uninstall's exit status" 0 "$status"
expect "Program Files\\Bukvosdvig removed" wait_for "the folder to go" gone "$folder"
windows_version win10

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
