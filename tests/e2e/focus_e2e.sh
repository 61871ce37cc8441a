#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The synthesis window keeps the keyboard under any window manager: driven
# on the real varnelkompozitor under a virtual X server, as a person would,
# with another program's window (an xterm) used before each box.
#
#   focus_e2e.sh WM PROGRAM SAMPLE_DIR VARNEL ROUND_TRIP
#
# WM is openbox, icewm, xfwm4, fluxbox or metacity. One program start covers:
# - each kind of box (a message, the error dialog) closed in every way
#   (Return, Space, Escape, a click on OK, the title bar's close button,
#   Alt+F4): the synthesis window has the focus again, and the Space typed
#   next presses its button once more; the rank typed before the boxes is
#   kept, and afterwards a move to the main window and back counts, reading
#   the order typed and resetting the ranks;
# - the melody view, shown by Ctrl+L and again from the context menu, takes
#   no focus and covers neither the synthesis nor the main window;
# - Tab in the step grid, from an open cell editor or a cell, leaves it for
#   "Формировать", and Space then composes with the ranks as typed.
# Each composition is appended and compared with what VARNEL composes with
# the same settings. Exits 0 when all went as it should, 77 when this machine
# has no Xvfb, 1 otherwise.
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: $0 WM PROGRAM SAMPLE_DIR VARNEL ROUND_TRIP"; exit 1; }
wm=$1
program=$(realpath "$2") sample_dir=$(realpath "$3") varnel=$(realpath "$4")
round_trip=$(realpath "$5")

source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/wm_session.sh"
require_x_tools "$wm" xterm

begin_wm_run focus "$wm"

step="start"
start_wm_display "$wm"

OTHER_CAPTION='^varnel-e2e-other$'
FACE=$SYNTHESIS_FACE

make_working_folder
composed() { (cd "$work/run" && "$varnel" compose --order "$1" --ranks "$2"); }
list_lines() { grep -c '[0-9]' "$work/run/Muz72Out.TXT"; }
last_listed() {
  local last
  last=$(cd "$work/run" && "$varnel" read 1000000 2>/dev/null) || fail "the list does not read back"
  echo "${last#*: }"
}

# A click into a number box, everything selected, the new text typed.
set_box() {
  click "$synthesis" "$1" "$2"
  xdotool key ctrl+a BackSpace
  [ -n "$3" ] && xdotool type "$3"
}
# Clicks the cell of grid row 1 in column $1 (step $1 + 2).
click_cell() { click "$synthesis" $(rank_cell "$1"); }
type_rank() {
  click_cell "$1"
  xdotool type "$2"
  xdotool key Return
}

# Waits for one box and its focus, and sets $box.
expect_box() {
  wait_for 10 has_windows "$APP_TITLE" 1 || fail "no box appeared ($(count_windows "$APP_TITLE") shown)"
  box=$(visible_windows "$APP_TITLE")
  wait_for 10 framed "$box" || fail "the box is not framed"
  wait_for 10 has_focus "$box" || fail "the box did not get the focus"
}
no_box() { has_windows "$APP_TITLE" 0; }

close_box() {
  local width height
  case $1 in
  return) xdotool key Return ;;
  space) xdotool key space ;;
  escape) xdotool key Escape ;;
  ok)
    # The box's one button stands at its bottom right.
    read -r width height <<<"$(xwininfo -id "$box" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}')"
    click_to_close "$box" $((width - 50)) $((height - 25))
    ;;
  titlebar) click_close_button "$box" ;;
  altf4) xdotool keydown alt key F4 keyup alt ;;
  esac
  wait_for 10 no_box || fail "the box did not close by $1"
}

# The synthesis window has the keyboard again.
expect_synthesis_focused() {
  wait_for 10 has_focus "$synthesis" ||
    fail "$1: the focus is on $(xdotool getwindowfocus), not on the synthesis window $synthesis"
}

# Composes with what the window holds, appends, and expects the melody of
# order $1 and ranks $2.
expect_composed() {
  click "$synthesis" $COMPOSE
  compose_and_append_expect "$@"
}
compose_and_append_expect() {
  local before
  before=$(list_lines)
  click "$synthesis" $APPEND
  expect_box
  xdotool key Return
  wait_for 10 no_box || fail "the confirmation did not close"
  [ "$(list_lines)" -eq $((before + 1)) ] || fail "the append did not add one line"
  [ "$(last_listed)" = "$(composed "$1" "$2")" ] ||
    fail "the melody composed is not the one of order $1 and ranks $2"
}

kept_ranks=3,1,1,1,1,1,1 reset_ranks=1,1,1,1,1,1,1 tabbed_ranks=3,1,4,1,1,1,1
[ "$(composed 1 $kept_ranks)" != "$(composed 2 $reset_ranks)" ] &&
  [ "$(composed 1 $kept_ranks)" != "$(composed 1 $reset_ranks)" ] &&
  [ "$(composed 2 $kept_ranks)" != "$(composed 2 $tabbed_ranks)" ] ||
  fail "the sample melodies do not tell the settings apart"

