#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Appends to a long list while other processes read it in a loop: with 0, 4
# and 8 readers side by side in one run, how many of the appends succeed and
# how long the slowest waited. Every append should succeed: a waiting append
# gets the list as soon as the reads under way end, and new reads wait behind
# it. Each read of the last of 1,000,000 melodies (194 MB) holds the list
# for some 20 ms.
#
# usage: bench/appends-vs-readers.sh [BUILD_DIR or VARNEL] [APPENDS]   (defaults: build, 14)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
given=${1:-$here/../build}
varnel=$given
[ -d "$given" ] && varnel=$(cd "$given" && pwd)/cli/varnel
[ -x "$varnel" ] || { echo "not built: $varnel" >&2; exit 2; }
varnel=$(realpath "$varnel")
appends=${2:-14}

work=$(mktemp -d)
trap 'touch "$work/stop"; wait; rm -rf "$work"' EXIT
cp "$here/../data/Muz72IN.TXT" "$here/../data/Posledovatel.TXT" "$work/"
cd "$work"

# 1,000,000 records as the program appends them, by doubling one block of 1,000.
block=$(for k in $(seq 1 1000); do
  printf '\r\n'
  for p in $(seq 1 64); do printf '%3d' $((1 + (k * 7 + p * 5) % 40)); done
done)
printf '%s' "$block" >block
for _ in $(seq 1 1000); do cat block; done >Muz72Out.TXT
rm block
cat Muz72Out.TXT >/dev/null # into the page cache

now() { date +%s%N; }
for readers in 0 4 8; do
  rm -f stop
  for _ in $(seq 1 "$readers"); do
    (while [ ! -e stop ]; do "$varnel" read 1000000 >/dev/null 2>&1 || true; done) &
  done
  ok=0 worst=0
  for _ in $(seq 1 "$appends"); do
    t0=$(now)
    if "$varnel" compose --append >/dev/null 2>errors; then ok=$((ok + 1)); fi
    t1=$(now)
    [ $((t1 - t0)) -gt "$worst" ] && worst=$((t1 - t0))
  done
  touch stop
  wait
  awk -v r="$readers" -v ok="$ok" -v n="$appends" -v w="$worst" 'BEGIN {
    printf "%d readers: %d of %d appends succeeded, the slowest took %.0f ms\n", r, ok, n, w / 1e6 }'
done
