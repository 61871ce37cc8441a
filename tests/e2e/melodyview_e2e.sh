#!/usr/bin/env bash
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

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-view-e2e-XXXXXX")
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL (melody view): $*"
  [ -f "$work/app.err" ] && sed 's/^/  program stderr: /' "$work/app.err"
  exit 1
}

start_display
# The audio back ends keep allocations in modules unloaded before a leak
# check could name them; a sanitizer build is not to count those.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager openbox

MAIN_CAPTION='^VarnelKompozitor  V\. 1\.0\.1$'
BESM4_CAPTION='^VarnelMuzBESM4  V\. 1\.0\.0$'
VIEW_CAPTION='^Нотная лента$'

# Opens the view from window $1 by $2 (ctrl-l or menu) and sets $view.
open_view() {
  activate "$1"
  if [ "$2" = ctrl-l ]; then
    xdotool key ctrl+l
  else
    click "$1" 20 220 3 # the face of the window, where no control stands
    sleep 0.5
    xdotool key Down Return
  fi
  wait_for 10 has_windows "$VIEW_CAPTION" 1 || fail "no view after $2 in window $1"
  view=$(visible_windows "$VIEW_CAPTION")
  wait_for 5 framed "$view" || fail "the view is not framed"
  sleep 0.3
}

# The view is owned by the main window and has no taskbar entry of its own.
expect_owned() {
  xprop -id "$view" WM_TRANSIENT_FOR | grep -qi "$(hex "$main")" ||
    fail "the view is not owned by the main window: $(xprop -id "$view" WM_TRANSIENT_FOR)"
  xprop -id "$view" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "the view has a taskbar entry: $(xprop -id "$view" _NET_WM_STATE)"
}

make_working_folder

(cd "$work/run" && exec "$program" >"$work/app.out" 2>"$work/app.err") &
app_pid=$!
wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
main=$(visible_windows "$MAIN_CAPTION")
wait_for 5 framed "$main" || fail "main window not framed"
sleep 0.3

click "$main" 270 113 # "Готовые мелодии от БЭСМ-4 ..."
wait_for 10 has_windows "$BESM4_CAPTION" 1 || fail "no BESM-4 window"
besm4=$(visible_windows "$BESM4_CAPTION")
wait_for 5 framed "$besm4" || fail "BESM-4 window not framed"
sleep 0.3
# The BESM-4 window stands over the main window's buttons: from the
# keyboard, Tab from the first button to "Синтез мелодий ..." and Space.
activate "$main"
xdotool key Tab space
wait_for 10 has_windows "$MAIN_CAPTION" 2 || fail "no synthesis window"
synthesis=$(visible_windows "$MAIN_CAPTION" | grep -vx "$main" | tail -n1)
wait_for 5 framed "$synthesis" || fail "synthesis window not framed"
sleep 0.5

# Ctrl+L: beside the synthesis window, on its right where a 1024-pixel screen
# leaves 398 pixels, level with its top; the synthesis window stays active.
open_view "$synthesis" ctrl-l
expect_owned
read -r sl st sw _ <<<"$(frame_of "$synthesis")"
read -r vl vt vw vh <<<"$(frame_of "$view")"
[ "$vl" -eq $((sl + sw)) ] && [ "$vt" -eq "$st" ] ||
  fail "the view stands at $vl,$vt, not beside the synthesis window at $sl,$st ${sw} wide"
[ $((vl + vw)) -le 1024 ] && [ $((vt + vh)) -le 768 ] || fail "the view leaves the screen"
is_active "$synthesis" || fail "opening the view took the activation from the synthesis window"

# Closed, it opens again from the context menu of the synthesis window, as
# the one view, where it stood.
xdotool windowactivate --sync "$view" 2>/dev/null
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

# A source melody plays: the lit note moves on as it sounds. Escape stops
# it, and then the picture stands still.
activate "$synthesis"
click "$synthesis" 277 78 # "Играть" of the source melodies
sleep 1.2
shoot "$view" view-playing-1.png
sleep 1.3
shoot "$view" view-playing-2.png
cmp -s "$shot_dir/view-playing-1.png" "$shot_dir/view-playing-2.png" &&
  fail "the view did not change while the melody played"
activate "$synthesis"
xdotool key Escape
sleep 1
shoot "$view" view-stopped-1.png
sleep 1
shoot "$view" view-stopped-2.png
cmp -s "$shot_dir/view-stopped-1.png" "$shot_dir/view-stopped-2.png" ||
  fail "the view still changes after Escape stopped the melody"
cmp -s "$shot_dir/view-playing-2.png" "$shot_dir/view-stopped-2.png" &&
  fail "the note heard last is still lit after the stop"

# Hovering the bar of position 5 shows a tooltip; the title line has none.
# The view draws the roll at the layout's own coordinates, as varnel's SVG
# of the same melody gives them.
tooltip_shown() {
  local w
  for w in $(xdotool search --onlyvisible --class . 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
  done
  return 1
}
(cd "$work/run" && "$varnel" show source 1 --svg "$work/roll.svg") || fail "varnel show failed"
bar=$(grep -o '<rect class="note" data-position="5" [^>]*>' "$work/roll.svg")
bx=$(sed -n 's/.* x="\([0-9.]*\)".*/\1/p' <<<"$bar") by=$(sed -n 's/.* y="\([0-9.]*\)".*/\1/p' <<<"$bar")
bw=$(sed -n 's/.* width="\([0-9.]*\)".*/\1/p' <<<"$bar") bh=$(sed -n 's/.* height="\([0-9.]*\)".*/\1/p' <<<"$bar")
[ -n "$bx" ] && [ -n "$bh" ] || fail "no bar of position 5 in varnel's picture: $bar"
xdotool mousemove --window "$view" 5 5
sleep 1.5
tooltip_shown && fail "a tooltip over the title line"
xdotool mousemove --window "$view" "$(awk -v x="$bx" -v w="$bw" 'BEGIN { print int(x + w / 2) }')" \
  "$(awk -v y="$by" -v h="$bh" 'BEGIN { print int(y + h / 2) }')"
wait_for 5 tooltip_shown || fail "no tooltip over the bar of position 5"
shoot "$view" view-tooltip.png
xdotool mousemove --window "$view" 5 5

# Closing the main window ends the program, the view with it.
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+F4
wait_for 10 sh -c "! kill -0 $app_pid" || fail "the program did not end"
wait "$app_pid"
code=$?
app_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS (melody view)"
