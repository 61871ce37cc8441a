#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the melody view of the real varnelkompozitor under a virtual X
# server with openbox, as a person would: Ctrl+L and the context menu of the
# synthesis and BESM-4 windows open it; it is owned by the main window (no
# taskbar entry), stands beside the synthesis window and leaves the window it
# was opened from active; while a melody plays the lit note moves, and when
# Escape has stopped it the picture stands still; hovering a note shows its
# tooltip, found where VARNEL's picture of the same melody draws the note.
#
#   melodyview_e2e.sh PROGRAM SCREEN_SHOT_TOOL ROUND_TRIP SAMPLE_DIR SHOT_DIR VARNEL
#
# ROUND_TRIP is the x_round_trip tool. Exits 0 when all went as it should, 77 when this machine has no Xvfb, 1
# otherwise. The pictures it takes are left in SHOT_DIR.
set -uo pipefail

[ $# -eq 6 ] || { echo "usage: $0 PROGRAM SCREEN_SHOT_TOOL ROUND_TRIP SAMPLE_DIR SHOT_DIR VARNEL"; exit 1; }
program=$(realpath "$1") shot_tool=$(realpath "$2") round_trip=$(realpath "$3")
sample_dir=$(realpath "$4") shot_dir=$(realpath -m "$5") varnel=$(realpath "$6")

source "$(dirname "$0")/x_session.sh"
require_x_tools openbox

begin_run view-e2e 'melody view'

start_display
# The audio back ends keep allocations in modules unloaded before a leak
# check could name them; a sanitizer build is not to count those.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager openbox

BESM4_CAPTION='^VarnelMuzBESM4  V\. 1\.0\.0$'

# A visible window of the type given, such as _NET_WM_WINDOW_TYPE_TOOLTIP.
window_of_type_shown() {
  local w
  for w in $(xdotool search --onlyvisible --class . 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "$1" && return 0
  done
  return 1
}

# A menu of the program is up: a window of its class that the window
# manager leaves alone.
menu_shown() {
  local w
  for w in $(xdotool search --onlyvisible --class '^varnelkompozitor$' 2>/dev/null); do
    xwininfo -id "$w" | grep -q "Override Redirect State: yes" && return 0
  done
  return 1
}

# Opens the view from window $1 by $2 (ctrl-l or menu) and sets $view; the
# window manager has then done all it does on the view's showing.
open_view() {
  activate "$1"
  if [ "$2" = ctrl-l ]; then
    xdotool key ctrl+l
  else
    click "$1" $SYNTHESIS_FACE 3 # the face of the window, where no control stands
    wait_for 5 menu_shown || fail "no context menu in window $1"
    xdotool key Down Return
  fi
  wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no view after $2 in window $1"
  view=$(visible_windows "$VIEW_CAPTION")
  wait_for 5 framed "$view" || fail "the view is not framed"
  "$round_trip" wm || fail "the window manager did not answer"
}

# The view is owned by the main window and has no taskbar entry of its own.
expect_owned() {
  wait_for 5 owned_by "$view" "$main" ||
    fail "the view is not owned by the main window: $(xprop -id "$view" WM_TRANSIENT_FOR)"
  wait_for 5 off_taskbar "$view" || fail "the view has a taskbar entry: $(xprop -id "$view" _NET_WM_STATE)"
}

# Where the view shows its lit note, the one heard, drawn in a colour of its
# own (RollWidget.cpp): "LEFT TOP WIDTH HEIGHT", or "none". Also saves the
# picture as $shot_dir/$1.
HEARD_NOTE_COLOUR=F28C28
lit_note() {
  # shellcheck disable=SC2046
  "$shot_tool" $(frame_of "$view") "$shot_dir/$1" "$HEARD_NOTE_COLOUR" || fail "no screenshot $1"
}
lit_note_is() { [ "$(lit_note "$1")" = "$2" ]; }
lit_note_is_not() { [ "$(lit_note "$1")" != "$2" ]; }

make_working_folder

start_main_window

click "$main" $MAIN_BESM4 # "Готовые мелодии от БЭСМ-4 ..."
wait_for 10 has_windows "$BESM4_CAPTION" 1 || fail "no BESM-4 window"
besm4=$(visible_windows "$BESM4_CAPTION")
wait_for 5 framed "$besm4" || fail "BESM-4 window not framed"
wait_for 5 is_active "$besm4" || fail "the BESM-4 window is not active"
# The BESM-4 window stands over the main window's buttons: from the
# keyboard, Tab from the first button to "Синтез мелодий ..." and Space.
activate "$main"
xdotool key Tab space
wait_for 10 has_windows "$MAIN_CAPTION" 2 || fail "no synthesis window"
synthesis=$(visible_windows "$MAIN_CAPTION" | grep -vx "$main" | tail -n1)
wait_for 5 framed "$synthesis" || fail "synthesis window not framed"
# It makes itself the active window when it opens.
wait_for 5 is_active_with_focus "$synthesis" || fail "the synthesis window is not active"

# Ctrl+L: level with the synthesis window's top and clear of the main, the
# BESM-4 and the synthesis window: the 1024-pixel screen leaves room right of
# the BESM-4 window; the synthesis window stays active.
open_view "$synthesis" ctrl-l
expect_owned
read -r sl st sw _ <<<"$(frame_of "$synthesis")"
read -r vl vt vw vh <<<"$(frame_of "$view")"
[ "$vt" -eq "$st" ] || fail "the view stands at $vl,$vt, not level with the synthesis window at $sl,$st"
for window in "$main" "$besm4" "$synthesis"; do
  read -r wl wt ww wh <<<"$(frame_of "$window")"
  [ "$vl" -ge $((wl + ww)) ] || [ $((vl + vw)) -le "$wl" ] || [ "$vt" -ge $((wt + wh)) ] ||
    [ $((vt + vh)) -le "$wt" ] || fail "the view at $vl,$vt ${vw}x$vh covers the window at $wl,$wt ${ww}x$wh"
done
[ $((vl + vw)) -le 1024 ] && [ $((vt + vh)) -le 768 ] || fail "the view leaves the screen"
is_active "$synthesis" || fail "opening the view took the activation from the synthesis window"

# Closed, it opens again from the context menu of the synthesis window, as
# the one view, where it stood.
activate "$view"
xdotool key alt+F4
wait_for 5 has_windows "$VIEW_CAPTION" 0 || fail "the view did not close"
open_view "$synthesis" menu
[ "$(frame_of "$view")" = "$vl $vt $vw $vh" ] || fail "the view moved to $(frame_of "$view")"
expect_owned # shown again, it tells the window manager once more

# The BESM-4 window's Ctrl+L and context menu raise the same view.
first_view=$view
open_view "$besm4" menu
[ "$view" = "$first_view" ] || fail "a second view"
open_view "$besm4" ctrl-l
[ "$view" = "$first_view" ] || fail "a second view"
expect_owned

# A source melody plays: a note is lit, and the lit note moves on as it
# sounds. Escape stops it: no note is lit any more, which the view shows only
# once the melody's play has ended (MelodyShown.cpp), and the melody of 64
# notes would sound far longer than the wait; then the picture stands still.
mkdir -p "$shot_dir"
wait_for 5 lit_note_is view-before.png none || fail "a note is lit before the melody plays"
activate "$synthesis"
click "$synthesis" $SOURCE_PLAY # "Играть" of the source melodies
wait_for 10 lit_note_is_not view-playing-1.png none || fail "no note is lit while the melody plays"
first_lit=$(lit_note view-playing-1.png)
wait_for 10 lit_note_is_not view-playing-2.png "$first_lit" ||
  fail "the lit note stays at $first_lit while the melody plays"
[ "$(lit_note view-playing-2.png)" != none ] || fail "no note is lit while the melody plays on"
activate "$synthesis"
xdotool key Escape
wait_for 5 lit_note_is view-stopped-1.png none ||
  fail "a note is still lit after Escape: $(lit_note view-stopped-1.png)"
shoot "$view" view-stopped-2.png
cmp -s "$shot_dir/view-stopped-1.png" "$shot_dir/view-stopped-2.png" ||
  fail "the view still changes after Escape stopped the melody"

# Hovering the bar of position 5 shows a tooltip; the title line has none.
# The view draws the roll at the layout's own coordinates, as varnel's SVG
# of the same melody gives them.
tooltip_shown() { window_of_type_shown _NET_WM_WINDOW_TYPE_TOOLTIP; }
no_tooltip_shown() { ! tooltip_shown; }
(cd "$work/run" && "$varnel" show source 1 --svg "$work/roll.svg") || fail "varnel show failed"
bar=$(grep -o '<rect class="note" data-position="5" [^>]*>' "$work/roll.svg")
bx=$(sed -n 's/.* x="\([0-9.]*\)".*/\1/p' <<<"$bar") by=$(sed -n 's/.* y="\([0-9.]*\)".*/\1/p' <<<"$bar")
bw=$(sed -n 's/.* width="\([0-9.]*\)".*/\1/p' <<<"$bar") bh=$(sed -n 's/.* height="\([0-9.]*\)".*/\1/p' <<<"$bar")
[ -n "$bx" ] && [ -n "$bh" ] || fail "no bar of position 5 in varnel's picture: $bar"
xdotool mousemove --window "$view" "$(awk -v x="$bx" -v w="$bw" 'BEGIN { print int(x + w / 2) }')" \
  "$(awk -v y="$by" -v h="$bh" 'BEGIN { print int(y + h / 2) }')"
wait_for 5 tooltip_shown || fail "no tooltip over the bar of position 5"
# shellcheck disable=SC2046
"$shot_tool" $(frame_of "$view") "$shot_dir/view-tooltip.png" || fail "no screenshot view-tooltip.png"
# With a tooltip up, Qt asks the view again as soon as the mouse rests
# elsewhere on it: over the title line the view answers with none, and the
# tooltip goes. (One that stayed would go by itself only after 10 s.)
xdotool mousemove --window "$view" 5 5
wait_for 5 no_tooltip_shown || fail "a tooltip over the title line"

# Closing the main window ends the program, the view with it.
activate "$main"
xdotool key alt+F4
expect_exit 0
echo "PASS (melody view)"
