#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The gallery of the real varnelkompozitor on a long list, under a virtual X
# server with openbox: the run holds the program's reading of the list in the
# middle (a read of the list from its first megabyte on waits at a gate,
# ReadGate.cpp) and checks that meanwhile the first rows show and the window
# answers the keys and the mouse; opened, the gate lets the rest arrive; then
# varnel appends, every append succeeding, while the window goes on
# answering. Every wait is for a condition.
#
#   gallery_long_e2e.sh PROGRAM SCREEN_SHOT_TOOL SAMPLE_DIR SHOT_DIR VARNEL ROUND_TRIP READ_GATE
#
# Exits 0 when all went as it should, 77 when this machine has no Xvfb, 1
# otherwise. The pictures it takes are left in SHOT_DIR.
set -uo pipefail

[ $# -eq 7 ] ||
  { echo "usage: $0 PROGRAM SCREEN_SHOT_TOOL SAMPLE_DIR SHOT_DIR VARNEL ROUND_TRIP READ_GATE"; exit 1; }
program=$(realpath "$1") shot_tool=$(realpath "$2") sample_dir=$(realpath "$3")
shot_dir=$(realpath -m "$4") varnel=$(realpath "$5") round_trip=$(realpath "$6")
read_gate=$(realpath "$7")

source "$(dirname "$0")/x_session.sh"
require_x_tools openbox awk mkfifo

begin_run gallery-long gallery-long-list

start_display
# The gate is loaded before the sanitizer's runtime; the audio back ends keep
# allocations in modules unloaded before a leak check could name them.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0"
start_window_manager openbox

melodies=100000
appends=10

make_working_folder
list="$work/run/Muz72Out.TXT"
awk -v n="$melodies" 'BEGIN {
  for (k = 0; k < n; k++) {
    printf "\r\n"
    for (p = 1; p <= 64; p++) printf "%3d", 1 + (k * 7 + p * 5) % 90
  }
}' >"$list" || fail "no list made"
melodies_in_list() { grep -c '[0-9]' "$list"; }
[ "$(melodies_in_list)" -eq "$melodies" ] || fail "the list made holds $(melodies_in_list) melodies"
gate="$work/gate"
mkfifo "$gate" || fail "no gate"

start_main_window LIST_GATE="$gate" LIST_GATE_AT=1000000 LD_PRELOAD="$read_gate"
activate "$main"
open_synthesis_window

# Ctrl+G: the gallery, while its reading of the list cannot pass the gate.
open_gallery

# The first rows show and the window answers while the rest waits: a click
# on the first row shows it in the melody view, the keys move through the
# rows, each taken in.
click "$gallery" 150 30
wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no melody view for a row while the list is read"
wait_for 5 is_active "$gallery" || fail "choosing a row took the activation from the gallery"
for key in Down Down Up Page_Down Home; do
  "$round_trip" input "$gallery" xdotool key "$key" ||
    fail "the gallery did not take $key while the list is read"
done
shoot "$gallery" gallery-reading.png
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

# Through the gate: the rest of the list arrives, and the line under the
# rows changes with it, then stands still.
timeout 60 sh -c ': >"$1"' sh "$gate" || fail "the reading never came to the gate"
same_as_before() {
  shoot "$gallery" gallery-read.png
  cmp -s "$shot_dir/gallery-read.png" "$shot_dir/${1:-gallery-read.png}.before.png"
  local alike=$?
  cp "$shot_dir/gallery-read.png" "$shot_dir/${1:-gallery-read.png}.before.png"
  return $alike
}
cp "$shot_dir/gallery-reading.png" "$shot_dir/gallery-reading.png.before.png"
wait_for 60 eval '! same_as_before gallery-reading.png' || fail "the rest of the list did not arrive"
wait_for 60 same_as_before || fail "the gallery does not stand still once read"

# varnel appends while the window is worked: every append lands, and the
# window takes every key meanwhile.
(
  for _ in $(seq "$appends"); do
    (cd "$work/run" && "$varnel" compose --append >/dev/null 2>>"$work/appends.err") ||
      { echo failed >>"$work/appends.failed"; }
  done
  : >"$work/appends.done"
) &
appender=$!
keys=0
until [ -e "$work/appends.done" ]; do
  "$round_trip" input "$gallery" xdotool key Down ||
    fail "the gallery did not take a key while varnel appended"
  keys=$((keys + 1))
done
wait "$appender"
[ ! -e "$work/appends.failed" ] || fail "an append failed: $(cat "$work/appends.err")"
[ "$keys" -gt 0 ] || fail "no key sent while varnel appended"
[ "$(melodies_in_list)" -eq $((melodies + appends)) ] ||
  fail "the list holds $(melodies_in_list) melodies, not $((melodies + appends))"
# The last row is the last melody appended: End chooses it and the melody
# view shows it.
view=$(visible_windows "$VIEW_CAPTION")
shoot "$view" view-before-end.png
"$round_trip" input "$gallery" xdotool key End || fail "the gallery did not take End"
wait_for 10 eval '! { shoot "$view" view-end.png; cmp -s "$shot_dir/view-before-end.png" "$shot_dir/view-end.png"; }' ||
  fail "End showed no other melody"

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+F4
expect_exit 0
echo "PASS (gallery on a long list)"
