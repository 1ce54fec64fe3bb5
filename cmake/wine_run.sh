#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX (made on first use),
# never in ~/.wine. Usage: wine_run.sh PREFIX PROGRAM [ARGUMENT...]
# Skips when Wine is missing, as tests/skip.sh says.
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# shellcheck source-path=SCRIPTDIR source=../tests/skip.sh
source "$(dirname "$0")/../tests/skip.sh"
need_tools wine wineserver wineboot flock setsid

mkdir -p "$WINEPREFIX"
{
  flock 9
  # The server and the services that start with it outlive this script: with
  # ctest's pipes as their output, ctest would wait for them after every test.
  # So the server is started here, detached, and lingers 30 s after the last
  # program ends; where it starts anew (it fails while one runs), wineboot
  # starts the services with no pipe of ours.
  if setsid wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
  fi
} 9>"$WINEPREFIX/.lock"

# Not exec: a program that Wine could not start says nothing itself, so the
# status is said here, naming the program.
status=0
wine "$@" || status=$?
((status == 0)) || echo "wine_run.sh: ${1##*/} ended with status $status" >&2
exit "$status"
