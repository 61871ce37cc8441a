# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the end-to-end scripts share, sourced by each: a virtual X server and
# a window manager for the real program, and the ways a person finds, looks
# at and works its windows. Before they are used the sourcing script makes
# $work, its private folder (begin_run below does), sets $round_trip to the
# x_round_trip tool, and has fail, which reports and exits; its cleanup ends
# $wm_pid and $xvfb_pid, which these set.

# Where the controls stand, for every run.
source "$(dirname "${BASH_SOURCE[0]}")/controls.sh"

# The start of most runs: their private folder $work (varnel-$1-XXXXXX in
# $TMPDIR), and on exit the processes they started (another program, the
# program, the window manager, Xvfb) ended and the folder removed. fail names
# the run by $run_label, which begins as $2, and the step by $step where the
# run names its steps, and shows what the program wrote to its stderr
# ($work/app.err). A run with more to put right on exit sets a
# cleanup of its own.
begin_run() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-$1-XXXXXX")
  run_label=$2
  xvfb_pid="" wm_pid="" app_pid="" other_pid=""
  trap end_run EXIT
}
end_run() {
  local pid
  report_display_gone
  for pid in "$other_pid" "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
fail() {
  echo "FAIL${run_label:+ ($run_label${step:+, $step})}: $*"
  [ -f "$work/app.err" ] && sed 's/^/  program stderr: /' "$work/app.err"
  exit 1
}

# Exits 77 (skipped) where this machine has no Xvfb, and fails where it
# lacks the window manager or the tools given, or the X tools used here.
require_x_tools() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit 77
  fi
  local tool
  for tool in "$@" xdotool xprop xwininfo flock; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
  done
}

# Polls a command until it succeeds, for at most $1 seconds. The polls are
# close together so that a wait ends soon after its condition holds.
wait_for() {
  local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "${EPOCHREALTIME/./}" -ge "$deadline" ] && return 1
    sleep 0.03
  done
}

# The program's working folder, $work/run: the sample melody files of
# $sample_dir and an empty list.
make_working_folder() {
  mkdir -p "$work/run"
  local file
  for file in Muz72IN.TXT Posledovatel.TXT; do
    [ -f "$sample_dir/$file" ] || fail "no sample file $sample_dir/$file"
    cp "$sample_dir/$file" "$work/run/"
  done
  : >"$work/run/Muz72Out.TXT"
}

# Starts Xvfb on a display number of its own (Xvfb picks a free one and says
# which) and points the programs started afterwards at it, with a runtime
# folder of their own. Xvfb servers that look for a free number at the same
# time get in each other's way: now and then the first client of one that
# had said it was ready could not connect (6 window-manager starts in 1320,
# 24 at a time). So the scripts running side by side take turns, through a
# lock held from Xvfb's start until it says which display it has (then 1 in
# 2880). The screen is 1024x768 unless $screen_size names another size.
start_display() {
  exec 4>>"${TMPDIR:-/tmp}/varnel-e2e-display.lock"
  flock -w 60 4 || fail "another end-to-end run kept the display lock for a minute"
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" 4>&- &
  xvfb_pid=$!
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
  exec 4>&-
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb # the test suite may run with offscreen set for everything else
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

stop_display() {
  report_display_gone
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# An X server that has ended before the run stopped it (every client of it
# then fails) says why in its log.
report_display_gone() {
  [ -n "$xvfb_pid" ] || return 0
  local state
  state=$(cut -d' ' -f3 "/proc/$xvfb_pid/stat" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ] && return 0
  echo "note: the X server $DISPLAY had ended before the run stopped it:"
  tail -n 5 "$work/xvfb.log" 2>/dev/null | sed 's/^/  Xvfb: /'
}

manages_screen() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
window_manager_started_or_gone() { manages_screen || ! kill -0 "$wm_pid" 2>/dev/null; }

# Starts the window manager $1 (openbox or icewm) and waits until it manages
# the screen; a loaded machine can take a while to start it. For the rare
# start that still finds its display unreachable (the display takes clients
# a moment later), a window manager that exits before it manages the screen
# is started again on a new display, three tries in all. One that runs and
# does not manage the screen within 30 s fails.
start_window_manager() {
  local attempt
  for attempt in 1 2 3; do
    if [ "$attempt" -gt 1 ]; then
      echo "note: $1 exited on display $DISPLAY at its start ($(tail -n 1 "$work/wm.log")); a new display"
      stop_display
      start_display
    fi
    case $1 in
    openbox) HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    icewm) HOME="$work" icewm >"$work/wm.log" 2>&1 & ;;
    *) fail "unknown window manager $1" ;;
    esac
    wm_pid=$!
    wait_for 30 window_manager_started_or_gone
    manages_screen && return 0
    kill -0 "$wm_pid" 2>/dev/null && break
    wait "$wm_pid" 2>/dev/null
  done
  fail "$1 did not start: $(kill -0 "$wm_pid" 2>/dev/null && echo running || echo exited); $(tail -n 5 "$work/wm.log" 2>/dev/null)"
}

visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
count_windows() { visible_windows "$1" | wc -l; }
has_windows() { [ "$(count_windows "$1")" -eq "$2" ]; }
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q =; }
hex() { printf '0x%x' "$1"; }
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "# $(hex "$1")\$"; }
# The server's input focus, where the keys typed go.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
is_active_with_focus() { is_active "$1" && has_focus "$1"; }

