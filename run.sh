#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
# ./run.sh --web [PORT]: the web page instead, served on 127.0.0.1 only.
[[ ${1:-} == --web ]] && exec scripts/web.sh --serve "${@:2}"
source scripts/setup.sh

bukvosdvig_install_packages "${BUKVOSDVIG_BUILD_PACKAGES[@]}"
bukvosdvig_build program
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "Built build-program/ui/qt/bukvosdvig, but there is no display to show its window on." >&2
  exit 1
fi
exec build-program/ui/qt/bukvosdvig
