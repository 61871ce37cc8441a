#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes notes 1..60 of 400 ms each as WAV with "varnel play ... --wav", the
# way a user exports a melody, and measures every note's spectrum with
# alias_check: the strongest component that is not a harmonic of the note,
# relative to its fundamental. Target: at or below -80 dB for every note.
# Exit status 0 when the target is met.
#
# usage: bench/alias-check.sh [BUILD_DIR]     (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
varnel=$build/cli/varnel
analyze=$build/bench/alias_check
for f in "$varnel" "$analyze"; do
  [ -x "$f" ] || { echo "not built: $f" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-alias-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Source melody 1: notes 1 to 60 upwards, then four empty positions, which
# take no time; the other ten melodies are empty.
{
  echo "$(seq -s ' ' 1 60) 0 0 0 0"
  for _ in $(seq 10); do echo "$(printf '0 %.0s' $(seq 64))"; done
} > "$work/Muz72IN.TXT"

cd "$work"
mapfile -t requests < <("$varnel" tones source 1)
freqs=()
for r in "${requests[@]}"; do
  read -r hz ms <<< "$r"
  [ "$ms" = 400 ] || { echo "unexpected request: $r" >&2; exit 2; }
  freqs+=("$hz")
done
[ ${#freqs[@]} -eq 60 ] || { echo "expected 60 requests, got ${#freqs[@]}" >&2; exit 2; }
"$varnel" play source 1 --wav notes.wav
"$analyze" notes.wav 400 "${freqs[@]}"
