#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The synthesis window's own boxes do not count as leaving it: driven on the
# real varnelkompozitor under a virtual X server and a real window manager,
# as a person would.
#
#   boxes_e2e.sh WM PROGRAM SAMPLE_DIR VARNEL ROUND_TRIP [CAUSE:WAY ...]
#
# WM is openbox or icewm. Each case brings about one box that a command of
# the synthesis window shows (CAUSE, see the case table below) and closes it
# in one way a person has (WAY: return, space, escape, ok, titlebar, altf4);
# then exactly one box must have appeared, and the rank typed before it and
# the composition order in effect must be kept: a melody composed afterwards
# must be the one that VARNEL composes with those settings. Without cases
# given, every cause is brought about once and every way of closing is used
# at least twice, all in one run of the program; a case that fails is named,
# and the program is started afresh for the cases after it. ROUND_TRIP is the
# x_round_trip tool. Exits 0 when all went as they should, 77 when this
# machine has no Xvfb, 1 otherwise.
set -uo pipefail

[ $# -ge 5 ] || { echo "usage: $0 WM PROGRAM SAMPLE_DIR VARNEL ROUND_TRIP [CAUSE:WAY ...]"; exit 1; }
wm=$1
program=$(realpath "$2") sample_dir=$(realpath "$3") varnel=$(realpath "$4")
round_trip=$(realpath "$5")
shift 5

source "$(dirname "$0")/x_session.sh"
require_x_tools "$wm"

WAYS=(return space escape ok titlebar altf4)
CAUSES=(minstat-below-one source-below-one source-above-eleven source-not-a-number
  read-zero read-beyond-list read-not-a-number appended activation-error apply-error
  minstat-error grid-error read-error append-refused)
# The ways of closing go round the causes, from another start under each
# window manager, so that every cause is closed by a key under one and by a
# click or the window manager under the other. The box of an activation
# opens while the window manager is still activating the window; it is also
# closed in a way of the other kind under each.
if [ $# -eq 0 ]; then
  case $wm in
  openbox) first_way=0 extra=(activation-error:titlebar) ;;
  icewm) first_way=3 extra=(activation-error:return) ;;
  *) echo "FAIL: unknown window manager $wm"; exit 1 ;;
  esac
  cases=()
  for i in "${!CAUSES[@]}"; do
    cases+=("${CAUSES[i]}:${WAYS[(i + first_way) % ${#WAYS[@]}]}")
  done
  cases+=("${extra[@]}")
else
  cases=("$@")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-boxes-XXXXXX")
xvfb_pid="" wm_pid="" app_pid=""
LIST="$work/run/Muz72Out.TXT" ORDERS="$work/run/Posledovatel.TXT"
cleanup() {
  chattr -i "$LIST" 2>/dev/null
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step="start"
fail() {
  echo "FAIL ($wm, $step): $* [$(count_windows "$APP_TITLE") boxes shown]"
  [ -s "$work/app.err" ] && sed 's/^/  program stderr: /' "$work/app.err"
  exit 1
}


start_display
# Playing a source melody opens the sound device, whose audio back ends keep
# allocations in modules unloaded before a leak check could name them; a
# sanitizer build is not to count those as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager "$wm"

# The working folder. Source melodies 1 and 11 are silent (a note 0 makes no
# request), so that the source commands end at once; 2..10 are the samples.
mkdir -p "$work/run"
{
  for _ in $(seq 64); do printf ' 0'; done
  printf '\r\n'
  awk 'BEGIN { RS = "[ \t\r\n]+" } NF { n++; if (n > 64 && n <= 640) printf " %s%s", $0, (n % 64 ? "" : "\r\n") }' \
    "$sample_dir/Muz72IN.TXT"
  for _ in $(seq 64); do printf ' 0'; done
  printf '\r\n'
} >"$work/run/Muz72IN.TXT"
cp "$sample_dir/Posledovatel.TXT" "$ORDERS"
: >"$LIST"
(cd "$work/run" && "$varnel" compose --append >/dev/null 2>&1) || fail "varnel could not prepare the list"

kept=$(cd "$work/run" && "$varnel" compose --order 1 --ranks 3,1,1,1,1,1,1)
for other in "1 1,1,1,1,1,1,1" "2 1,1,1,1,1,1,1" "2 3,1,1,1,1,1,1"; do
  read -r order ranks <<<"$other"
  [ "$(cd "$work/run" && "$varnel" compose --order "$order" --ranks "$ranks")" != "$kept" ] ||
    fail "the melodies do not tell order 1 with rank 3 from order $order with ranks $ranks"
done

# The melodies in the list: each begins on a line of its own.
melodies_in_list() { tr -cd '\n' <"$LIST" | wc -c; }

# Makes the list read-only, also for root (who may write to a file without
# write permission), or says that it cannot.
make_list_read_only() {
  chmod a-w "$LIST"
  [ -w "$LIST" ] || return 0
  chattr +i "$LIST" 2>/dev/null
}
# Puts back what a cause took away: the files it moved, a writable list.
restore_files() {
  chattr -i "$LIST" 2>/dev/null
  [ -f "$work/Muz72Out.TXT" ] && mv "$work/Muz72Out.TXT" "$LIST"
  [ -f "$work/Posledovatel.TXT" ] && mv "$work/Posledovatel.TXT" "$ORDERS"
  chmod u+w "$LIST"
}

is_framed_and_active() { framed "$1" && is_active_with_focus "$1"; }

# Starts the program and opens its synthesis window; sets $main and
# $synthesis.
start_program() {
  step="start"
  start_main_window
  open_synthesis_window
  # It makes itself the active window when it opens.
  wait_for 5 is_framed_and_active "$synthesis" || fail "the synthesis window is not active"
}

stop_program() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  app_pid=""
  wait_for 10 has_windows "$MAIN_CAPTION" 0
}

