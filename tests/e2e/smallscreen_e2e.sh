#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The melody view on an 800x600 screen under any window manager: driven on
# the real varnelkompozitor under a virtual X server, as a person would.
# With a melody composed and appended in the synthesis window, Ctrl+L shows
# the view in the strip right of the synthesis window: entirely on the
# screen, covering neither the synthesis nor the main window as the window
# manager framed them, and the synthesis window keeps the focus. The view's
# title line ("Новая мелодия: последовательность 1, MinStat 1, № max ...")
# is in sight whole in that narrow view: its text ends clear of the view's
# right edge, and as much of it is on the screen as once the view is made
# wide enough for the line.
#
#   smallscreen_e2e.sh WM PROGRAM SHOT_TOOL SAMPLE_DIR VARNEL ROUND_TRIP SHOT_DIR
#
# WM is openbox, icewm, xfwm4, fluxbox or metacity. Exits 0 when all went as
# it should, 77 when this machine has no Xvfb, 1 otherwise. The pictures it
# takes are left in SHOT_DIR.
set -uo pipefail

[ $# -eq 7 ] || { echo "usage: $0 WM PROGRAM SHOT_TOOL SAMPLE_DIR VARNEL ROUND_TRIP SHOT_DIR"; exit 1; }
wm=$1
program=$(realpath "$2") shot_tool=$(realpath "$3") sample_dir=$(realpath "$4")
varnel=$(realpath "$5") round_trip=$(realpath "$6") shot_dir=$(realpath -m "$7")

source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/wm_session.sh"
require_x_tools "$wm"

begin_wm_run small "$wm"

step="start"
screen_size=800x600
start_wm_display "$wm"

# The title line's colour, and how far from it the solid part of its text
# lies; nothing else in the view comes as near (the note names' grey is 0x55
# and lighter).
TITLE_COLOUR=1A1A1A TITLE_NEAR=38
TITLE_SIZE=14 # pixels: a line's text stands less than twice that high
RIGHT_MARGIN=8      # the title line keeps this clear of the view's right edge

make_working_folder
start_main_window
# The focus at start is the focus runs' to check; here a window manager that
# starts the program's window unfocused (xfwm4 now and then, as it finishes
# its own start on a loaded machine) is answered as a person would, by
# bringing the window to the front.
wait_for 10 has_focus "$main" || focus_window "$main"
open_synthesis_window
wait_for 10 has_focus "$synthesis" || fail "the synthesis window did not get the focus"

step="compose"
# The melody composed is the one the view shows; appended, it is the one
# VARNEL composes with the same settings.
click "$synthesis" $COMPOSE # "Формировать"
click "$synthesis" $APPEND  # "Добавить ...", confirmed by a box
wait_for 10 has_windows "$APP_TITLE" 1 || fail "no confirmation of the append"
xdotool key Return
wait_for 10 has_windows "$APP_TITLE" 0 || fail "the confirmation did not close"
listed=$(cd "$work/run" && "$varnel" read 1 2>/dev/null) || fail "the list does not read back"
[ "${listed#*: }" = "$(cd "$work/run" && "$varnel" compose --order 1 --ranks 1,1,1,1,1,1,1)" ] ||
  fail "the melody appended is not the one of order 1 and ranks 1"
wait_for 10 has_focus "$synthesis" || fail "the synthesis window did not get the focus back"

step="placement"
xdotool key ctrl+l
wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no view after Ctrl+L"
view=$(visible_windows "$VIEW_CAPTION")
wait_for 10 framed "$view" || fail "the view is not framed"
# Once on the screen it takes the focus again.
view_takes_focus() { xprop -id "$view" WM_HINTS | grep -q "input focus: True"; }
wait_for 10 view_takes_focus || fail "the view takes no focus: $(xprop -id "$view" WM_HINTS)"
synthesis_focused() {
  has_focus "$synthesis" || fail "$1: the focus is on $(xdotool getwindowfocus), not on the synthesis window"
}
synthesis_focused "the view shown"
# Entirely on the screen, and clear of the two windows, as framed.
placed_well() {
  local vl vt vw vh window
  read -r vl vt vw vh <<<"$(frame_of "$view")"
  [ "$vl" -ge 0 ] && [ "$vt" -ge 0 ] && [ $((vl + vw)) -le 800 ] && [ $((vt + vh)) -le 600 ] || return 1
  for window in "$synthesis" "$main"; do
    frames_overlap "$(frame_of "$view")" "$(frame_of "$window")" && return 1
  done
  return 0
}
# The window manager may settle the frame a moment after the view shows
# (fluxbox does not answer x_round_trip wm), so this waits for it; the frame
# is looked at again once the title line has been.
wait_for 5 placed_well || fail "the view at $(frame_of "$view") is not on the 800x600 screen clear of the synthesis window at $(frame_of "$synthesis") and the main window at $(frame_of "$main")"
placed=$(frame_of "$view")

step="title line"
# The title line's ink in the view's client area, as "LEFT TOP WIDTH HEIGHT
# COUNT" (see XScreenShot.cpp), once the program has painted all it was
# asked to (as shoot does); the picture is kept as $shot_dir/$1.
title_ink() {
  mkdir -p "$shot_dir"
  "$round_trip" input "$(xdotool getwindowfocus)" xdotool key shift ||
    fail "the program did not take a key before the screenshot $1"
  # shellcheck disable=SC2046
  "$shot_tool" $(client_of "$view") "$shot_dir/$1" "$TITLE_COLOUR" "$TITLE_NEAR"
}
read -r _ _ client_width _ <<<"$(client_of "$view")"
narrow=$(title_ink narrow.png) || fail "no screenshot narrow.png"
[ "$narrow" != none ] || fail "no title line in sight in the view"
read -r nl _ nw _ ncount <<<"$narrow"
synthesis_focused "the view painted"
# The window manager may redo the frame as the view paints (xfwm4 now and
# then reports another place for a moment): the view is to stay where it
# was placed, or come back there.
wait_for 5 frame_is "$view" "$placed" || fail "the view has moved from $placed to $(frame_of "$view")"
[ $((nl + nw)) -le $((client_width - RIGHT_MARGIN)) ] ||
  fail "the title line's text ($narrow) runs to the right edge of the ${client_width} pixels wide view"
# Made wide, the view shows the whole line on one line: that much text is
# what the narrow view is to show too. A person brings it to the front
# first: over the other windows, some window managers keep it under them.
click_into_view "$view"
xdotool windowmove "$view" 10 10 windowsize "$view" 760 360
# Sets $wide and $wcount. Right after the move the window manager may still
# be handing the focus over, so a key that the program did not take is
# tried again, as a look again, rather than a failure.
one_line() {
  local height
  "$round_trip" input "$(xdotool getwindowfocus)" xdotool key shift || return 1
  wide=$(title_ink wide.png) || return 1
  [ "$wide" != none ] && read -r _ _ _ height wcount <<<"$wide" && [ "$height" -lt $((2 * TITLE_SIZE)) ]
}
wait_for 10 one_line || fail "the title line is not on one line in the wide view: ${wide:-no picture}, narrow $narrow"
# Wrapped, the words fall on other pixel boundaries, and a word wider than
# the view is broken: the solid part of the smoothed text differs by some
# pixels (up to 5 in 100 seen, more with the machine's fonts in flux), while
# a line cut off at the edge of the 170 pixels wide view shows less than half.
[ $((ncount * 100)) -ge $((wcount * 80)) ] ||
  fail "the narrow view shows $ncount pixels of the title line's text, the wide one $wcount"
echo "title line: narrow $narrow, wide $wide, view placed at $placed"

step="end"
focus_window "$main"
xdotool keydown alt key F4 keyup alt
expect_exit 0
echo "PASS ($wm)"
