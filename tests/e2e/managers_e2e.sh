#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The windows' rules under the tiling window managers i3 and herbstluftwm
# and under twm: driven on the real varnelkompozitor under a virtual X
# server, as a person would. One program start covers:
# - the main and the synthesis window have their designed outer sizes, the
#   synthesis window owned by the main window: a tiling manager floats them
#   instead of cutting them to a tile;
# - Ctrl+L typed in the synthesis window with a MinStat typed right after
#   it: the melody view shows, on the screen and clear of the synthesis
#   window, the focus stays in the synthesis window, and the digit typed
#   reaches it (the melody appended is the one of that MinStat);
# - the view tiled by the manager draws all of its area;
# - the confirmation box closed by Return, Space and Escape: the synthesis
#   window has the focus again, and the Space typed next presses its button
#   once more (twm leaves the focus nowhere after a box), also when the
#   focus falls to nowhere after the manager has named the window active;
# - the gallery opened by Ctrl+G stands on the screen clear of the synthesis
#   window;
# - "Выход" ends the program with exit code 0.
#
#   managers_e2e.sh WM PROGRAM SHOT_TOOL SAMPLE_DIR VARNEL ROUND_TRIP
#
# WM is i3, herbstluftwm or twm. Exits 0 when all went as it should, 77 when
# this machine has no Xvfb, 1 otherwise.
set -uo pipefail

[ $# -eq 6 ] || { echo "usage: $0 WM PROGRAM SHOT_TOOL SAMPLE_DIR VARNEL ROUND_TRIP"; exit 1; }
wm=$1
program=$(realpath "$2") shot_tool=$(realpath "$3") sample_dir=$(realpath "$4")
varnel=$(realpath "$5") round_trip=$(realpath "$6")

source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/wm_session.sh"
require_x_tools "$wm"

begin_wm_run managers "$wm"

step="start"
start_wm_display "$wm"

TYPED_MINSTAT=3

# Not every one of these names the frame's extents: a window is taken on
# once the manager has given it its state, and its outer frame is the window
# of the manager's that holds it, borders included.
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Normal"; }
taken_on=managed
outer_frame_of() {
  local window root parent info border
  window=$(hex "$1")
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    window=$parent
  done
  info=$(xwininfo -id "$window")
  border=$(awk '/Border width:/ {print $3}' <<<"$info")
  awk -v b="$border" '/Absolute upper-left X/ {l=$4} /Absolute upper-left Y/ {t=$4}
    /^  Width/ {w=$2} /^  Height/ {h=$2} END {print l - b, t - b, w + 2 * b, h + 2 * b}' <<<"$info"
}
outer_size_is() { [ "$(outer_frame_of "$1" | cut -d' ' -f3-4)" = "$2" ]; }
on_screen() {
  local l t w h
  read -r l t w h <<<"$(outer_frame_of "$1")"
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ $((l + w)) -le 1024 ] && [ $((t + h)) -le 768 ]
}
# On the screen and clear of the synthesis window.
placed_well() { on_screen "$1" && ! frames_overlap "$(outer_frame_of "$1")" "$(outer_frame_of "$synthesis")"; }

make_working_folder
list_lines() { grep -c '[0-9]' "$work/run/Muz72Out.TXT"; }
last_listed() {
  local last
  last=$(cd "$work/run" && "$varnel" read 1000000 2>/dev/null) || fail "the list does not read back"
  echo "${last#*: }"
}
expected=$(cd "$work/run" && "$varnel" compose --minstat "$TYPED_MINSTAT")
[ "$expected" != "$(cd "$work/run" && "$varnel" compose --minstat 1)" ] ||
  fail "the sample melodies do not tell MinStat $TYPED_MINSTAT from 1"

synthesis_focused() {
  wait_for 10 has_focus "$synthesis" ||
    fail "$1: the focus is on $(xdotool getwindowfocus), not on the synthesis window $synthesis"
}
expect_box() {
  wait_for 10 has_windows "$APP_TITLE" 1 || fail "no box appeared ($(count_windows "$APP_TITLE") shown)"
  box=$(visible_windows "$APP_TITLE")
  wait_for 10 has_focus "$box" || fail "the box did not get the focus"
}
no_box() { has_windows "$APP_TITLE" 0; }

start_main_window
wait_for 10 has_focus "$main" || fail "the main window did not get the focus"

step="sizes"
wait_for 10 outer_size_is "$main" "570 405" || fail "the main window is $(outer_frame_of "$main"), not 570x405"
open_synthesis_window
synthesis_focused "shown"
owned_by "$synthesis" "$main" || fail "the synthesis window is not owned by the main window"
wait_for 10 outer_size_is "$synthesis" "557 514" ||
  fail "the synthesis window is $(outer_frame_of "$synthesis"), not 557x514"

