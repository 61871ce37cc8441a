#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the gallery of composed melodies of the real varnelkompozitor under a
# virtual X server with openbox, as a person would: Ctrl+G in the synthesis
# window opens it, owned by the main window; melodies that varnel appends to
# the list appear in it while it is open; a click on a row shows the melody
# in the melody view and leaves the gallery active; Return plays it, the lit
# note moving in the view, and Escape stops it, the view then as before the
# play. The list is as varnel left it. Every wait is for a condition.
#
#   gallery_e2e.sh PROGRAM SCREEN_SHOT_TOOL SAMPLE_DIR SHOT_DIR VARNEL ROUND_TRIP
#
# Exits 0 when all went as it should, 77 when this machine has no Xvfb, 1
# otherwise. The pictures it takes are left in SHOT_DIR.
set -uo pipefail

[ $# -eq 6 ] || { echo "usage: $0 PROGRAM SCREEN_SHOT_TOOL SAMPLE_DIR SHOT_DIR VARNEL ROUND_TRIP"; exit 1; }
program=$(realpath "$1") shot_tool=$(realpath "$2") sample_dir=$(realpath "$3")
shot_dir=$(realpath -m "$4") varnel=$(realpath "$5") round_trip=$(realpath "$6")

source "$(dirname "$0")/x_session.sh"
require_x_tools openbox

begin_run gallery-e2e gallery

start_display
# The audio back ends keep allocations in modules unloaded before a leak
# check could name them; a sanitizer build is not to count those.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager openbox


# Whether a fresh picture of window $1 differs from the picture $2 (or is
# the same, with "same" as $3); the fresh one is left as $2.now.png.
picture_differs() {
  shoot "$1" "$2.now.png"
  if [ "${3:-}" = same ]; then
    cmp -s "$shot_dir/$2" "$shot_dir/$2.now.png"
  else
    ! cmp -s "$shot_dir/$2" "$shot_dir/$2.now.png"
  fi
}

make_working_folder
varnel_here() { (cd "$work/run" && "$varnel" "$@"); }

start_main_window
activate "$main"
open_synthesis_window

# Ctrl+G: the gallery, owned by the main window, without a taskbar entry.
open_gallery
xprop -id "$gallery" WM_TRANSIENT_FOR | grep -qi "$(hex "$main")" ||
  fail "the gallery is not owned by the main window: $(xprop -id "$gallery" WM_TRANSIENT_FOR)"
xprop -id "$gallery" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  fail "the gallery has a taskbar entry"

# The list is empty; what varnel appends shows without a restart: one
# melody composed, then the two most novel of a sweep.
shoot "$gallery" gallery-empty.png
wait_for 5 picture_differs "$gallery" gallery-empty.png same || fail "the gallery does not stand still"
cp "$shot_dir/gallery-empty.png.now.png" "$shot_dir/gallery-empty.png"
varnel_here compose --append >/dev/null 2>&1 || fail "varnel compose --append failed"
wait_for 10 picture_differs "$gallery" gallery-empty.png || fail "the appended melody did not show"
cp "$shot_dir/gallery-empty.png.now.png" "$shot_dir/gallery-one.png"
varnel_here sweep --minstat 1..3 --append 2 >/dev/null 2>&1 || fail "varnel sweep --append failed"
wait_for 10 picture_differs "$gallery" gallery-one.png || fail "the sweep's melodies did not show"
list=$(cat "$work/run/Muz72Out.TXT")
[ "$(grep -c "[0-9]" <<<"$list")" -eq 3 ] || fail "the list holds $(grep -c "[0-9]" <<<"$list") melodies, not 3"

# A click on the first row shows it in the melody view; the gallery keeps
# the activation and so the keys.
click "$gallery" 150 30
wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no melody view after choosing a row"
view=$(visible_windows "$VIEW_CAPTION")
wait_for 5 framed "$view" || fail "the view is not framed"
wait_for 5 is_active "$gallery" || fail "choosing a row took the activation from the gallery"
# The view stands still before the play: two pictures alike.
shoot "$view" view-before.png
wait_for 5 picture_differs "$view" view-before.png same || fail "the view does not stand still"
cp "$shot_dir/view-before.png.now.png" "$shot_dir/view-before.png"

# Return plays the row: a note is lit in the view. Escape stops it: the view
# is as before the play again.
xdotool key Return
wait_for 10 picture_differs "$view" view-before.png || fail "Return did not play the melody"
cp "$shot_dir/view-before.png.now.png" "$shot_dir/view-playing.png"
xdotool key Escape
wait_for 10 picture_differs "$view" view-before.png same ||
  fail "the melody did not stop on Escape, or a note stays lit"
# The program takes input again: Ctrl+G raises the one gallery.
activate "$synthesis"
xdotool key ctrl+g
wait_for 5 is_active "$gallery" || fail "Ctrl+G did not bring the gallery back after the play"
[ "$(count_windows "$GALLERY_CAPTION")" -eq 1 ] || fail "a second gallery"
[ "$(cat "$work/run/Muz72Out.TXT")" = "$list" ] || fail "the list changed"

# Closing the main window ends the program.
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+F4
expect_exit 0
echo "PASS (gallery)"
