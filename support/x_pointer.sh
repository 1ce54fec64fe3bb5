# shellcheck shell=bash
# Sourced by the tests and benchmarks that drive a virtual X display with
# xdotool. Its mousemove --sync waits until the pointer has moved, so that a
# click lands where it was sent; where the pointer is there already, it waits
# its whole time-out (15 s) for a move that never comes.

# pointer_to X Y: the pointer at X Y, once the X server has it there.
pointer_to() {
  local x y
  read -r x y < <(xdotool getmouselocation | sed -E 's/^x:(-?[0-9]+) y:(-?[0-9]+).*/\1 \2/')
  [[ $x == "$1" && $y == "$2" ]] || xdotool mousemove --sync "$1" "$2"
}
