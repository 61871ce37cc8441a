#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Walks the real varnelkompozitor's accessibility tree as a screen reader
# does, over AT-SPI, under a virtual X server with openbox, in a D-Bus
# session of its own with its own accessibility bus: the main window, the
# BESM-4 window, the synthesis window, the melody view and the gallery are
# frames, and the gallery's explanation a dialog, whose every control has a
# name, siblings told apart; the grid's cells say step and rank, the
# gallery's rows their text, the view its title and, while a melody plays,
# the note sounding; Shift+F10 opens the context menus of the synthesis
# window, the view and the gallery, which the tree shows while they are
# open, the gallery's export submenu under its entry. Every wait is for a
# condition.
#
#   accessibility_e2e.sh PROGRAM SAMPLE_DIR VARNEL ROUND_TRIP
#
# Exits 0 when all went as it should, 77 when this machine has no Xvfb, no
# D-Bus session tool or no AT-SPI for Python, 1 otherwise.
set -uo pipefail

[ $# -eq 4 ] || { echo "usage: $0 PROGRAM SAMPLE_DIR VARNEL ROUND_TRIP"; exit 1; }
program=$(realpath "$1") sample_dir=$(realpath "$2") varnel=$(realpath "$3")
round_trip=$(realpath "$4")
walker="$(dirname "$(realpath "$0")")/atspi_walk.py"

source "$(dirname "$0")/x_session.sh"

if [ -z "${VARNEL_A11Y_SESSION:-}" ]; then
  require_x_tools openbox
  for tool in dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  /usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "SKIP: no python3-pyatspi"; exit 77; }
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: no at-spi2-core"; exit 77; }
  begin_run a11y-e2e accessibility
  start_display
  # The session's bus starts the accessibility bus with the environment it
  # was started in: this run's display and folders, never the user's.
  export HOME="$work" VARNEL_A11Y_SESSION="$work"
  dbus-run-session -- "$0" "$@" 2>"$work/dbus.err"
  code=$?
  [ "$code" -ne 0 ] && sed 's/^/  session: /' "$work/dbus.err" | grep -v "fd limit" | tail -n 20
  exit "$code"
fi

# Inside the session: $work is the outer run's, which removes it.
work=$VARNEL_A11Y_SESSION
run_label=accessibility
xvfb_pid="" wm_pid="" app_pid="" other_pid=""
# A display started again here (by a window manager's second try) is this
# side's to end.
trap 'for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager openbox

# The accessibility bus first: a program looks for it as it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >"$work/a11y-bus" 2>&1 || fail "no accessibility bus: $(cat "$work/a11y-bus")"

walk() { /usr/bin/python3 "$walker" "$@" >"$work/walk.out" 2>&1 || fail "$(cat "$work/walk.out")"; }

make_working_folder
(cd "$work/run" && "$varnel" compose --append >/dev/null 2>&1) || fail "varnel compose --append failed"
start_main_window QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
activate "$main"
# shellcheck disable=SC2086
click "$main" $MAIN_SYNTHESIS
wait_for 10 has_windows "$MAIN_CAPTION" 2 || fail "no synthesis window"
synthesis=$(visible_windows "$MAIN_CAPTION" | grep -vx "$main" | tail -n1)
wait_for 5 framed "$synthesis" || fail "synthesis window not framed"

# The context menu of the synthesis window, from a button with the focus.
activate "$synthesis"
"$round_trip" input "$synthesis" xdotool key Tab || fail "the window did not take Tab"
"$round_trip" input "$synthesis" xdotool key shift+F10 || fail "the window did not take Shift+F10"
walk menu "Нотная лента ..." "Сочинённые мелодии ..."
xdotool key Escape
walk no-menu

# The gallery, with its one row shown in the melody view.
activate "$synthesis"
xdotool key ctrl+g
wait_for 10 has_windows '^Сочинённые мелодии$' 1 || fail "no gallery after Ctrl+G"
gallery=$(visible_windows '^Сочинённые мелодии$')
wait_for 5 is_active "$gallery" || fail "the gallery did not become active"
click "$gallery" 150 30 # the first row
wait_for 10 has_windows '^Нотная лента$' 1 || fail "no melody view after choosing a row"
walk windows "VarnelKompozitor  V. 1.0.1" "Нотная лента" "Сочинённые мелодии"

# The melody view's context menu by Shift+F10.
view=$(visible_windows '^Нотная лента$')
activate "$view"
"$round_trip" input "$view" xdotool key shift+F10 || fail "the view did not take Shift+F10"
walk menu "Экспорт…"
xdotool key Escape
walk no-menu
activate "$gallery"

# The gallery's context menu by Shift+F10, its submenu under its entry.
wait_for 5 is_active "$gallery" || fail "choosing a row took the activation from the gallery"
"$round_trip" input "$gallery" xdotool key shift+F10 || fail "the gallery did not take Shift+F10"
walk menu "Объяснить ..." "Экспорт"
# Its export submenu, opened from the keys, under the entry that holds it.
xdotool key Down Down Right
walk submenu "Экспорт" "WAV ..." "MIDI ..." "MusicXML ..." "ABC ..." "LilyPond ..." "SVG ..." \
  "PNG ..."
xdotool key Escape Escape
walk no-menu

# Its first entry explains the row in a dialog.
"$round_trip" input "$gallery" xdotool key shift+F10 || fail "the gallery did not take Shift+F10"
walk menu "Объяснить ..." "Экспорт"
xdotool key Down Return
walk dialog "Мелодия 1 из списка"
xdotool key Escape
activate "$gallery"

# While the row plays, the view tells the note sounding; Escape stops it.
"$round_trip" input "$gallery" xdotool key Return || fail "the gallery did not take Return"
walk sounding
xdotool key Escape

# The BESM-4 window, from the keys of the main window, whose buttons the
# synthesis window stands over: Shift+Tab from "Синтез мелодий ..." to the
# BESM-4 button, and Space.
activate "$main"
"$round_trip" input "$main" xdotool key shift+Tab || fail "the main window did not take Shift+Tab"
"$round_trip" input "$main" xdotool key space || fail "the main window did not take Space"
wait_for 10 has_windows '^VarnelMuzBESM4  V\. 1\.0\.0$' 1 || fail "no BESM-4 window"
walk windows "VarnelKompozitor  V. 1.0.1" "VarnelMuzBESM4  V. 1.0.0" "Нотная лента" \
  "Сочинённые мелодии"

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+F4
expect_exit 0
echo "PASS (accessibility)"
