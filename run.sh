#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

bukvosdvig_install_packages
bukvosdvig_build default
if [[ -x build/ui/bukvosdvig ]]; then
  exec build/ui/bukvosdvig "$@"
fi
echo "Built the letter shift; the window is not part of this build yet."
