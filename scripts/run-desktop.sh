#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the desktop program in a working folder with the sample files.
#
#   scripts/run-desktop.sh [FOLDER]
#
# FOLDER (default: run/ in the checkout) gets Muz72IN.TXT and Posledovatel.TXT
# from data/ and an empty Muz72Out.TXT, each only where it is missing, so the
# user's own files and list of composed melodies are never overwritten. The
# program is built first if build/ (or $VARNEL_BUILD_DIR) does not hold it yet.
set -euo pipefail

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "varnelkompozitor needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi

checkout=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${1:-$checkout/run}")
build=$(realpath -m "${VARNEL_BUILD_DIR:-$checkout/build}")
program=$build/app/varnelkompozitor

if [ ! -x "$program" ]; then
  cmake -S "$checkout" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target varnelkompozitor -j"$(nproc)"
fi

mkdir -p "$folder"
for file in Muz72IN.TXT Posledovatel.TXT; do
  [ -e "$folder/$file" ] || cp "$checkout/data/$file" "$folder/$file"
done
[ -e "$folder/Muz72Out.TXT" ] || : >"$folder/Muz72Out.TXT"

cd "$folder"
exec "$program"
