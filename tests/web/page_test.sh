#!/usr/bin/env bash
# Runs the page's checks (page_test.py) in Debian's headless Chromium through
# chromedriver, under the skip rule of tests/skip.sh.
# Usage: page_test.sh SITE_DIR OUT_DIR [CHECK...]
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tests/skip.sh
source "$here/../skip.sh"
need_tools chromium chromedriver
# Debian's Python, which has Debian's Selenium, before any other on PATH.
python=
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import selenium' 2>/dev/null; then
    python=$candidate
    break
  fi
done
[[ -n $python ]] || skip_or_fail "Selenium for Python (python3-selenium) is missing"
exec "$python" "$here/page_test.py" "$@"