step="keys after Ctrl+L"
click "$synthesis" $MINSTAT_BOX
xdotool key ctrl+a BackSpace
# The digit follows Ctrl+L at once, as a person types.
xdotool key ctrl+l "$TYPED_MINSTAT"
wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no view after Ctrl+L"
view=$(visible_windows "$VIEW_CAPTION")
wait_for 10 managed "$view" || fail "the view was not taken on"
synthesis_focused "the view shown"
wait_for 10 placed_well "$view" ||
  fail "the view at $(outer_frame_of "$view") is not on the screen clear of the synthesis window at $(outer_frame_of "$synthesis")"
owned_by "$view" "$main" || fail "the view is not owned by the main window"
# The manager may move the focus to the view late (i3 did when it took the
# view's focus hint): the synthesis window still has it once the program
# has read a key typed there.
"$round_trip" input "$synthesis" xdotool key shift || fail "the program did not read a key"
synthesis_focused "the view on the screen"
before=$(list_lines)
click "$synthesis" $COMPOSE
click "$synthesis" $APPEND
expect_box
xdotool key Return
wait_for 10 no_box || fail "the confirmation did not close"
[ "$(list_lines)" -eq $((before + 1)) ] || fail "the append did not add one line"
[ "$(last_listed)" = "$expected" ] || fail "the melody appended is not the one of MinStat $TYPED_MINSTAT"
synthesis_focused "after the confirmation"

step="boxes"
for how in Return space Escape; do
  click "$synthesis" $APPEND
  expect_box
  xdotool key "$how"
  wait_for 10 no_box || fail "the box did not close by $how"
  synthesis_focused "after the box closed by $how"
  before=$(list_lines)
  # The key typed next presses the button that showed the box again.
  xdotool key space
  expect_box
  xdotool key Return
  wait_for 10 no_box || fail "the second box did not close"
  [ "$(list_lines)" -eq $((before + 1)) ] || fail "the Space after the box closed by $how did not append"
  synthesis_focused "after the second box"
done

step="focus nowhere"
# Right after a box the focus may fall to nowhere while the manager names
# the synthesis window active: the server ignored the manager's own change
# of the focus, stamped before the box's going moved it (i3 then takes a
# request for the window as done). The synthesis window takes it back, the
# user having pressed nothing since the box. The fall is made here as the
# server makes it.
if [ "$wm" = i3 ]; then
  xdotool windowfocus 1 # PointerRoot
  synthesis_focused "after the focus fell to nowhere"
fi

step="the view's area"
# Tiled by the manager, the view draws all the room it is given: nothing of
# it stays black (the roll's rows end above its foot, its ground is white).
# twm tiles nothing.
if [ "$wm" != twm ]; then
  read -r _ _ vw vh <<<"$(client_of "$view")"
  case $wm in
  i3) i3-msg -q "[id=$view] floating disable" || fail "i3 did not tile the view" ;;
  herbstluftwm) herbstclient attr "clients.$(hex "$view").floating" false || fail "herbstluftwm did not tile the view" ;;
  esac
  view_tiled() {
    local w h
    read -r _ _ w h <<<"$(client_of "$view")"
    [ "$w" -ge $((vw + 100)) ] && [ "$h" -ge $((vh + 100)) ]
  }
  wait_for 10 view_tiled || fail "the view was not given more room: $(client_of "$view")"
  no_black_foot() {
    local l t w h
    read -r l t w h <<<"$(client_of "$view")"
    "$round_trip" input "$(xdotool getwindowfocus)" xdotool key shift || return 1
    [ "$("$shot_tool" $((l + w - 100)) $((t + h - 100)) 100 100 "$work/foot.png" 000000)" = none ]
  }
  wait_for 10 no_black_foot || fail "the foot of the view tiled at $(client_of "$view") is not drawn"
  # Floating again, for the gallery's place beside it.
  case $wm in
  i3) i3-msg -q "[id=$view] floating enable" || fail "i3 did not float the view again" ;;
  herbstluftwm) herbstclient attr "clients.$(hex "$view").floating" true || fail "herbstluftwm did not float the view again" ;;
  esac
  wait_for 10 eval '! view_tiled' || fail "the view did not float again: $(client_of "$view")"
fi

step="gallery"
xdotool key ctrl+g
wait_for 10 has_windows "$GALLERY_CAPTION" 1 || fail "no gallery after Ctrl+G"
gallery=$(visible_windows "$GALLERY_CAPTION")
wait_for 10 managed "$gallery" || fail "the gallery was not taken on"
wait_for 10 placed_well "$gallery" ||
  fail "the gallery at $(outer_frame_of "$gallery") is not on the screen clear of the synthesis window at $(outer_frame_of "$synthesis")"

step="end"
# "Выход" may be under the synthesis window, and twm raises no window it is
# asked to: from the keyboard, Tab from "Синтез мелодий ...", which has the
# focus since its click, and Space.
click "$main" $MAIN_FACE
wait_for 10 has_focus "$main" || fail "the main window did not get the focus"
xdotool key Tab space
expect_exit 0
echo "PASS ($wm)"
