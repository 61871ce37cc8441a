#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long varnel takes to start, against the least a C++ program does for the
# same job, side by side in one run (the commands take turns, the medians of
# many runs are compared):
#   varnel read 1    against bench_read_three_files, which opens and reads
#                    Muz72IN.TXT, Posledovatel.TXT and Muz72Out.TXT
#   varnel --version against bench_hello, a C++ "hello"
# Target: varnel read 1 at most 1.3 times its reference; the script fails
# when it takes longer.
#
# usage: bench/startup.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 300)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-300}
varnel=$build/cli/varnel
timer=$build/bench/bench_spawn_timer
for program in "$varnel" "$timer" "$build/bench/bench_read_three_files" "$build/bench/bench_hello"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../data/Muz72IN.TXT" "$here/../data/Posledovatel.TXT" "$work/"
cd "$work"
# A small list of five melodies, each after a line break as they are appended.
for k in 1 2 3 4 5; do
  printf '\r\n'
  for p in $(seq 1 64); do printf '%3d' $((1 + (k * 7 + p * 5) % 40)); done
done >Muz72Out.TXT
"$varnel" read 1 >/dev/null || { echo "varnel read 1 fails" >&2; exit 1; }

mapfile -t medians < <("$timer" "$rounds" "$varnel" read 1 -- "$build/bench/bench_read_three_files" \
  -- "$varnel" --version -- "$build/bench/bench_hello")
awk -v n="$rounds" -v r="${medians[0]}" -v rr="${medians[1]}" -v v="${medians[2]}" \
    -v h="${medians[3]}" 'BEGIN {
  printf "start-up, %d rounds in turns, medians\n", n
  printf "  varnel read 1            %7.3f ms\n", r / 1e6
  printf "  reading the three files  %7.3f ms\n", rr / 1e6
  printf "  varnel --version         %7.3f ms\n", v / 1e6
  printf "  C++ hello                %7.3f ms\n", h / 1e6
  printf "  ratio read               %7.2f  (target at most 1.3)\n", r / rr
  printf "  ratio --version          %7.2f\n", v / h
  exit (r / rr > 1.3)
}'
