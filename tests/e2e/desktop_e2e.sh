#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real varnelkompozitor under a virtual X server with a window
# manager, as a person would: with the mouse and the keyboard.
#
#   desktop_e2e.sh SCENARIO PROGRAM SCREEN_SHOT_TOOL ROUND_TRIP SAMPLE_DIR SHOT_DIR [VARNEL]
#
# Scenarios: windows, close-main, startup-failure, activation,
# input-during-playback, english. ROUND_TRIP is the x_round_trip tool. The
# activation scenario compares what the window appends with what the command
# line VARNEL composes. Exits 0 when the
# scenario went as it should, 77 when this machine has no Xvfb, 1 otherwise.
set -uo pipefail

[ $# -eq 6 ] || [ $# -eq 7 ] ||
  { echo "usage: $0 SCENARIO PROGRAM SCREEN_SHOT_TOOL ROUND_TRIP SAMPLE_DIR SHOT_DIR [VARNEL]"; exit 1; }
scenario=$1
program=$(realpath "$2") shot_tool=$(realpath "$3") round_trip=$(realpath "$4")
sample_dir=$(realpath "$5") shot_dir=$(realpath -m "$6")
varnel=""
[ $# -eq 7 ] && varnel=$(realpath "$7")

source "$(dirname "$0")/x_session.sh"
require_x_tools openbox

begin_run e2e "$scenario"

start_display
start_window_manager openbox

BESM4_CAPTION='^VarnelMuzBESM4  V\. 1\.0\.0$'

# Closes the active window from the keyboard, as the window manager offers.
close_active() {
  local window=$1 caption=$2 left=$3
  activate "$window"
  xdotool keydown alt key F4 keyup alt
  wait_for 5 has_windows "$caption" "$left" || fail "the window $window did not close"
}

# Starts the program; arguments before it set its environment, as env takes them.
start_program() {
  (cd "$work/run" && exec env "$@" "$program" >"$work/app.out" 2>"$work/app.err") &
  app_pid=$!
}


# Opens a synthesis window from the main window $main; sets $synthesis.
open_active_synthesis_window() {
  open_synthesis_window
  # It makes itself the active window when it opens.
  wait_for 5 is_active_with_focus "$synthesis" || fail "the synthesis window is not active"
}

# In the synthesis window: a click on the rank cell of step 2 (grid row 1,
# column 0), the rank typed, Return.
type_rank() {
  click "$synthesis" $(rank_cell 0)
  xdotool type "$1"
  xdotool key Return
}

# Answers the program's one message box with Return.
confirm_message() {
  wait_for 10 has_windows "$APP_TITLE" 1 || fail "no message box"
  activate "$(visible_windows "$APP_TITLE")"
  xdotool key Return
  wait_for 5 has_windows "$APP_TITLE" 0 || fail "the message box did not close"
}

# "Формировать", then "Добавить новую мелодию в список сочинённых" and its
# confirmation.
compose_and_append() {
  click "$synthesis" $COMPOSE
  click "$synthesis" $APPEND
  confirm_message
  # Once the box has gone the window manager activates a window of its
  # choice; should that be the main window, the program asks for the
  # synthesis window again. Another program's window it leaves active.
  "$round_trip" wm || fail "the window manager did not answer"
  if is_active "$main"; then
    wait_for 5 is_active "$synthesis" || fail "the synthesis window is not active again after its box"
  fi
}

make_working_folder

case $scenario in
windows)
  start_program
  wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  wait_for 5 framed "$main" || fail "main window not framed"
  wait_for 5 is_active_with_focus "$main" || fail "the main window is not active"
  wait_for 5 frame_is "$main" "0 0 570 405" || fail "main window frame $(frame_of "$main")"
  shoot "$main" MuzForm1.png

  click "$main" $MAIN_BESM4 # "Готовые мелодии от БЭСМ-4 ..."
  wait_for 10 has_windows "$BESM4_CAPTION" 1 || fail "no BESM-4 window"
  besm4=$(visible_windows "$BESM4_CAPTION")
  wait_for 5 framed "$besm4" || fail "BESM-4 not framed"
  wait_for 5 is_active_with_focus "$besm4" || fail "the BESM-4 window is not active"
  wait_for 5 frame_is "$besm4" "137 75 583 377" || fail "BESM-4 window frame $(frame_of "$besm4")"
  wait_for 5 owned_by "$besm4" "$main" || fail "the BESM-4 window is not owned by the main window"
  wait_for 5 off_taskbar "$besm4" || fail "the BESM-4 window has a taskbar entry"
  shoot "$besm4" MuzForm2BESM4.png

  # Activating the main window keeps the BESM-4 window in front of it, and
  # minimising the main window takes the other with it.
  click "$main" $MAIN_FACE
  wait_for 5 is_active "$main" || fail "the main window did not become active"
  # The window manager restacks as it activates; asked afterwards, it has.
  "$round_trip" wm || fail "the window manager did not answer"
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr -d ' ')
  [ "${stacking##*,}" = "$(hex "$besm4")" ] || fail "BESM-4 not in front: $stacking"
  xdotool windowminimize "$main"
  wait_for 5 sh -c "xwininfo -id $besm4 | grep -q IsUnMapped" ||
    fail "the BESM-4 window stayed when the main window was minimised"
  xdotool windowactivate "$main"
  wait_for 5 sh -c "xwininfo -id $besm4 | grep -q IsViewable" ||
    fail "the BESM-4 window did not come back with the main window"

  close_active "$besm4" "$BESM4_CAPTION" 0
  open_synthesis_window
  wait_for 5 is_active_with_focus "$synthesis" || fail "the synthesis window is not active"
  wait_for 5 left_top_is "$synthesis" "69 38" ||
    fail "synthesis window at $(frame_of "$synthesis" | cut -d' ' -f1-2)"
  wait_for 5 owned_by "$synthesis" "$main" || fail "the synthesis window is not owned by the main window"
  shoot "$synthesis" MuzForm3.png

  close_active "$synthesis" "$MAIN_CAPTION" 1
  click_to_close "$main" $MAIN_EXIT # "Выход"
  expect_exit 0
  ;;
