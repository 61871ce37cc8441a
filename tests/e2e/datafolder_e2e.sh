#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry's start as a new user meets it, under a virtual X server
# with a window manager and a fresh home folder: the entry's Exec line run as
# a menu runs it, in the home folder. The first start makes the program's own
# folder with the sample melodies and orders and an empty list; a melody
# composed and appended there is in the list on the second start, which adds
# to that list and replaces nothing. Started from a terminal without the
# option, the program works in the current directory: without the
# source melodies there, it ends with runtime error 217 and makes no folder.
#
#   datafolder_e2e.sh PROGRAM DESKTOP_ENTRY SAMPLE_DIR VARNEL ROUND_TRIP
#
# Exits 0 when all went as it should, 77 when this machine has no Xvfb, 1
# otherwise.
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: $0 PROGRAM DESKTOP_ENTRY SAMPLE_DIR VARNEL ROUND_TRIP"; exit 1; }
program=$(realpath "$1") entry=$(realpath "$2") sample_dir=$(realpath "$3")
varnel=$(realpath "$4") round_trip=$(realpath "$5")

source "$(dirname "$0")/x_session.sh"
require_x_tools openbox

begin_run e2e ""

start_display
start_window_manager openbox

home=$work/home
folder=$home/.local/share/varnelkompozitor
mkdir -p "$home" "$work/terminal"

exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] || fail "$entry has no Exec line"

# Runs the program in the background with stdout and stderr kept; the words
# before the command set its environment, as env takes them.
start_in() {
  local where=$1
  shift
  (cd "$where" && exec env -u XDG_DATA_HOME HOME="$home" "$@" >"$work/app.out" 2>"$work/app.err") &
  app_pid=$!
}

# The entry's command as a menu runs it: its words quoted as the desktop
# entry format quotes them, as a shell does within double quotes; the
# program found on the PATH; in the home folder. Arguments before it set the
# environment.
start_from_menu() {
  local command
  eval "command=($exec_line)"
  start_in "$home" "$@" PATH="$(dirname "$program"):$PATH" "${command[@]}"
}

program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

expect_exit() {
  wait_for 20 program_ended || fail "the program did not end"
  wait "$app_pid"
  local code=$?
  app_pid=""
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1"
}

# Waits for the main window and sets $main.
wait_for_main_window() {
  wait_for 20 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
  main=$(visible_windows "$MAIN_CAPTION")
  wait_for 10 framed "$main" || fail "the main window was not framed"
}

# Makes window $1 the active one and waits until it is.
make_active() {
  xdotool windowactivate "$1" 2>/dev/null
  wait_for 10 is_active "$1" || fail "window $1 did not become active"
}

# "Синтез мелодий ...", then in the new window "Формировать" and "Добавить
# новую мелодию в список сочинённых", whose confirmation is answered; waits
# until the list holds $1 bytes more than before.
compose_and_append_in_a_synthesis_window() {
  local before
  before=$(stat -c %s "$folder/Muz72Out.TXT")
  make_active "$main"
  open_synthesis_window 20
  make_active "$synthesis"
  click "$synthesis" $COMPOSE # "Формировать"
  click "$synthesis" $APPEND # "Добавить новую мелодию в список сочинённых"
  wait_for 20 has_windows "$APP_TITLE" 1 || fail "no confirmation of the append"
  box=$(visible_windows "$APP_TITLE")
  make_active "$box"
  xdotool key Return
  wait_for 10 has_windows "$APP_TITLE" 0 || fail "the confirmation did not close"
  [ "$(stat -c %s "$folder/Muz72Out.TXT")" -gt "$before" ] || fail "nothing was appended"
}

close_main_window() {
  make_active "$main"
  xdotool key alt+F4
  expect_exit 0
}

# What the list should hold after n appends of the melody that varnel
# composes of the samples with the window's settings.
mkdir "$work/expected"
cp "$sample_dir/Muz72IN.TXT" "$sample_dir/Posledovatel.TXT" "$work/expected/"
: >"$work/expected/Muz72Out.TXT"
expect_appended() {
  (cd "$work/expected" && "$varnel" compose --order 1 --minstat 1 --append >/dev/null 2>&1) ||
    fail "varnel compose failed"
  cmp -s "$folder/Muz72Out.TXT" "$work/expected/Muz72Out.TXT" ||
    fail "the list holds: $(od -c "$folder/Muz72Out.TXT" | head -n 4)"
}

# From a terminal without the option: the current directory, as always.
start_in "$work/terminal" "$program"
wait_for 20 has_windows '^Error$' 1 || fail "no runtime error box without Muz72IN.TXT"
has_windows "$MAIN_CAPTION" 0 || fail "a window showed without Muz72IN.TXT"
make_active "$(visible_windows '^Error$')"
xdotool key Return
expect_exit 217
[ ! -e "$home/.local" ] || fail "a start from a terminal made $home/.local"
[ -z "$(ls -A "$work/terminal")" ] || fail "a start from a terminal made files: $(ls "$work/terminal")"

# The first start from the menu makes the folder.
start_from_menu
wait_for_main_window
for file in Muz72IN.TXT Posledovatel.TXT; do
  cmp -s "$folder/$file" "$sample_dir/$file" || fail "$folder/$file is not the sample"
done
[ -f "$folder/Muz72Out.TXT" ] && [ ! -s "$folder/Muz72Out.TXT" ] || fail "no empty list in $folder"
compose_and_append_in_a_synthesis_window
expect_appended
close_main_window

# The second start finds the folder as it was left, replaces nothing in it
# (the source melodies carry a token after the 704 that are read), and
# appends to the same list.
printf ' 99\r\n' >>"$folder/Muz72IN.TXT"
cp -p "$folder/Muz72IN.TXT" "$work/sources-before"
cp -p "$folder/Muz72Out.TXT" "$work/list-before"
start_from_menu
wait_for_main_window
cmp -s "$folder/Muz72IN.TXT" "$work/sources-before" || fail "the second start replaced Muz72IN.TXT"
cmp -s "$folder/Muz72Out.TXT" "$work/list-before" || fail "the second start changed the list"
[ "$(cd "$folder" && "$varnel" read 1 2>&1)" = "$(cd "$work/expected" && "$varnel" read 1 2>&1)" ] ||
  fail "the list of the second start is not the first one's"
compose_and_append_in_a_synthesis_window
expect_appended
close_main_window

# With XDG_DATA_HOME the folder is made there, and the first one is left.
start_from_menu XDG_DATA_HOME="$work/data"
wait_for_main_window
for file in Muz72IN.TXT Posledovatel.TXT; do
  cmp -s "$work/data/varnelkompozitor/$file" "$sample_dir/$file" ||
    fail "no sample $file under XDG_DATA_HOME"
done
[ -f "$work/data/varnelkompozitor/Muz72Out.TXT" ] || fail "no list under XDG_DATA_HOME"
cmp -s "$folder/Muz72Out.TXT" "$work/expected/Muz72Out.TXT" || fail "the first folder's list changed"
close_main_window

echo "PASS"