# Replaces the text of a number box of the synthesis window, as a person
# does: a click into it, everything selected, the new text typed (an empty
# text empties the box).
set_box() {
  click "$synthesis" "$1" "$2"
  if [ -n "$3" ]; then
    xdotool key ctrl+a BackSpace type "$3"
  else
    xdotool key ctrl+a BackSpace
  fi
}

# A rank of one character typed into grid row 1: column 0 stands for step 2,
# column 6 for step 8.
type_rank() {
  click "$synthesis" $(rank_cell "$1")
  xdotool key "$2" Return
}

# Waits for the one box of a cause and sets $box; the keys typed next go to
# it.
expect_box() {
  wait_for 10 has_windows "$APP_TITLE" 1 || fail "no box appeared"
  box=$(visible_windows "$APP_TITLE")
  wait_for 5 is_framed_and_active "$box" || fail "the box did not become the active window"
}

# Where the title bar's close button is, from the frame's right edge: the
# rightmost button of both window managers' default themes.
close_button_inset=10

# Closes $box in one of the ways a person has.
close_box() {
  local left top width height l r t b
  case $1 in
  return) xdotool key Return ;;
  space) xdotool key space ;;
  escape) xdotool key Escape ;;
  ok)
    # The box's one button stands at its bottom right.
    read -r width height <<<"$(xwininfo -id "$box" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}')"
    click_to_close "$box" $((width - 50)) $((height - 25))
    ;;
  titlebar)
    read -r left top width height <<<"$(frame_of "$box")"
    read -r l r t b <<<"$(extents_of "$box")"
    xdotool mousemove $((left + width - r - close_button_inset)) $((top + t / 2)) click 1
    ;;
  altf4) xdotool keydown alt key F4 keyup alt ;;
  *) fail "unknown way of closing a box: $1" ;;
  esac
  wait_for 5 has_windows "$APP_TITLE" 0 && return
  visible_windows "$APP_TITLE" | grep -qvx "$box" && fail "another box followed the box closed by $1"
  fail "the box did not close by $1"
}

# After a box has closed, its window is the active one again.
expect_back_in_synthesis_window() {
  wait_for 5 is_active "$synthesis" || fail "the synthesis window is not active again after the box"
}

# A click on "Добавить ..." appends the new melody and confirms it with a
# box, closed by Return. Should another box have followed the one that was
# closed, the click finds the window blocked and appends nothing: the
# program handles input in the order it came, so a box that anything before
# the click brings about is up before the click arrives. No waiting for a
# while can show that as surely.
append_and_confirm() {
  local before
  before=$(melodies_in_list)
  click "$synthesis" $APPEND
  expect_box
  [ "$(melodies_in_list)" -eq $((before + 1)) ] ||
    fail "the window took no click: another box had appeared ($(melodies_in_list) melodies, $before before)"
  xdotool key Return
  wait_for 5 has_windows "$APP_TITLE" 0 || fail "the confirmation did not close"
  expect_back_in_synthesis_window
}