# Another program's window, used before each box.
xterm -T varnel-e2e-other -e sleep infinity >/dev/null 2>&1 &
other_pid=$!
wait_for 10 has_windows "$OTHER_CAPTION" 1 || fail "no xterm"
other=$(visible_windows "$OTHER_CAPTION")
wait_for 10 framed "$other" || fail "the xterm is not framed"

start_main_window
wait_for 10 has_focus "$main" || fail "the main window did not get the focus"
open_synthesis_window
expect_synthesis_focused "shown"

step="boxes"
type_rank 0 3
set_box $ORDER_BOX "" # "Применить" then shows the error dialog
for how in return space escape ok titlebar altf4; do
  for kind in message error; do
    step="$kind closed by $how"
    focus_window "$other"
    focus_window "$synthesis"
    before=$(list_lines)
    if [ "$kind" = message ]; then click "$synthesis" $APPEND; else click "$synthesis" $APPLY; fi
    expect_box
    close_box "$how"
    expect_synthesis_focused "after the box"
    # The key typed next presses the button that showed the box again.
    xdotool key space
    expect_box
    xdotool key Return
    wait_for 10 no_box || fail "the second box did not close"
    expected=$before
    [ "$kind" = message ] && expected=$((before + 2))
    [ "$(list_lines)" -eq "$expected" ] || fail "the list has $(list_lines) lines, not $expected"
    expect_synthesis_focused "after the second box"
  done
done
step="after the boxes"
expect_composed 1 $kept_ranks

step="a move to the main window and back"
set_box $ORDER_BOX 2 # typed, not applied: the activation reads it
# Only the focus counts here: a window manager that focuses on a click may
# keep that click for itself, or now and then let it go by (fluxbox does
# both), so the program is not asked to have read it, and a person who sees
# nothing happen clicks again (on the window's face, where no control is).
focus_by_click() {
  local tries
  for tries in 1 2 3; do
    click_to_close "$1" "$2" "$3"
    wait_for 4 has_focus "$1" && return 0
  done
  return 1
}
# The xterm may stand over the main window's face as well as the synthesis
# window (icewm places the xterm at the top left and keeps it above the main
# window when the synthesis window is raised): a person clicks the main
# window where it is seen.
main_face=$(uncovered_corner "$main" "$other" "$synthesis") ||
  fail "the xterm at $(frame_of "$other") and the synthesis window cover every corner of the main window"
# shellcheck disable=SC2086
focus_by_click "$main" $main_face || fail "the clicks at $main_face did not give the main window the focus"
# Back the same way: fluxbox now and then raises the main window over the
# synthesis window it owns.
synthesis_face=$(uncovered_corner "$synthesis" "$main" "$other") ||
  fail "the main window and the xterm cover every corner of the synthesis window"
# shellcheck disable=SC2086
focus_by_click "$synthesis" $synthesis_face || true
expect_synthesis_focused "back from the main window"
expect_composed 2 $reset_ranks

step="melody view"
type_rank 0 3
xdotool key ctrl+l
wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no view after Ctrl+L"
view=$(visible_windows "$VIEW_CAPTION")
wait_for 10 framed "$view" || fail "the view is not framed"
expect_synthesis_focused "the view shown by Ctrl+L"
# Once on the screen it takes the focus again, so that a person can move to
# it, close it from the keyboard and use its shortcuts.
view_takes_focus() { xprop -id "$view" WM_HINTS | grep -q "input focus: True"; }
wait_for 10 view_takes_focus || fail "the view takes no focus: $(xprop -id "$view" WM_HINTS)"
view_frame=$(frame_of "$view")
read -r vl vt vw vh <<<"$view_frame"
read -r _ _ sw sh <<<"$(xwininfo -root | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print 0, 0, w, h}')"
[ "$vl" -ge 0 ] && [ "$vt" -ge 0 ] && [ $((vl + vw)) -le "$sw" ] && [ $((vt + vh)) -le "$sh" ] ||
  fail "the view $view_frame is not on the ${sw}x$sh screen"
for other_window in "$synthesis" "$main"; do
  frames_overlap "$view_frame" "$(frame_of "$other_window")" &&
    fail "the view $view_frame covers window $other_window at $(frame_of "$other_window")"
done
click_close_button "$view"
wait_for 10 has_windows "$VIEW_CAPTION" 0 || fail "the view did not close"
expect_synthesis_focused "the view closed"
program_windows() { xdotool search --onlyvisible --class varnelkompozitor 2>/dev/null | wc -l; }
windows_before_menu=$(program_windows)
click "$synthesis" $FACE 3
wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --class varnelkompozitor 2>/dev/null | wc -l) -gt $windows_before_menu ]" ||
  fail "no context menu"
xdotool key Down Return
wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no view from the context menu"
view=$(visible_windows "$VIEW_CAPTION")
wait_for 10 framed "$view" || fail "the view is not framed again"
expect_synthesis_focused "the view shown from the context menu"
expect_composed 2 $kept_ranks

step="Tab in the grid"
click_cell 2
xdotool type 4 # the cell's editor is open
xdotool key Tab space
wait_for 10 no_box || fail "a box after Tab and Space"
click_cell 4
xdotool key Tab space
compose_and_append_expect 2 $tabbed_ranks

step="end"
focus_window "$main"
xdotool keydown alt key F4 keyup alt
expect_exit 0
echo "PASS ($wm)"
