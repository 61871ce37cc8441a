#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the last melody of a list of 1,000,000 melodies (194 MB) with
# "varnel read" and copies the same file with cat, side by side in one run
# (alternating, the file in the page cache), and reports the median of each
# and their ratio. Target: varnel at most 1.5 times cat. Then the same on one
# processor (taskset), at 1,000,000 and 5,000,000 melodies (970 MB), with
# the processor time of each (user and system) beside the wall time: the
# aim there is at most 1.0 times cat's wall time and 1.2 times its
# processor time.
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

# On one processor: the first this script may run on.
command -v taskset >/dev/null || { echo "no taskset: the run on one processor is left out"; exit 0; }
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
TIMEFORMAT='%3R %3U %3S'
# Wall and processor time of one run, in ms: "wall cpu".
timed() { { time taskset -c "$cpu" "$@" >/dev/null; } 2>&1 | awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }'; }
one_processor() {
  local melodies=$1 runs=$2 walls_v=() cpus_v=() walls_c=() cpus_c=() v c
  cat Muz72Out.TXT >/dev/null
  for _ in $(seq 1 "$runs"); do
    read -r v c < <(timed "$varnel" read "$melodies"); walls_v+=("$v"); cpus_v+=("$c")
    read -r v c < <(timed cat Muz72Out.TXT); walls_c+=("$v"); cpus_c+=("$c")
  done
  awk -v n="$runs" -v m="$melodies" -v cpu="$cpu" -v wv="$(median "${walls_v[@]}")" \
      -v cv="$(median "${cpus_v[@]}")" -v wc="$(median "${walls_c[@]}")" -v cc="$(median "${cpus_c[@]}")" 'BEGIN {
    printf "list of %d melodies on processor %d alone, %d rounds, medians (wall, processor)\n", m, cpu, n
    printf "  varnel read %d  %6d ms  %6d ms\n", m, wv, cv
    printf "  cat                   %6d ms  %6d ms\n", wc, cc
    printf "  ratio varnel / cat     %6.2f     %6.2f     (aim at most 1.0 and 1.2)\n", wv / wc, cv / (cc > 0 ? cc : 1)
  }'
}
one_processor 1000000 "$rounds"
cp Muz72Out.TXT million
for _ in 1 2 3 4; do cat million; done >>Muz72Out.TXT
rm million
[ "$("$varnel" read 5000000 | cut -d: -f1)" = 5000000 ] || { echo "the long list is not read whole" >&2; exit 1; }
one_processor 5000000 $(((rounds + 1) / 2))
