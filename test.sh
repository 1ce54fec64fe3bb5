#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; its arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

bukvosdvig_install_packages
bukvosdvig_build default
ctest --preset default --parallel "$(nproc)" "$@"