close-main)
  start_program
  wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  # Both commands by the keyboard: the focus starts on the BESM-4 button and
  # Tab goes on to "Синтез мелодий ...".
  activate "$main"
  xdotool key Return
  wait_for 10 has_windows "$BESM4_CAPTION" 1 || fail "no BESM-4 window"
  wait_for 5 is_active "$(visible_windows "$BESM4_CAPTION")" || fail "the BESM-4 window is not active"
  activate "$main"
  xdotool key Tab Return
  wait_for 10 has_windows "$MAIN_CAPTION" 2 || fail "no synthesis window"
  close_active "$main" "$MAIN_CAPTION" 0
  expect_exit 0
  has_windows "$BESM4_CAPTION" 0 || fail "the BESM-4 window outlived the program"
  ;;
startup-failure)
  rm "$work/run/Muz72IN.TXT"
  start_program
  wait_for 10 has_windows '^Error$' 1 || fail "no Error box"
  box=$(visible_windows '^Error$')
  has_windows "$MAIN_CAPTION" 0 || fail "a window of ours showed"
  wait_for 5 framed "$box" || fail "the Error box is not framed"
  activate "$box"
  shoot "$box" StartUpError.png
  xdotool key Return
  expect_exit 217
  grep -q "Muz72IN.TXT" "$work/app.err" || fail "the cause is not on stderr"
  ;;
activation)
  # The synthesis window resets its ranks when it becomes active in place of
  # another window of the program, not on a return from another program.
  [ -n "$varnel" ] || fail "no varnel given"
  command -v xmessage >/dev/null || fail "xmessage is not installed"
  mkdir "$work/expected"
  cp "$work/run/Muz72IN.TXT" "$work/run/Posledovatel.TXT" "$work/expected/"
  : >"$work/expected/Muz72Out.TXT"
  expect_appended() {
    (cd "$work/expected" && "$varnel" compose --order 1 --minstat 1 --ranks "$1" --append) \
      >/dev/null || fail "varnel compose failed"
  }
  kept=$(cd "$work/expected" && "$varnel" compose --ranks 3,1,1,1,1,1,1)
  reset=$(cd "$work/expected" && "$varnel" compose --ranks 1,1,1,1,1,1,1)
  [ "$kept" != "$reset" ] || fail "the sample melodies do not tell rank 3 from rank 1"

  start_program
  wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  wait_for 5 framed "$main" || fail "main window not framed"
  open_active_synthesis_window
  xmessage -geometry +700+620 "another program" >/dev/null 2>&1 &
  other_pid=$!
  wait_for 10 has_windows '^xmessage$' 1 || fail "no window of another program"
  other=$(visible_windows '^xmessage$')

  # (a) Another program in between, the synthesis window the last active
  # one of ours: the rank stays.
  activate "$synthesis"
  type_rank 3
  activate "$other"
  activate "$synthesis"
  compose_and_append
  expect_appended 3,1,1,1,1,1,1
  cmp -s "$work/run/Muz72Out.TXT" "$work/expected/Muz72Out.TXT" ||
    fail "(a) the rank typed was not kept after another program was used"

  # (b) The main window, then another program: the rank is reset to 1.
  activate "$synthesis"
  type_rank 3
  activate "$main"
  activate "$other"
  activate "$synthesis"
  compose_and_append
  expect_appended 1,1,1,1,1,1,1
  cmp -s "$work/run/Muz72Out.TXT" "$work/expected/Muz72Out.TXT" ||
    fail "(b) the rank was not reset after a move from the main window"

  # (c) From the main window straight onto "Формировать": the click that
  # activates the window composes after the reset.
  activate "$synthesis"
  type_rank 3
  activate "$main"
  compose_and_append
  expect_appended 1,1,1,1,1,1,1
  cmp -s "$work/run/Muz72Out.TXT" "$work/expected/Muz72Out.TXT" ||
    fail "(c) the click composed before the activation had reset the rank"

  close_active "$synthesis" "$MAIN_CAPTION" 1 # it stands over "Выход"
  click_to_close "$main" $MAIN_EXIT              # "Выход"
  expect_exit 0
  ;;
