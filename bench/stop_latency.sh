#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long varnel play takes to end after Ctrl+C (SIGINT), against how long
# the same process takes to end after SIGKILL, which no program can delay:
# the difference is what stopping costs. Without a sound device the play is
# timed by the silent clock.
#
#   bench/stop_latency.sh VARNEL SAMPLE_DIR [RUNS]
set -uo pipefail
# A script's background commands start with SIGINT ignored, which varnel
# keeps, as a background command of a script is not to be stopped by Ctrl+C;
# with job control each play starts as from a terminal.
set -m
varnel=$(realpath "$1") samples=$(realpath "$2") runs=${3:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$samples/Muz72IN.TXT" "$samples/Posledovatel.TXT" "$work/"
cd "$work" || exit 1

# Milliseconds from the signal to the process's end, one line per run.
measure() {
  local signal=$1 total=0 worst=0
  for _ in $(seq "$runs"); do
    "$varnel" play source 1 2>/dev/null &
    local pid=$!
    sleep 0.3
    local start end ms
    start=$(date +%s%N)
    kill -"$signal" "$pid"
    wait "$pid" 2>/dev/null
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    total=$((total + ms))
    [ "$ms" -gt "$worst" ] && worst=$ms
  done
  echo "$signal: mean $((total / runs)) ms, worst $worst ms over $runs runs"
}
measure KILL
measure INT
measure TERM
