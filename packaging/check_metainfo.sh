#!/usr/bin/env bash
# The metainfo as software centres read it: appstreamcli finds no error and no
# warning even when pedantic, without looking anything up on the network.
# Usage: check_metainfo.sh FILE.metainfo.xml
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../tests/skip.sh
source "$(dirname "$0")/../tests/skip.sh"
need_tools appstreamcli
status=0
report=$(appstreamcli validate --no-net --pedantic --no-color "$1" 2>&1) || status=$?
echo "$report"
[[ $status -eq 0 ]] && ! grep -qE '^\s*[EW]: ' <<<"$report"