# Composes with what the window holds now and appends the result; the
# melody appended must be the one of order 1 and rank 3 at step 2.
expect_kept() {
  set_box $MINSTAT_BOX 1
  type_rank 6 1
  click "$synthesis" $COMPOSE
  append_and_confirm
  local last
  last=$(cd "$work/run" && "$varnel" read 1000000 2>/dev/null) || fail "the list does not read back"
  [ "${last#*: }" = "$kept" ] && return
  local order ranks
  for order in 1 5; do
    for ranks in 1,1,1,1,1,1,1 3,1,1,1,1,1,1; do
      [ "$(cd "$work/run" && "$varnel" compose --order "$order" --ranks "$ranks")" = "${last#*: }" ] &&
        fail "the melody composed after the box is the one of order $order with ranks $ranks, not of order 1 with rank 3"
    done
  done
  fail "the melody composed after the box is not the one of order 1 with rank 3"
}

# One case: the settings that must survive the box, the box of CAUSE closed
# by WAY, and the checks.
run_case() {
  local cause=$1 how=$2
  step="$cause closed by $how"
  # Order 1 in effect, rank 3 at step 2, and an order number typed but not
  # applied that an activation would read.
  set_box $ORDER_BOX 1
  click "$synthesis" $APPLY
  type_rank 0 3
  set_box $ORDER_BOX 5

  case $cause in
  minstat-below-one) set_box $MINSTAT_BOX 0 && click "$synthesis" $COMPOSE ;;
  source-below-one) set_box $SOURCE_BOX 0 && click "$synthesis" $SOURCE_PLAY ;;
  source-above-eleven) set_box $SOURCE_BOX 12 && click "$synthesis" $SOURCE_PLAY ;;
  source-not-a-number) set_box $SOURCE_BOX "" && click "$synthesis" $SOURCE_PLAY ;;
  read-zero) set_box $LIST_BOX 0 && click "$synthesis" $READ ;;
  read-beyond-list) set_box $LIST_BOX 99 && click "$synthesis" $READ ;;
  read-not-a-number) set_box $LIST_BOX "" && click "$synthesis" $READ ;;
  appended) click "$synthesis" $APPEND ;;
  activation-error)
    # A real move to the main window and back, with the order file gone:
    # the activation fails once.
    set_box $ORDER_BOX 1
    activate "$main"
    mv "$ORDERS" "$work/Posledovatel.TXT"
    xdotool windowactivate "$synthesis"
    ;;
  apply-error) set_box $ORDER_BOX "" && click "$synthesis" $APPLY ;;
  minstat-error) set_box $MINSTAT_BOX "" && click "$synthesis" $COMPOSE ;;
  grid-error) set_box $MINSTAT_BOX 1 && type_rank 6 x && click "$synthesis" $COMPOSE ;;
  read-error)
    mv "$LIST" "$work/Muz72Out.TXT"
    set_box $LIST_BOX 1 && click "$synthesis" $READ
    ;;
  append-refused) make_list_read_only && click "$synthesis" $APPEND ;;
  *) fail "unknown cause" ;;
  esac

  expect_box
  close_box "$how"
  expect_back_in_synthesis_window
  # The order file stays away: an activation counted wrongly would fail on
  # it and show a box of its own.
  [ "$cause" = activation-error ] || restore_files
  step="$cause closed by $how, then appending"
  append_and_confirm
  restore_files
  step="$cause closed by $how, then composing"
  expect_kept
}

failed=()
passed=0
start_program
for case in "${cases[@]}"; do
  cause=${case%%:*} how=${case#*:}
  if [ "$cause" = append-refused ]; then
    make_list_read_only
    can=$?
    restore_files
    if [ "$can" -ne 0 ]; then
      echo "SKIP ($wm, $case): no way to make a file read-only for this user"
      continue
    fi
  fi
  # A subshell, so that a case that fails ends only itself; the program is
  # then started afresh for the next case.
  if (run_case "$cause" "$how"); then
    passed=$((passed + 1))
  else
    failed+=("$case")
    restore_files
    stop_program
    start_program
  fi
done

step="end"
xdotool windowactivate --sync "$main" 2>/dev/null
wait_for 5 is_active "$main" || fail "the main window did not become active"
xdotool keydown alt key F4 keyup alt
expect_exit 0
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAIL ($wm): ${failed[*]}; $passed of ${#cases[@]} cases passed"
  exit 1
fi
echo "PASS ($wm): $passed cases: ${cases[*]}"
