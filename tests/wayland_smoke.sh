#!/usr/bin/env bash
# Starts the real program as a native Wayland client of weston and closes it
# as a user would. weston runs on a virtual X display through its X11
# backend, the one of its backends that has a pointer and a keyboard (the
# headless one has no input at all), so that xdotool can drive it. From the
# Wayland protocol log the test checks that the program made its window with
# its title and app_id; it saves weston's own screenshot, maximises the window
# with weston's Super+Shift+M, presses the close button that Qt draws on it,
# and wants the program to exit with status 0.
# Usage: wayland_smoke.sh PROGRAM SCREENSHOT.png APP_ID QTPATHS
set -euo pipefail

program=$1 shot=$2 app_id=$3 qtpaths=$4
title='Буквосдвиг'
width=640 height=400

if [[ -z ${BUKVOSDVIG_SMOKE_DISPLAY:-} ]]; then
  # shellcheck source-path=SCRIPTDIR source=skip.sh
  source "$(dirname "$0")/skip.sh"
  need_tools weston weston-screenshooter xvfb-run xdotool xwininfo
  plugins=$("$qtpaths" --query QT_INSTALL_PLUGINS)
  compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null ||
    skip_or_fail "Qt's Wayland plugin (qt6-wayland) is missing"
  BUKVOSDVIG_SMOKE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# A runtime folder and socket of its own, so that no other compositor is reached.
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=bukvosdvig-smoke
log=$XDG_RUNTIME_DIR/protocol.log
pids=()
# shellcheck disable=SC2317  # run by the trap below
finish() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap finish EXIT

# --debug lets weston-screenshooter take the screen.
weston --backend=x11-backend.so --use-pixman --no-config --debug --socket="$WAYLAND_DISPLAY" \
  --width=$width --height=$height --log="$XDG_RUNTIME_DIR/weston.log" 2>/dev/null &
pids+=($!)
for ((i = 0; i < 100; i++)); do
  [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && break
  sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || { echo "wayland_smoke.sh: weston did not start"; cat "$XDG_RUNTIME_DIR/weston.log"; exit 1; }

# weston's window on the X display: its pointer starts at its top left and follows
# the X pointer's moves within it. It gets the X focus before the program
# starts and keeps it: weston takes its keyboard away from its windows when
# its X window loses the focus, and a slow machine may not give it back.
for ((i = 0; i < 50; i++)); do
  output=$(xwininfo -root -children | awk -v size=" ${width}x${height}+" 'index($0, size) { print $1; exit }')
  [[ -n $output ]] && break
  sleep 0.1
done
[[ -n $output ]] || { echo "wayland_smoke.sh: weston's window is not on the X display"; exit 1; }
xdotool windowfocus --sync "$output"
xdotool mousemove --window "$output" 0 0

# No DISPLAY: the program can only reach the compositor. In a sanitizer build,
# the slow unwinder: Mesa's driver keeps no frame pointers, and only through it
# do the stacks of its leaks reach the libraries that tests/lsan.supp names.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" "$program" 2>"$log" &
app=$!
pids+=("$app")

# The window is shown once its surface is given a buffer after the toplevel's first configure.
shown() { grep -q 'xdg_toplevel@[0-9]*\.configure' "$log" && grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$log"; }
for ((i = 0; i < 150; i++)); do
  shown && break
  kill -0 "$app" 2>/dev/null || { echo "wayland_smoke.sh: the program ended before its window showed"; tail -n 20 "$log"; exit 1; }
  sleep 0.1
done
shown || { echo "wayland_smoke.sh: no window shown"; tail -n 40 "$log"; exit 1; }
grep -F "set_title(\"$title\")" "$log" >/dev/null || { echo "wayland_smoke.sh: no toplevel titled $title"; exit 1; }
grep -F "set_app_id(\"$app_id\")" "$log" >/dev/null || { echo "wayland_smoke.sh: app_id is not $app_id:"; grep set_app_id "$log"; exit 1; }
grep -E 'set_(title|app_id)' "$log"

sleep 1  # let it paint
(cd "$XDG_RUNTIME_DIR" && weston-screenshooter) >/dev/null
mv "$XDG_RUNTIME_DIR"/wayland-screenshot-*.png "$shot"
echo "screenshot: $shot"

# weston's key binding acts on the window that has its keyboard focus: the
# key is pressed once the program has the keyboard, and again should a slow
# machine have missed it.
keyboard_on_window() {
  local last
  last=$(grep -oE 'wl_keyboard@[0-9]+\.(enter|leave)' "$log" | tail -n 1)
  [[ $last == *enter ]]
}
maximised() { grep -q "xdg_toplevel@[0-9]*\.configure($width, " "$log"; }
for ((i = 0; i < 50; i++)); do
  keyboard_on_window && break
  sleep 0.1
done
for ((attempt = 0; attempt < 5; attempt++)); do
  xdotool key --clearmodifiers super+shift+m
  for ((i = 0; i < 20; i++)); do
    maximised && break 2
    sleep 0.1
  done
done
maximised || { echo "wayland_smoke.sh: the window was not maximised"; grep -E 'configure\(|keyboard@[0-9]*\.(enter|leave)' "$log" | tail -n 12; exit 1; }
sleep 0.5  # let it draw its new title bar
# Maximised, the window's title bar lies under weston's panel, its close button at the right end.
xdotool mousemove --window "$output" $((width - 18)) 46 click 1

for ((i = 0; i < 100; i++)); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && { echo "wayland_smoke.sh: the close button did not close the window"; exit 1; }
status=0
wait "$app" || status=$?
echo "exit status: $status"
[[ $status -eq 0 ]] || grep -v "^\[" "$log" | tail -n 60  # what the program said, without the protocol
exit "$status"
