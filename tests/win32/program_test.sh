#!/usr/bin/env bash
# The real bukvosdvig.exe under Wine on a virtual X display with a window
# manager, driven with real X input (xdotool, and xclip for the clipboard) and
# watched through probe.exe, which reads the window's controls from outside.
# Leaves screenshots in WORKDIR. Skipped when a tool is missing (tests/skip.sh). On the
# same display it then runs each TEST.EXE, a GoogleTest suite that needs one.
# Usage: program_test.sh BUKVOSDVIG.EXE PROBE.EXE WORKDIR [TEST.EXE...]
set -euo pipefail

program=$(realpath "$1")
probe_exe=$(realpath "$2")
work=$(realpath "$3")
in_process_tests=()
for suite in "${@:4}"; do in_process_tests+=("$(realpath "$suite")"); done
title='Буквосдвиг'

if [[ -z ${BUKVOSDVIG_TEST_DISPLAY:-} ]]; then
  # shellcheck source-path=SCRIPTDIR source=../skip.sh
  source "$(dirname "$0")/../skip.sh"
  need_tools wine wineserver wineboot xvfb-run openbox xdotool xclip wmctrl import convert iconv
  BUKVOSDVIG_TEST_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# shellcheck source-path=SCRIPTDIR source=../../support/x_pointer.sh