# The frame's extents of a window as "LEFT RIGHT TOP BOTTOM", and its outer
# frame as "LEFT TOP WIDTH HEIGHT".
extents_of() {
  xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ' | tr , ' '
}
frame_of() {
  local info left top width height l r t b
  info=$(xwininfo -id "$1")
  left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  width=$(awk '/^  Width/ {print $2}' <<<"$info")
  height=$(awk '/^  Height/ {print $2}' <<<"$info")
  read -r l r t b <<<"$(extents_of "$1")"
  echo "$((left - ${l:-0})) $((top - ${t:-0})) $((width + ${l:-0} + ${r:-0})) $((height + ${t:-0} + ${b:-0}))"
}

# Whether window $1's frame is "LEFT TOP WIDTH HEIGHT" $2, or stands at
# "LEFT TOP" $2; whether window $1 is owned by window $2; whether it keeps
# out of the taskbar. The window manager may settle them a moment after the
# window shows, so the scripts wait for them.
frame_is() { [ "$(frame_of "$1")" = "$2" ]; }
left_top_is() { [ "$(frame_of "$1" | cut -d' ' -f1-2)" = "$2" ]; }
owned_by() { xprop -id "$1" WM_TRANSIENT_FOR | grep -qi "# $(hex "$2")\$"; }
off_taskbar() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }

# A picture of window $1, frame and all, as $shot_dir/$2 (with $shot_tool),
# once the program has painted what it was asked to: it has read all that
# came before a Shift pressed in its window with the focus, and paints in the
# same turn of its event loop; the tool then waits for two grabs alike.
shoot() {
  mkdir -p "$shot_dir"
  "$round_trip" input "$(xdotool getwindowfocus)" xdotool key shift ||
    fail "the program did not take a key before the screenshot $2"
  # shellcheck disable=SC2046
  "$shot_tool" $(frame_of "$1") "$shot_dir/$2" || fail "no screenshot $2"
}

# A click at $2,$3 of window $1 of the program, with button $4 (the left one
# unless given). It returns once the program has read the click (with
# $round_trip, see XRoundTrip.cpp), so that keys typed next come after it;
# xdotool's own wait of 100 ms after a click is left out.
click() {
  "$round_trip" input "$1" xdotool mousemove --window "$1" "$2" "$3" click --delay 0 "${4:-1}" ||
    fail "the program did not take the click at $2,$3 of window $1"
}

# A click that closes window $1 (or ends the program): the window may be gone
# before its stamp could be read, so the caller waits for it to go instead.
click_to_close() { xdotool mousemove --window "$1" "$2" "$3" click --delay 0 1; }

# Starts the program in $work/run ($program, with the environment's
# VARIABLE=VALUE words given), its output in $work/app.out and
# $work/app.err, and waits for its main window: sets $app_pid, and $main once
# the window manager has taken the window on (framed it, or as $taken_on
# says for one that tells no frame extents).
start_main_window() {
  (cd "$work/run" && exec env "$@" "$program" >"$work/app.out" 2>"$work/app.err") &
  app_pid=$!
  wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  wait_for 10 "${taken_on:-framed}" "$main" || fail "the main window was not taken on"
}

# Opens the gallery by Ctrl+G in the synthesis window $synthesis, as the
# active window, and sets $gallery once it is framed and active.
open_gallery() {
  activate "$synthesis"
  xdotool key ctrl+g
  wait_for 10 has_windows "$GALLERY_CAPTION" 1 || fail "no gallery after Ctrl+G"
  gallery=$(visible_windows "$GALLERY_CAPTION")
  wait_for 10 framed "$gallery" || fail "the gallery is not framed"
  wait_for 10 is_active "$gallery" || fail "the gallery did not become active"
}

# Waits for the program to end and checks that its exit code is $1.
expect_exit() {
  wait_for 10 sh -c "! kill -0 $app_pid" || fail "the program did not end"
  wait "$app_pid"
  local code=$?
  app_pid=""
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1"
}

# Opens a synthesis window by a click on "Синтез мелодий ..." in the main
# window $main, waits for it (at most $1 seconds, 10 unless given) and sets
# $synthesis once the window manager has taken it on: framed, or as
# $taken_on says for one that tells no frame extents. $MAIN_CAPTION is the
# windows' caption.
open_synthesis_window() {
  local before
  before=$(count_windows "$MAIN_CAPTION")
  click "$main" $MAIN_SYNTHESIS
  wait_for "${1:-10}" has_windows "$MAIN_CAPTION" $((before + 1)) || fail "no synthesis window"
  synthesis=$(visible_windows "$MAIN_CAPTION" | grep -vx "$main" | tail -n1)
  wait_for 10 "${taken_on:-framed}" "$synthesis" || fail "the synthesis window is not framed"
}

# Moves into the melody view $1 as a person does, by a click into its face
# (its top left corner, where the roll shows no note): the view becomes
# focused only so, never by being shown or by the window manager's own doing.
# A window manager that focuses on a click may keep that click for itself
# now and then (fluxbox), so a person who sees nothing happen clicks again.
click_into_view() {
  local tries
  for tries in 1 2 3; do
    click_to_close "$1" 10 10
    wait_for 4 has_focus "$1" && return 0
  done
  fail "three clicks into the view $1 did not give it the focus (the focus is on $(xdotool getwindowfocus))"
}

# Makes a window the active one, as a click on its title would. The program
# learns of it from the focus events, which reach it before any input sent
# afterwards.
activate() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  wait_for 5 is_active_with_focus "$1" || fail "window $1 did not become active"
}
