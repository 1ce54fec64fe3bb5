#!/usr/bin/env bash
# The changelog as a Windows user reads it, from the Debian changelog
# (packaging/changelog): each version as "Буквосдвиг VERSION (DAY MONTH
# YEAR)" over its entries, without Debian's distribution, urgency and
# maintainer lines, and without the entries that begin "On Linux:", which name
# what the Windows program has not got. Plain UTF-8 with LF ends, for
# windows_text.sh.
# Usage: windows_changelog.sh CHANGELOG OUT
set -euo pipefail
in=$1 out=$2
awk '
  # "bukvosdvig (1.0.0) unstable; urgency=medium"
  /^[a-z0-9.+-]+ \(/ { version = $2; gsub(/[()]/, "", version); entries = ""; skipping = 0; next }
  # " -- Name <mail>  Tue, 22 Dec 2026 09:00:00 +0000"
  /^ -- / {
    sub(/.*>  [A-Z][a-z][a-z], /, "")
    split($0, date, " ")
    if (printed) printf "\n"
    printf "Буквосдвиг %s (%s %s %s)\n\n%s", version, date[1], date[2], date[3], entries
    printed = 1
    next
  }
  /^  \* / { skipping = ($0 ~ /^  \* On Linux:/) }
  /^    / || /^  \* / { if (!skipping) entries = entries $0 "\n"; next }
' "$in" >"$out"