source "$(dirname "$0")/../../support/x_pointer.sh"
export LANG=C.UTF-8
export WINEPREFIX=$work/wineprefix-gui WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Its own prefix: Wine's desktop process keeps the display it was started on,
# so this prefix's server ends with each run.
wineserver -k 2>/dev/null || true
mkdir -p "$work"
scratch=$(mktemp -d)
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
app=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  kill "$wm" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
for ((i = 0; i < 600; i++)); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i </dev/null >/dev/null 2>&1
# The oldest Windows the program runs on, whatever Wine's default: the window
# and its suites meet Windows 7 (the DPI fallbacks hide the newer functions).
wine reg add 'HKCU\Software\Wine' /v Version /d win7 /f </dev/null >/dev/null 2>&1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {  # check WHAT EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}

probe() { wine "$probe_exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# The control's text in UTF-8, with its CR LF pairs written as \r\n.
text_of() {
  probe text "$1" "$scratch/text.u16"
  iconv -f UTF-16LE -t UTF-8 "$scratch/text.u16" | sed -z 's/\r/\\r/g; s/\n/\\n/g'
}
centre_of() {
  local l t r b
  read -r l t r b < <(probe rect "$1")
  echo "$(((l + r) / 2)) $(((t + b) / 2))"
}
click() {
  local x y
  read -r x y < <(centre_of "$1")
  pointer_to "$x" "$y"
  xdotool click 1
  sleep 0.3
}
keys() {
  xdotool key --clearmodifiers --delay 30 "$@"
  sleep 0.3
}
typed() {
  xdotool type --clearmodifiers --delay 30 "$1"
  sleep 0.3
}
# Waits until the memo's text differs from $1 (big texts take a while under Wine).
wait_change() {
  local before=$1 i
  for ((i = 0; i < 600; i++)); do
    probe text mmText "$scratch/now.u16"
    cmp -s "$scratch/now.u16" "$before" || return 0
    sleep 0.2
  done
  return 1
}
# The region X Y W H of the screen once two grabs in a row agree (Wine maps
# a window before its controls have painted), as a PPM file named $1.
settled_grab() {
  local out=$1 x=$2 y=$3 w=$4 h=$5 i
  import -window root -crop "${w}x$h+$x+$y" "ppm:$out"
  for ((i = 0; i < 20; i++)); do
    sleep 0.3
    import -window root -crop "${w}x$h+$x+$y" "ppm:$out.next"
    cmp -s "$out" "$out.next" && return 0
    mv "$out.next" "$out"
  done
  return 1
}
paste_into() {  # paste_into CONTROL FILE: select everything in the control and paste the file there
  xclip -selection clipboard -i "$2"
  click "$1"
  keys ctrl+Home ctrl+shift+End ctrl+v
}

# The system's DPI of the prefix; read by each program as it starts.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  wineserver -w
}
start_program() {
  wine "$program" </dev/null >"$scratch/program.log" 2>&1 &
  app=$!
  for ((i = 0; i < 300; i++)); do
    probe client >/dev/null 2>&1 && break
    kill -0 "$app" 2>/dev/null || { echo "the program ended before its window showed"; exit 1; }
    sleep 0.1
  done
  sleep 1
}
close_program() {
  wmctrl -c "$title"
  status=0
  wait "$app" || status=$?
  app=
  check "exit status" 0 "$status"
}

set_dpi 96
start_program
window=$(xdotool search --name "^$title\$" | head -n 1)
[[ -n $window ]] || { echo "no X window titled $title"; exit 1; }

echo "-- start"
check caption "$title" "$(xdotool getwindowname "$window")"
check "focus at start" seN "$(probe focus)"
check "step text" 1 "$(text_of seN)"
check "step text selected" "0 1" "$(probe selection seN)"
sample='Здесь есть КАК ЗАГЛАВНЫЕ так и строчные\r\nбуквы, а так же English letters! Вот как!'
check "sample lines" "$sample\\r\\n" "$(text_of mmText)"
read -r l t r b < <(probe client)
read -r sw sh < <(xdotool getdisplaygeometry)
cx=$(((l + r) / 2)) cy=$(((t + b) / 2))
if ((cx < sw / 2 - 20 || cx > sw / 2 + 20 || cy < sh / 2 - 30 || cy > sh / 2 + 30)); then
  fail "window not centred: client centre $cx,$cy on a ${sw}x$sh screen"
else
  echo "ok: centred"
fi
import -window root "$work/win32_start.png"
typed 5
check "a digit typed at start replaces the 1" 5 "$(text_of seN)"
keys BackSpace
typed 1

echo "-- keyboard order"
order=
for _ in 1 2 3 4; do
  keys Tab
  order+="$(probe focus) "
done
check "Tab order" "btEncode btDecode mmText seN " "$order"

echo "-- sample encoded and decoded"
encoded='Иежтэ жтуэ ЛБЛ ИБДМБГОЬЖ убл й туспшоьж\r\nвфлгь, б убл зж English letters! Гпу лбл!'
click btEncode
check "encoded by 1" "$encoded" "$(text_of mmText)"
click btDecode
check "decoded by 1" "$sample" "$(text_of mmText)"

echo "-- Enter and Space on a focused button"
check "focus after the click" btDecode "$(probe focus)"
keys shift+Tab Return
check "Enter on Кодировать" "$encoded" "$(text_of mmText)"
keys Tab space
check "Space on Раскодировать" "$sample" "$(text_of mmText)"

echo "-- Ctrl+Z after a click"
click mmText
keys ctrl+z
check "undo gives the text before the click" "$encoded" "$(text_of mmText)"
keys ctrl+End Return
check "Enter in the text area breaks the line" "$encoded\\r\\n" "$(text_of mmText)"

echo "-- a click's undo is the click alone"
printf 'Где' >"$scratch/typed.txt"
paste_into mmText "$scratch/typed.txt"
keys ctrl+End BackSpace
check "a letter deleted" 'Гд' "$(text_of mmText)"
click btEncode
check "then shifted" 'Де' "$(text_of mmText)"
click mmText
keys ctrl+z
check "Ctrl+Z gives the text before the click, with the deletion" 'Гд' "$(text_of mmText)"

echo "-- undo and redo keys on a button"
click btEncode
check "shifted again" 'Де' "$(text_of mmText)"
check "the button keeps the focus" btEncode "$(probe focus)"
keys ctrl+z
check "Ctrl+Z on the button takes the click back" 'Гд' "$(text_of mmText)"
keys ctrl+z
check "a second Ctrl+Z takes the deletion back" 'Где' "$(text_of mmText)"
keys ctrl+shift+z ctrl+shift+z
check "Ctrl+Shift+Z on the button redoes the deletion and the click" 'Де' "$(text_of mmText)"
keys ctrl+shift+z
check "a third Ctrl+Shift+Z has nothing to redo" 'Де' "$(text_of mmText)"
keys Tab ctrl+z
check "Ctrl+Z on the other button" 'Гд' "$(text_of mmText)"
keys ctrl+y
check "Ctrl+Y redoes" 'Де' "$(text_of mmText)"
check "the focus stays on the button" btDecode "$(probe focus)"

# The text area's text set from outside (WM_SETTEXT), which the history does not see: it starts afresh.
set_area() {
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE >"$scratch/area.u16"
  probe settext mmText "$scratch/area.u16"
}

echo "-- the whole history, from the area, a focused button and the context menu"
set_area $'  Я ёж\r\n\r\n'
click mmText
keys ctrl+z
check "a text set from outside has nothing to undo" '  Я ёж\r\n\r\n' "$(text_of mmText)"
texts=("$(text_of mmText)")
click btEncode
texts+=("$(text_of mmText)")
click mmText
keys ctrl+End
typed 'xy '
texts+=("$(text_of mmText)")
click btEncode
texts+=("$(text_of mmText)")
click mmText
keys ctrl+Home
printf 'Щука,\n' | xclip -selection clipboard -i
keys ctrl+v
texts+=("$(text_of mmText)")
click seN
keys ctrl+Home shift+End BackSpace
typed 3
click btDecode
texts+=("$(text_of mmText)")
click mmText
keys ctrl+End BackSpace
texts+=("$(text_of mmText)")
printf '\t новый\u00A0текст \n' >"$scratch/new.txt"
paste_into mmText "$scratch/new.txt"
texts+=("$(text_of mmText)")
click btEncode
texts+=("$(text_of mmText)")
expected=('  Я ёж\r\n\r\n' 'А ёз' 'А ёзxy ' 'Б ёиxy' 'Щука,\r\nБ ёиxy' 'Црзэ,\r\nЮ ёеxy' 'Црзэ,\r\nЮ ёеx'
  $'\t новый\u00A0текст \\r\\n' $'рсеюм\u00A0хинфх')
check "every text of the walk" "$(printf '[%s]' "${expected[@]}")" "$(printf '[%s]' "${texts[@]}")"
# One undo (back) or redo the chosen way: the area's or a button's keys, or the menu's entry.
history_step() {  # history_step WAY KEYS ENTRY
  case $1 in
    menu)
      read -r x y < <(centre_of mmText)
      pointer_to "$x" "$y"
      xdotool click 3
      sleep 0.5
      [[ ${shot:-} ]] || { import -window root "$work/win32_menu.png"; shot=1; }
      keys "$3" Escape
      ;;
    *) keys "$2" ;;
  esac
}
for way in "mmText ctrl+z ctrl+shift+z" "btDecode alt+BackSpace ctrl+y"; do
  read -r name undo redo <<<"$way"
  click mmText
  [[ $name == btDecode ]] && keys shift+Tab
  [[ $name == menu ]] || check "$name has the focus" "$name" "$(probe focus)"
  for ((at = ${#texts[@]} - 2; at >= 0; at--)); do
    history_step "$name" "$undo" u
    check "$name: undo to text $at" "${texts[at]}" "$(text_of mmText)"
  done
  history_step "$name" "$undo" u
  check "$name: the history ends at the first text" "${texts[0]}" "$(text_of mmText)"
  for ((at = 1; at < ${#texts[@]}; at++)); do
    history_step "$name" "$redo" r
    check "$name: redo to text $at" "${texts[at]}" "$(text_of mmText)"
  done
  history_step "$name" "$redo" r
  check "$name: nothing to redo after the last text" "${texts[-1]}" "$(text_of mmText)"
done
# The context menu's Undo and Redo, which the system's menu of an EDIT would
# give to the control's own single level.
last=$((${#texts[@]} - 1))
for at in $((last - 1)) $((last - 2)); do
  history_step menu - u
  check "menu: undo to text $at" "${texts[at]}" "$(text_of mmText)"
done
for at in $((last - 1)) $last; do
  history_step menu - r
  check "menu: redo to text $at" "${texts[at]}" "$(text_of mmText)"
done
click seN
keys ctrl+Home shift+End BackSpace
typed 1

echo "-- typing grouped into words, Ctrl+Backspace and a BackSpace run"
set_area ''
click mmText
typed 'one two'
keys ctrl+z
check "Ctrl+Z takes the last word back" 'one ' "$(text_of mmText)"
keys ctrl+z
check "and then the word before it with its blank" '' "$(text_of mmText)"
keys ctrl+shift+z ctrl+shift+z
check "redone word by word" 'one two' "$(text_of mmText)"
probe post mmText 0x0102 0x7F
sleep 0.3
check "Ctrl+Backspace deletes the word before the caret" 'one ' "$(text_of mmText)"
keys BackSpace BackSpace
check "two BackSpaces" 'on' "$(text_of mmText)"
keys ctrl+z
check "the BackSpace run is one step" 'one ' "$(text_of mmText)"
keys ctrl+z
check "Ctrl+Backspace's word comes back" 'one two' "$(text_of mmText)"
probe post mmText 0x0286 0x65E5
probe post mmText 0x0286 0x672C
sleep 0.3
check "input-method characters typed" 'one two日本' "$(text_of mmText)"
keys ctrl+z
check "are undone as the typing they are" 'one two' "$(text_of mmText)"
keys Home ctrl+Delete
deleted=$(text_of mmText)
check "Ctrl+Delete deletes after the caret" yes "$([[ ${#deleted} -lt 7 && 'one two' == *"$deleted" ]] && echo yes)"
keys ctrl+z
check "Ctrl+Delete is one step" 'one two' "$(text_of mmText)"
keys ctrl+z
check "and the typing before it stays in the history" 'one ' "$(text_of mmText)"

echo "-- Ctrl+A and Ctrl+C leave the history as it was"
set_area ''
click mmText
typed 'one two'
keys ctrl+a ctrl+c ctrl+z
check "Ctrl+A, Ctrl+C and Ctrl+Z take the last word back" 'one ' "$(text_of mmText)"
keys ctrl+z
check "and then the word before it" '' "$(text_of mmText)"
typed 'xy'
keys ctrl+a ctrl+End ctrl+z
check "Ctrl+A, Ctrl+End and Ctrl+Z take the typing back" '' "$(text_of mmText)"

echo "-- a caret move ends a typing step, also one back where the typing ended"
# Each in one burst of input, well within the pause that ends a step by itself.
read -r l t _ _ < <(probe rect mmText)
for moves in "key --delay 30 Left Right" "key --delay 30 ctrl+a ctrl+End" "mousemove $((l + 6)) $((t + 8)) click 1 key ctrl+End"; do
  set_area ''
  click mmText
  xdotool type --delay 30 ab
  # shellcheck disable=SC2086  # the moves are xdotool's words
  xdotool $moves
  xdotool type --delay 30 c
  sleep 0.3
  keys ctrl+z
  check "ab, $moves, c: Ctrl+Z takes the c alone" 'ab' "$(text_of mmText)"
done

echo "-- the keyboard's context menu at the caret"
set_area $'one\r\ntwo three'
click mmText
keys ctrl+End shift+F10
sleep 0.5
import -window root "$work/win32_menu_at_caret.png"
read -r cl ct _ _ < <(probe caret)
if read -r ml mt _ _ < <(probe menu); then
  if ((ml - cl <= 3 && cl - ml <= 3 && mt - ct <= 3 && ct - mt <= 3)); then
    echo "ok: Shift+F10 at the end of the text opens the menu at the caret"
  else
    fail "Shift+F10 at the end of the text: the menu at $ml,$mt, the caret at $cl,$ct"
  fi
else
  fail "Shift+F10 opened no menu"
fi
keys Escape

echo "-- the history's walks (tests/history_walks.txt)"
walks=$(dirname "$0")/../history_walks.txt
# The area's text as the walks write it: line breaks as \n (CR LF read as
# LF), a backslash as \\.
walk_text_of() {
  probe text mmText "$scratch/walk.u16"
  iconv -f UTF-16LE -t UTF-8 "$scratch/walk.u16" | sed -z 's/\\/\\\\/g; s/\r\n/\\n/g; s/\n/\\n/g'
}
unescaped() { # the walks' \n and \\ read as a line break and a backslash
  local s=$1 out=
  while [[ $s == *\\* ]]; do
    out+=${s%%\\*}
    s=${s#*\\}
    case ${s:0:1} in
      n) out+=$'\n' ;;
      *) out+=${s:0:1} ;;
    esac
    s=${s:1}
  done
  printf '%s' "$out$s"
}
walk_key() { # a key of the walks as xdotool names it: Ctrl+A is ctrl+a
  local key=${1//Ctrl+/ctrl+}
  key=${key//Shift+/shift+}
  [[ $key =~ ^(.*\+)([A-Z])$ ]] && key=${BASH_REMATCH[1]}${BASH_REMATCH[2],,}
  printf '%s' "$key"
}
walk_act() { # walk_act ACTION ARGUMENT
  local argument part
  argument=$(unescaped "$2")
  case $1 in
    type)
      # Each line typed, Enter between them, with no rest between the keys.
      while [[ $argument == *$'\n'* ]]; do
        part=${argument%%$'\n'*}
        [[ -n $part ]] && xdotool type --delay 30 "$part"
        xdotool key Return
        argument=${argument#*$'\n'}
      done
      [[ -n $argument ]] && xdotool type --delay 30 "$argument"
      sleep 0.3
      ;;
    paste)
      printf '%s' "$argument" | xclip -selection clipboard -i
      keys ctrl+v
      ;;
    pause) sleep 0.6 ;;
    key) keys "$(walk_key "$argument")" ;;
    step)
      click seN
      keys ctrl+a
      typed "$argument"
      ;;
    encode) click btEncode ;;
    decode) click btDecode ;;
    area)
      click mmText
      keys ctrl+End
      ;;
    undo) keys ctrl+z ;;
    redo) keys ctrl+shift+z ;;
    *) return 1 ;;
  esac
}
walk_start() { # the area empty and focused, the step box at 1
  click seN
  keys ctrl+a
  typed 1
  set_area ''
  click mmText
}
walk='' walk_failed=''
walk_end() {
  [[ -n $walk && -z $walk_failed ]] && echo "ok: walk $walk"
  walk=''
}
number=0
while IFS= read -r line || [[ -n $line ]]; do
  number=$((number + 1))
  [[ -z $line || $line == \#* ]] && continue
  action=${line%%$'\t'*}
  rest=${line#*$'\t'}
  if [[ $action == walk ]]; then
    walk_end
    walk=$rest walk_failed=''
    walk_start
    continue
  fi
  [[ -n $walk_failed ]] && continue
  argument=${rest%%$'\t'*}
  wanted=${rest#*$'\t'}
  if ! walk_act "$action" "$argument"; then
    fail "walk $walk, line $number: no such action $action"
    walk_failed=1
    continue
  fi
  got=$(walk_text_of)
  if [[ $got != "$wanted" ]]; then
    fail "walk $walk, line $number ($action $argument): expected [$wanted], got [$got]"
    walk_failed=1
  fi
done <"$walks"
walk_end

echo "-- trimming and a character beyond the BMP"
printf '  \n\tАБВ 😀 Я\n  \n' >"$scratch/blank.txt"
paste_into mmText "$scratch/blank.txt"
check "pasted" "  \\r\\n"$'\t'"АБВ 😀 Я\\r\\n  \\r\\n" "$(text_of mmText)"
click btEncode
check "trimmed and shifted" 'БВГ 😀 А' "$(text_of mmText)"

printf 'abc' >"$scratch/same.txt"
paste_into mmText "$scratch/same.txt"
click btEncode
check "an equal result leaves the text and its caret alone" "abc 3 3" "$(text_of mmText) $(probe selection mmText)"

echo "-- the step box"
click seN
keys ctrl+a
keys BackSpace
typed 5
typed a
check "a letter refused" 5 "$(text_of seN)"
keys Return
check "Enter refused" 5 "$(text_of seN)"
keys Up Up
check "Up twice" 7 "$(text_of seN)"
read -r l t r b < <(probe rect seNSpin)
up_x=$(((l + r) / 2)) up_y=$((t + (b - t) / 4)) down_y=$((b - (b - t) / 4))
pointer_to "$up_x" "$up_y"
xdotool click 1
sleep 0.3
check "a click on the upper spin button" 8 "$(text_of seN)"
check "the click moved the focus into the box" seN "$(probe focus)"
# Held for 2.5 s: a step on the press, repeats from 400 ms every 100 ms,
# about 22 steps in all. The up-down control's own acceleration (5 a step
# after 2 s) would reach the bound.
click seN
keys ctrl+Home shift+End BackSpace
typed 31
pointer_to "$up_x" "$down_y"
xdotool mousedown 1
sleep 2.5
xdotool mouseup 1
sleep 0.3
held=$(text_of seN)
if ((held >= 5 && held <= 14)); then echo "ok: held lower spin button stepped to $held"; else fail "held lower spin button gave $held"; fi

for case in "0 1" "40 31"; do
  read -r value bound <<<"$case"
  click seN
  keys ctrl+Home shift+End BackSpace
  typed "$value"
  keys Tab
  check "$value clamped on leaving" "$bound" "$(text_of seN)"
done

echo "-- control characters, input-method text and the wheel in the step box"
click seN
keys ctrl+Home shift+End BackSpace
typed 12
refused=$(probe refusals)
# What Windows' keyboard makes of Ctrl+Backspace and Ctrl+B, which Wine's X
# driver does not send: the EDIT would insert them.
probe post seN 0x0102 0x7F
probe post seN 0x0102 0x02
sleep 0.3
check "Ctrl+Backspace and Ctrl+B refused with a beep each" "12 $((refused + 2))" "$(text_of seN) $(probe refusals)"
probe post seN 0x0102 0xD83D
probe post seN 0x0102 0xDE00
sleep 0.3
check "a character beyond the BMP refused with one beep" "12 $((refused + 3))" "$(text_of seN) $(probe refusals)"
probe post seN 0x0286 0x61
probe post seN 0x0286 0x33
sleep 0.3
check "input-method text judged as typing" "123 $((refused + 4))" "$(text_of seN) $(probe refusals)"
probe post seN 0x0102 0x08
sleep 0.3
check "Backspace still acts" 12 "$(text_of seN)"
keys ctrl+Home shift+End BackSpace
typed 5
read -r x y < <(centre_of seN)
pointer_to "$x" "$y"
xdotool click 4
sleep 0.3
check "a notch of the wheel up over the focused box" 6 "$(text_of seN)"
xdotool click 5 click 5
sleep 0.3
check "two notches down" 4 "$(text_of seN)"
click mmText
pointer_to "$x" "$y"
xdotool click 4
sleep 0.3
check "the wheel leaves a box without the focus alone" 4 "$(text_of seN)"

hex="\$1F"
printf '%s' "$hex" >"$scratch/hex.txt"
paste_into seN "$scratch/hex.txt"
check "pasted \$1F kept" "$hex" "$(text_of seN)"
printf 'Бв' >"$scratch/two.txt"
paste_into mmText "$scratch/two.txt"
click btEncode
check "\$1F shifts by 31" 'Аб' "$(text_of mmText)"
check "the box still shows \$1F" "$hex" "$(text_of seN)"

echo "-- 40 typed, then a mouse click on a button"
click seN
keys ctrl+Home shift+End BackSpace
typed 40
click btEncode
if probe error >/dev/null; then fail "an error box showed"; keys Return; else echo "ok: no error box"; fi
check "the box clamped" 31 "$(text_of seN)"
check "shifted by 31" 'Яа' "$(text_of mmText)"

echo "-- the scroll bar after a long text became a short one"
click seN
keys ctrl+Home shift+End BackSpace
typed 1
read -r l t r b < <(probe rect mmText)
bar=("$((r - 22))" "$t" 22 "$((b - t))")
printf 'Бв' >"$scratch/short.txt"
paste_into mmText "$scratch/short.txt"
settled_grab "$scratch/bar_short.ppm" "${bar[@]}" || fail "the short text's scroll bar did not settle"
{
  printf 'Аб'
  for ((i = 0; i < 200; i++)); do printf '\n'; done
} >"$scratch/tall.txt"
paste_into mmText "$scratch/tall.txt"
click btEncode
check "the blank lines trimmed" 'Бв' "$(text_of mmText)"
settled_grab "$scratch/bar_shifted.ppm" "${bar[@]}" || fail "the scroll bar did not settle after the click"
convert "ppm:$scratch/bar_shifted.ppm" "$work/win32_scrollbar.png"
if cmp -s "$scratch/bar_short.ppm" "$scratch/bar_shifted.ppm"; then
  echo "ok: the scroll bar shows the short text"
else
  fail "the scroll bar after the click differs from the one of the same short text"
fi
# What the click makes of the long text below: its last line break trimmed.
for ((i = 0; i < 300; i++)); do echo 'Бв'; done | head -c -1 >"$scratch/long_shifted.txt"
paste_into mmText "$scratch/long_shifted.txt"
keys ctrl+Home
settled_grab "$scratch/bar_top.ppm" "${bar[@]}" || fail "the long text's scroll bar did not settle"
for ((i = 0; i < 300; i++)); do echo 'Аб'; done >"$scratch/long.txt"
paste_into mmText "$scratch/long.txt"
click btEncode
settled_grab "$scratch/bar_after_long.ppm" "${bar[@]}" || fail "the scroll bar did not settle after the click"
if cmp -s "$scratch/bar_top.ppm" "$scratch/bar_after_long.ppm"; then
  echo "ok: the scroll bar shows the shifted text from its start"
else
  fail "the scroll bar after the click is not at the start of the text"
  convert "ppm:$scratch/bar_after_long.ppm" "$work/win32_scrollbar_long.png"
fi

echo "-- resize"
read -r sl st _ sb < <(probe rect Panel1)
read -r bl bt _ _ < <(probe rect btDecode)
strip=$((sb - st))
xdotool windowsize --sync "$window" 800 500
sleep 1
read -r l t r b < <(probe client)
read -r pl pt pr pb < <(probe rect Panel1)
read -r ml mt mr mb < <(probe rect mmText)
read -r bl2 bt2 _ _ < <(probe rect btDecode)
check "the strip keeps its height" "$strip" "$((pb - pt))"
check "the strip spans the width" "$l $r" "$pl $pr"
check "the text area takes the rest" "$pb $l $r $b" "$mt $ml $mr $mb"
check "the buttons stay" "$((bl - sl)) $((bt - st))" "$((bl2 - pl)) $((bt2 - pt))"
import -window root "$work/win32_resized.png"

echo "-- a 1 MB text"
line='Съешь же ещё этих мягких французских булок, да выпей ЧАЮ. The quick brown fox 😀 0123'
for ((i = 0; i < 6500; i++)); do echo "$line"; done >"$scratch/big.txt"
paste_into mmText "$scratch/big.txt"
probe text mmText "$scratch/before.u16"
probe shift "$scratch/before.u16" "$scratch/expected.u16" 1 7
keys ctrl+Home
click seN
keys ctrl+Home shift+End BackSpace
typed 7
click btEncode
if wait_change "$scratch/before.u16"; then
  probe text mmText "$scratch/after.u16"
  if cmp -s "$scratch/after.u16" "$scratch/expected.u16"; then
    echo "ok: 1 MB shifted exactly ($(stat -c %s "$scratch/after.u16") bytes of UTF-16)"
  else
    fail "the 1 MB text differs from ShiftLetters of it"
  fi
else
  fail "the 1 MB text did not change"
fi
before_units=$(($(stat -c %s "$scratch/before.u16") / 2))
((before_units > 500000)) || fail "the pasted text is only $before_units code units"

echo "-- close"
close_program

echo "-- at 144 dpi"
set_dpi 144
start_program
width() {
  local l t r b
  read -r l t r b < <(probe rect "$1")
  echo $((r - l))
}
read -r l t r b < <(probe rect Panel1)
check "the strip scaled from 41 px" 62 "$((b - t))"
for control in "Label1 93" "Label2 75" "btEncode 137" "btDecode 137"; do
  read -r name least <<<"$control"
  w=$(width "$name")
  if ((w >= least)); then echo "ok: $name $w px wide"; else fail "$name only $w px wide at 144 dpi"; fi
done
import -window root "$work/win32_144dpi.png"
close_program
# The fallbacks for Windows 8.1 and 7 at a DPI of their own too (and at 96
# with the other suites below); the prefix calls itself Windows 7.
for suite in "${in_process_tests[@]}"; do
  [[ $suite == */dpi_fallback_test.exe ]] || continue
  echo "-- $(basename "$suite" .exe) at 144 dpi"
  wine "$suite" </dev/null 2>/dev/null | tr -d '\r' || fail "$(basename "$suite" .exe) at 144 dpi"
done
set_dpi 96

for suite in "${in_process_tests[@]}"; do
  echo "-- $(basename "$suite" .exe)"
  wine "$suite" </dev/null 2>/dev/null | tr -d '\r' || fail "$(basename "$suite" .exe)"
done

echo "$failures failure(s)"
((failures == 0))
