#!/usr/bin/env bash
# Installs what is missing, builds the page (build-web/ui/web/site/: shift/
# and step/ compiled with emscripten into the module inside uMain.js) and runs
# its tests in headless Chromium; its arguments go to ctest.
# scripts/web.sh --serve [PORT] builds it and serves it on 127.0.0.1 only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
bukvosdvig_install_packages "${BUKVOSDVIG_WEB_PACKAGES[@]}"
# em++ runs its JavaScript tools with node, which must find Debian's acorn
# even where another node comes first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
strict=()
[[ ${CI:-} == true ]] && strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
emcmake cmake --preset web "${strict[@]}"
cmake --build --preset web --parallel "$(nproc)"
if [[ ${1:-} == --serve ]]; then
  port=${2:-8031}
  echo "The page on http://127.0.0.1:$port/ (Ctrl+C stops it)"
  exec python3 -m http.server --bind 127.0.0.1 --directory build-web/ui/web/site "$port"
fi
ctest --preset web --parallel "$(nproc)" "$@"
