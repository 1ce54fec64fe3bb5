#!/usr/bin/env bash
# Starts the real program on a virtual X display with a window manager, waits
# for its window, saves a screenshot of it, clicks «Кодировать» and copies the
# text area's text to check the sample was shifted, and closes the window as a
# user would; the program must then exit with status 0. Given its desktop
# entry, it also checks that the entry's StartupWMClass names the window.
# Usage: smoke.sh PROGRAM SCREENSHOT.png [DESKTOP_FILE]
set -euo pipefail

program=$1
shot=$2
desktop_file=${3:-}
title='Буквосдвиг'
encoded_sample='Иежтэ жтуэ ЛБЛ ИБДМБГОЬЖ убл й туспшоьж
вфлгь, б убл зж English letters! Гпу лбл!'

if [[ -z ${BUKVOSDVIG_SMOKE_DISPLAY:-} ]]; then
  # shellcheck source-path=SCRIPTDIR source=skip.sh
  source "$(dirname "$0")/skip.sh"
  need_tools xvfb-run openbox wmctrl import xdotool xclip
  BUKVOSDVIG_SMOKE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

export LANG=C.UTF-8  # wmctrl prints and matches titles in the locale's coding
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT
# A window mapped while the window manager is still starting may never be
# managed. On a loaded machine (CI's two cores running every test at once) the
# start can take many seconds, so the wait is long and its end is checked.
for ((i = 0; i < 600; i++)); do
  wmctrl -m >/dev/null 2>&1 && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 ||
  { echo "smoke.sh: openbox did not start managing the display:"; cat "$XDG_RUNTIME_DIR/openbox.log"; exit 1; }

"$program" &
app=$!

# Not a pipe into grep -q: under pipefail its early exit would fail wmctrl.
shown() { local windows; windows=$(wmctrl -l 2>/dev/null) && [[ $windows == *"$title"* ]]; }
for ((i = 0; i < 600; i++)); do
  shown && break
  kill -0 "$app" 2>/dev/null || { echo "smoke.sh: the program ended before its window showed"; exit 1; }
  sleep 0.1
done
shown || { echo "smoke.sh: no window titled $title among:"; wmctrl -l || true; kill "$app"; exit 1; }
wmctrl -lx
window=$(wmctrl -l | awk -v title="$title" 'index($0, title) { print $1; exit }')

if [[ -n $desktop_file ]]; then
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
  # wmctrl -x prints WM_CLASS as instance.class; the desktop matches either part.
  classes=$(wmctrl -lx | awk -v id="$window" '$1 == id { print $3 }')
  [[ .$classes. == *".$wm_class."* ]] ||
    { echo "smoke.sh: StartupWMClass=$wm_class does not name the window, whose WM_CLASS is $classes"; kill "$app"; exit 1; }
fi

sleep 1  # let it paint
import -frame -window "$window" "$shot"
echo "screenshot: $shot"

# «Кодировать» and a point of the text area, in the window as its form lays it out.
xdotool mousemove --window "$window" 308 20 click 1
sleep 0.3
xdotool mousemove --window "$window" 200 100 click 1 key ctrl+a ctrl+c
sleep 0.3
text=$(xclip -out -selection clipboard)
if [[ $text != "$encoded_sample" ]]; then
  echo "smoke.sh: after the click the text area holds:"
  echo "$text"
  kill "$app"
  exit 1
fi
echo "the click shifted the sample"

wmctrl -c "$title"
status=0
wait "$app" || status=$?
echo "exit status: $status"
exit "$status"
