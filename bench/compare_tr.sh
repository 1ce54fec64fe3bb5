#!/usr/bin/env bash
# Compares ShiftLetters with memcpy and with GNU tr doing the same mapping on
# the same 8 Mi-character text (16 MiB in UTF-16, 8 MiB in Windows-1251).
# Usage: bench/compare_tr.sh [BUILD_DIR]   (default: build)
set -euo pipefail

build=${1:-build}
for tool in "$build/bench/shift_bench" "$build/bench/make_text"; do
  [[ -x $tool ]] || { echo "compare_tr.sh: $tool is missing; build the project first" >&2; exit 1; }
done
for tool in tr iconv awk; do
  command -v "$tool" >/dev/null || { echo "compare_tr.sh: needs $tool" >&2; exit 1; }
done

chars=$((8 * 1024 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Windows-1251 has no emoji; the text without them is otherwise the same.
"$build/bench/make_text" "$chars" --no-emoji | iconv -f UTF-8 -t WINDOWS-1251 >"$work/text.cp1251"
size=$(stat -c %s "$work/text.cp1251")

# Step 3 forward: А..Я is 0xC0..0xDF and а..я is 0xE0..0xFF in Windows-1251.
shift3() { LC_ALL=C tr '\300-\337\340-\377' '\303-\337\300-\302\343-\377\340-\342'; }
check=$(printf 'АЯая Ёё' | iconv -f UTF-8 -t WINDOWS-1251 | shift3 | iconv -f WINDOWS-1251 -t UTF-8)
[[ $check == 'ГВгв Ёё' ]] || { echo "compare_tr.sh: the tr mapping is wrong ($check)" >&2; exit 1; }

best=
for _ in 1 2 3 4 5 6 7; do
  start=$(date +%s%N)
  shift3 <"$work/text.cp1251" >/dev/null
  took=$(($(date +%s%N) - start))
  [[ -z $best || $took -lt $best ]] && best=$took
done
tr_rate=$(awk -v n="$size" -v ns="$best" 'BEGIN { printf "%.0f", n / (ns / 1e9) }')

"$build/bench/shift_bench" --benchmark_filter='^BM_(ShiftLetters|Memcpy)/16777216$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null >"$work/bench.csv"
# CSV columns: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,...
field() { awk -F, -v name="\"$1/16777216_median\"" -v col="$2" '$1 == name { print $col }' "$work/bench.csv"; }
shift_bytes=$(field BM_ShiftLetters 6)
shift_chars=$(field BM_ShiftLetters 7)
memcpy_bytes=$(field BM_Memcpy 6)

awk -v sb="$shift_bytes" -v sc="$shift_chars" -v mb="$memcpy_bytes" -v tc="$tr_rate" 'BEGIN {
  printf "text: 8 Mi characters (16 MiB UTF-16, 8 MiB Windows-1251), step 3 forward, medians of 5\n"
  printf "%-28s %14.0f M chars/s\n", "ShiftLetters (UTF-16)", sc / 1e6
  printf "%-28s %14.0f M chars/s\n", "memcpy (UTF-16 bytes)", mb / 2e6
  printf "%-28s %14.0f M chars/s\n", "GNU tr (Windows-1251)", tc / 1e6
  printf "ShiftLetters / memcpy, bytes per second:  %.2fx\n", sb / mb
  printf "ShiftLetters / tr, characters per second: %.1fx\n", sc / tc
}'
