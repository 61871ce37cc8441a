#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each PNG is a picture of the size named before it.
# Usage: png_size.sh WIDTHxHEIGHT FILE [WIDTHxHEIGHT FILE]...
set -uo pipefail

failures=0
while [ $# -ge 2 ]; do
  expected=$1 file=$2
  shift 2
  # A PNG starts with its 8-byte signature and the IHDR chunk, whose first
  # eight bytes of data are the width and height, big-endian.
  signature=$(od -An -tx1 -N8 "$file" 2>/dev/null | tr -d ' \n')
  if [ "$signature" != 89504e470d0a1a0a ]; then
    echo "FAIL: $file is not a PNG"
    failures=$((failures + 1))
    continue
  fi
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$file")
  if [ "${width}x${height}" != "$expected" ]; then
    echo "FAIL: $file is ${width}x${height}, not $expected"
    failures=$((failures + 1))
  else
    echo "ok: $file is $expected"
  fi
done
[ $# -eq 0 ] || { echo "usage: png_size.sh WIDTHxHEIGHT FILE..."; exit 2; }
[ "$failures" -eq 0 ]
