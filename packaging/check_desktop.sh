#!/usr/bin/env bash
# The desktop entry as desktop-file-validate sees it: no error, warning or hint.
# Usage: check_desktop.sh FILE.desktop
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../tests/skip.sh
source "$(dirname "$0")/../tests/skip.sh"
need_tools desktop-file-validate
report=$(desktop-file-validate "$1" 2>&1) || { echo "$report"; exit 1; }
[[ -z $report ]] || { echo "$report"; exit 1; }
echo "$1: valid"
