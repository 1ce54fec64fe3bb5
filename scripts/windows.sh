#!/usr/bin/env bash
# Installs what is missing, cross-builds build-windows/ui/win32/bukvosdvig.exe
# and runs the Windows tests under Wine; its arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
bukvosdvig_windows "$@"
