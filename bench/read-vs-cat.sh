#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the last melody of a list of 1,000,000 melodies (194 MB) with
# "varnel read" and copies the same file with cat, side by side in one run
# (alternating, the file in the page cache), and reports the median of each
# and their ratio. Target: varnel at most 1.5 times cat.
#
# usage: bench/read-vs-cat.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 15)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-15}
varnel=$build/cli/varnel
[ -x "$varnel" ] || { echo "not built: $varnel" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../data/Muz72IN.TXT" "$here/../data/Posledovatel.TXT" "$work/"
cd "$work"

# 1,000,000 records of 64 three-column notes, each after a line break, as the
# program appends them: built by doubling one block of 1,000 records.
block=$(for k in $(seq 1 1000); do
  printf '\r\n'
  for p in $(seq 1 64); do printf '%3d' $((1 + (k * 7 + p * 5) % 40)); done
done)
printf '%s' "$block" >block
: >Muz72Out.TXT
for _ in $(seq 1 1000); do cat block; done >Muz72Out.TXT
rm block
[ "$("$varnel" read 1000000 | cut -d: -f1)" = 1000000 ] || { echo "the list is not read whole" >&2; exit 1; }
cat Muz72Out.TXT >/dev/null # into the page cache

now() { date +%s%N; }
varnel_ns=()
cat_ns=()
for _ in $(seq 1 "$rounds"); do
  t0=$(now); "$varnel" read 1000000 >/dev/null; t1=$(now)
  cat Muz72Out.TXT >/dev/null; t2=$(now)
  varnel_ns+=($((t1 - t0)))
  cat_ns+=($((t2 - t1)))
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
v=$(median "${varnel_ns[@]}")
c=$(median "${cat_ns[@]}")
awk -v v="$v" -v c="$c" -v n="$rounds" 'BEGIN {
  printf "list of 1000000 melodies, %d rounds, medians\n", n
  printf "  varnel read 1000000  %8.2f ms\n", v / 1e6
  printf "  cat                  %8.2f ms\n", c / 1e6
  printf "  ratio varnel / cat   %8.2f  (target at most 1.5)\n", v / c
}'
