#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a Wayland session: sway, headless, with Xwayland, run as an
# unprivileged user (sway refuses to run as root), the keys typed with
# wtype through the compositor as a keyboard would. One program start
# covers:
# - with the session's variables and no QT_QPA_PLATFORM, the program runs
#   through Xwayland (its windows are X windows there), Qt's Wayland
#   platform installed or not;
# - the main and the synthesis window have their designed sizes (sway floats
#   them instead of tiling them);
# - a box closed by Return: the synthesis window has the focus again;
# - Ctrl+L: the melody view shows on the screen (sway gives the focus to
#   every window it maps), and the Space typed next presses the synthesis
#   window's button once more.
#
#   sway_e2e.sh PROGRAM SAMPLE_DIR ROUND_TRIP
#
# Exits 0 when all went as it should, 77 when this machine has no sway,
# Xwayland or wtype, 1 otherwise.
set -uo pipefail

[ $# -eq 3 ] || { echo "usage: $0 PROGRAM SAMPLE_DIR ROUND_TRIP"; exit 1; }
program=$(realpath "$1") sample_dir=$(realpath "$2") round_trip=$(realpath "$3")

source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/wm_session.sh"
for tool in sway Xwayland wtype; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
for tool in setpriv xhost xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

begin_run sway sway
sway_pid=""
end_sway_run() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  # Its Xwayland ends with it.
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
  rm -rf "$work"
}
trap end_sway_run EXIT
step="start"
fail() {
  echo "FAIL (sway, $step): $*"
  [ -f "$work/app.err" ] && sed 's/^/  program stderr: /' "$work/app.err"
  [ -f "$work/sway/log" ] && tail -n 5 "$work/sway/log" | sed 's/^/  sway: /'
  exit 1
}

# The compositor's user: this one where it is not root, else nobody, with a
# folder of its own for its sockets and its configuration.
# A command, not a function, so that the compositor started in the
# background is the process $! names, which the end of the run ends.
as_compositor=()
[ "$(id -u)" -eq 0 ] && as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
chmod 755 "$work"
mkdir -p -m 700 "$work/sway"
cat >"$work/sway/config" <<EOF
xwayland force
output HEADLESS-1 resolution 1024x768
exec sh -c 'echo "\$DISPLAY \$WAYLAND_DISPLAY" >"$work/sway/displays"'
EOF
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/sway"
"${as_compositor[@]}" env -i PATH="$PATH" HOME="$work/sway" XDG_RUNTIME_DIR="$work/sway" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway/config" >"$work/sway/log" 2>&1 &
sway_pid=$!
wait_for 30 test -s "$work/sway/displays" || fail "sway did not start with Xwayland"
read -r x_display wayland_display <"$work/sway/displays"
export DISPLAY=$x_display WAYLAND_DISPLAY="$work/sway/$wayland_display"
# The X tools of this script run as its own user; Xwayland lets in the
# compositor's alone unless told.
# Xwayland may take clients a moment after sway has named its display.
let_in() { "${as_compositor[@]}" env -i PATH="$PATH" DISPLAY="$DISPLAY" xhost +si:localuser:"$(id -un)"; }
wait_for 10 let_in || fail "Xwayland did not let this user in: $(let_in 2>&1)"

# Xwayland's windows have no frame that X knows of: a window is taken on
# once it is on the screen.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
client_size_is() { [ "$(xwininfo -id "$1" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}')" = "$2" ]; }
list_lines() { grep -c '[0-9]' "$work/run/Muz72Out.TXT"; }
expect_box() {
  wait_for 10 has_windows "$APP_TITLE" 1 || fail "no box appeared ($1)"
}
no_box() { has_windows "$APP_TITLE" 0; }
synthesis_focused() {
  wait_for 10 has_focus "$synthesis" ||
    fail "$1: the focus is on $(xdotool getwindowfocus), not on the synthesis window $synthesis"
}
# A key typed with wtype, which makes a keyboard of its own for the keys it
# types: the program may see the first key of a new keyboard only once it
# has its keymap, so a Shift goes first.
type_key() { wtype -k shift_l "$@"; }
# Types the keys until the program shows a window titled $1 (or has none,
# with $2 0), as a person presses again when nothing happens.
type_until() {
  local caption=$1 count=$2 tries
  shift 2
  for tries in 1 2 3; do
    type_key "$@"
    wait_for 4 has_windows "$caption" "$count" && return 0
  done
  return 1
}

# Clicks at $3,$4 of window $5 until the program shows a window titled $1
# ($2 of them). x_round_trip's wait for the program's stamp of the click
# does not hold under Xwayland, where the click's time may come from another
# clock than the stamp's, so the window that the click opens is waited for.
click_until() {
  local caption=$1 count=$2 x=$3 y=$4 window=$5 tries
  for tries in 1 2 3; do
    click_to_close "$window" "$x" "$y"
    wait_for 4 has_windows "$caption" "$count" && return 0
  done
  return 1
}

make_working_folder
# The session's variables, and no platform chosen.
(cd "$work/run" && exec env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$work/runtime" \
  "$program" >"$work/app.out" 2>"$work/app.err") &
app_pid=$!
mkdir -p -m 700 "$work/runtime"
wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window on Xwayland"
main=$(visible_windows "$MAIN_CAPTION")

step="sizes"
wait_for 10 client_size_is "$main" "570 405" || fail "the main window is not 570x405"
wait_for 10 has_focus "$main" || fail "the main window did not get the focus"
# shellcheck disable=SC2086
click_until "$MAIN_CAPTION" 2 $MAIN_SYNTHESIS "$main" || fail "no synthesis window"
synthesis=$(visible_windows "$MAIN_CAPTION" | grep -vx "$main" | tail -n1)
wait_for 10 viewable "$synthesis" || fail "the synthesis window is not on the screen"
synthesis_focused "shown"
wait_for 10 client_size_is "$synthesis" "557 514" || fail "the synthesis window is not 557x514"

step="box"
# shellcheck disable=SC2086
click_until "$APP_TITLE" 1 $APPEND "$synthesis" || fail "no box after the click on the append button"
type_until "$APP_TITLE" 0 -k Return || fail "the box did not close by Return"
synthesis_focused "after the box"

step="keys after Ctrl+L"
before=$(list_lines)
type_until "$VIEW_CAPTION" 1 -M ctrl -k l -m ctrl || fail "no view after Ctrl+L"
view=$(visible_windows "$VIEW_CAPTION")
view_on_screen() {
  local l t w h
  read -r l t w h <<<"$(client_of "$view")"
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ $((l + w)) -le 1024 ] && [ $((t + h)) -le 768 ]
}
wait_for 10 view_on_screen || fail "the view at $(client_of "$view") is not on the screen"
# The button the box came from has the focus: Space presses it again.
type_key -k space
expect_box "Space after Ctrl+L did not reach the synthesis window (the focus is on $(xdotool getwindowfocus))"
type_until "$APP_TITLE" 0 -k Return || fail "the second box did not close by Return"
[ "$(list_lines)" -eq $((before + 1)) ] || fail "the Space after Ctrl+L did not append"
synthesis_focused "after the second box"

step="end"
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
echo "PASS (sway)"
