#!/usr/bin/env bash
# Installs the build into a scratch root as `cmake --install` would into /usr,
# checks that every file lands where a desktop looks for it, named after the
# application id, and lets appstreamcli check the tree as a whole.
# Usage: check_install_tree.sh BUILD_DIR STAGE_DIR APP_ID
set -euo pipefail
build=$1 stage=$2 id=$3
# shellcheck source-path=SCRIPTDIR source=../tests/skip.sh
source "$(dirname "$0")/../tests/skip.sh"
need_tools appstreamcli

rm -rf "$stage"
# By component, so that the build's install_manifest.txt stays the user's own.
cmake --install "$build" --component Unspecified --prefix "$stage/usr" >/dev/null
expected=(
  usr/bin/bukvosdvig
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/man/man1/bukvosdvig.1.gz
  usr/share/doc/bukvosdvig/copyright
  usr/share/doc/bukvosdvig/changelog.gz
)
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [[ $actual != "$wanted" ]]; then
  echo "installed files differ from those expected:"
  diff <(echo "$wanted") <(echo "$actual") || true
  exit 1
fi

status=0
report=$(appstreamcli validate-tree --no-net --pedantic --no-color "$stage" 2>&1) || status=$?
echo "$report"
[[ $status -eq 0 ]] && ! grep -qE '^\s*[EW]: ' <<<"$report"