input-during-playback)
  # Source melody 1 sounds five notes of 400 ms and rests nowhere: notes of 0
  # make no request. A click made meanwhile waits for the melody's end.
  for _ in $(seq 11); do
    printf ' 13 13 13 13 13'
    for _ in $(seq 59); do printf ' 0'; done
    printf '\r\n'
  done >"$work/run/Muz72IN.TXT"
  # The audio back ends that the sound device loads keep allocations in
  # modules unloaded before a leak check could name them; a sanitizer build
  # is not to count those as the program's.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  start_program
  wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  wait_for 5 framed "$main" || fail "main window not framed"
  open_active_synthesis_window

  # The melody starts once the program has read the click on "Играть"
  # (click returns then), so it cannot end before 2000 ms from here; the
  # list is written, and the box shown, only once the click on "Добавить
  # ..." made meanwhile is delivered.
  click "$synthesis" $SOURCE_PLAY # "Играть" of the source melodies
  started=$(date +%s%N)
  click "$synthesis" $APPEND # "Добавить новую мелодию в список сочинённых"
  wait_for 10 test -s "$work/run/Muz72Out.TXT" || fail "the click made during the melody was lost"
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$elapsed_ms" -ge 1800 ] || fail "appended after $elapsed_ms ms, before the melody's 2000 ms"
  confirm_message
  # The melody composed at start: 64 zeros, appended once.
  { printf '\r\n'; for _ in $(seq 64); do printf '  0'; done; } >"$work/expected-list"
  cmp -s "$work/run/Muz72Out.TXT" "$work/expected-list" ||
    fail "the list holds $(od -c "$work/run/Muz72Out.TXT" | head -n3)"
  close_active "$synthesis" "$MAIN_CAPTION" 1 # it stands over "Выход"
  click_to_close "$main" $MAIN_EXIT              # "Выход"
  expect_exit 0
  ;;
english)
  # An English desktop session: only LANG names the language.
  start_program -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8
  wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  wait_for 5 framed "$main" || fail "main window not framed"
  wait_for 5 is_active_with_focus "$main" || fail "the main window is not active"
  # The English captions fit the window's stored size.
  wait_for 5 frame_is "$main" "0 0 570 405" || fail "main window frame $(frame_of "$main")"
  shoot "$main" english-MuzForm1.png
  open_active_synthesis_window
  shoot "$synthesis" english-MuzForm3.png
  activate "$synthesis"
  xdotool key ctrl+l
  wait_for 10 has_windows '^Melody view$' 1 || fail "no view titled 'Melody view'"
  has_windows '^Нотная лента$' 0 || fail "a view with its Russian title"
  view=$(visible_windows '^Melody view$')
  wait_for 5 framed "$view" || fail "the view is not framed"
  shoot "$view" english-MelodyView.png
  close_active "$view" '^Melody view$' 0
  # The message box's caption is the program's name in either language; the
  # melody appended is the same as in Russian.
  compose_and_append
  [ -s "$work/run/Muz72Out.TXT" ] || fail "no melody appended"
  if [ -n "$varnel" ]; then
    cp "$work/run/Muz72Out.TXT" "$work/window.TXT"
    : >"$work/run/Muz72Out.TXT"
    (cd "$work/run" && "$varnel" compose --append >/dev/null) || fail "varnel compose failed"
    cmp -s "$work/run/Muz72Out.TXT" "$work/window.TXT" || fail "the English window appended another melody"
  fi
  close_active "$main" "$MAIN_CAPTION" 0
  expect_exit 0
  # A generated locale: Qt has nothing to say about it.
  ! grep -qi 'locale' "$work/app.err" || fail "the program complained about the locale"
  ;;
*)
  fail "unknown scenario"
  ;;
esac
echo "PASS ($scenario)"
