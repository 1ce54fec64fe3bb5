#!/usr/bin/env bash
# Starts the real program on a virtual X display with a window manager, waits
# for its window, saves a screenshot and closes the window as a user would;
# the program must then exit with status 0.
# Usage: smoke.sh PROGRAM SCREENSHOT.png
set -euo pipefail

program=$1
shot=$2
title='Буквосдвиг'

if [[ -z ${BUKVOSDVIG_SMOKE_DISPLAY:-} ]]; then
  for tool in xvfb-run openbox wmctrl import; do
    command -v "$tool" >/dev/null || { echo "smoke.sh: $tool is missing, skipped"; exit 77; }
  done
  BUKVOSDVIG_SMOKE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

export LANG=C.UTF-8  # wmctrl prints and matches titles in the locale's coding
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT
# A window mapped while the window manager is still starting may never be managed.
for ((i = 0; i < 100; i++)); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done

"$program" &
app=$!

# Not a pipe into grep -q: under pipefail its early exit would fail wmctrl.
shown() { local windows; windows=$(wmctrl -l 2>/dev/null) && [[ $windows == *"$title"* ]]; }
for ((i = 0; i < 150; i++)); do
  shown && break
  kill -0 "$app" 2>/dev/null || { echo "smoke.sh: the program ended before its window showed"; exit 1; }
  sleep 0.1
done
shown || { echo "smoke.sh: no window titled $title among:"; wmctrl -l || true; kill "$app"; exit 1; }
wmctrl -lG

sleep 1  # let it paint
import -window root "$shot"
echo "screenshot: $shot"

wmctrl -c "$title"
status=0
wait "$app" || status=$?
echo "exit status: $status"
exit "$status"
