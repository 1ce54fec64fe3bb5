#!/usr/bin/env bash
# A text file as Windows' editors read it: CR LF line ends, and with --bom
# UTF-8's byte order mark, without which Notepad of Windows 7 and 8 takes
# Cyrillic for the ANSI code page. @VERSION@ becomes VERSION.
# Usage: windows_text.sh [--bom] IN OUT VERSION
set -euo pipefail
bom=false
if [[ $1 == --bom ]]; then
  bom=true
  shift
fi
in=$1 out=$2 version=$3
{
  if $bom; then printf '\xef\xbb\xbf'; fi
  sed -e "s/@VERSION@/$version/g" -e 's/\r*$/\r/' "$in"
} >"$out"
