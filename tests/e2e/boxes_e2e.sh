#!/usr/bin/env bash
# The synthesis window's own boxes do not count as leaving it: driven on the
# real varnelkompozitor under a virtual X server and a real window manager,
# as a person would.
#
#   boxes_e2e.sh WM CAUSE PROGRAM SAMPLE_DIR VARNEL
#
# WM is openbox or icewm. CAUSE names one box that a command of the synthesis
# window shows (see the case table below). For every way of closing a box
# (Return, Space, Escape, a click on OK, the title bar's close button,
# Alt+F4) the cause is brought about once; then exactly one box must have
# appeared, and the rank typed before it and the composition order in effect
# must be kept: a melody composed afterwards must be the one that VARNEL
# composes with those settings. Exits 0 when all went as they should, 77
# when this machine has no Xvfb or the cause cannot be made here, 1 otherwise.
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: $0 WM CAUSE PROGRAM SAMPLE_DIR VARNEL"; exit 1; }
wm=$1 cause=$2
program=$(realpath "$3") sample_dir=$(realpath "$4") varnel=$(realpath "$5")

source "$(dirname "$0")/x_session.sh"
require_x_tools "$wm"

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-boxes-XXXXXX")
xvfb_pid="" wm_pid="" app_pid="" immutable=""
cleanup() {
  [ -n "$immutable" ] && chattr -i "$immutable" 2>/dev/null
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step="start"
fail() {
  echo "FAIL ($wm $cause, $step): $*"
  [ -f "$work/app.err" ] && sed 's/^/  program stderr: /' "$work/app.err"
  exit 1
}

start_display
# Playing a source melody opens the sound device, whose audio back ends keep
# allocations in modules unloaded before a leak check could name them; a
# sanitizer build is not to count those as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager "$wm"

MAIN_CAPTION='^VarnelKompozitor  V\. 1\.0\.1$'
APP_TITLE='^varnelkompozitor$' # the caption of the program's message boxes

# Replaces the text of a number box of the synthesis window, as a person
# does: a click into it, everything selected, the new text typed (an empty
# text empties the box).
set_box() {
  click "$synthesis" "$1" "$2"
  xdotool key ctrl+a BackSpace
  [ -n "$3" ] && xdotool type "$3"
  sleep 0.1
}
SOURCE_BOX="188 78" SOURCE_PLAY="277 78"
LIST_BOX="187 169" READ="280 169"
ORDER_BOX="248 267" APPLY="384 268"
MINSTAT_BOX="124 314" COMPOSE="152 392" APPEND="276 440"

# A rank typed into grid row 1: column 0 stands for step 2, column 6 for
# step 8.
type_rank() {
  click "$synthesis" $((273 + 33 * $1)) 330
  sleep 0.2
  xdotool type "$2"
  xdotool key Return
  sleep 0.2
}

# Waits for the one box of a cause and sets $box.
expect_box() {
  wait_for 10 has_windows "$APP_TITLE" 1 || fail "no box appeared ($(count_windows "$APP_TITLE") shown)"
  box=$(visible_windows "$APP_TITLE")
  wait_for 5 sh -c "xprop -id $box _NET_FRAME_EXTENTS | grep -q =" || fail "the box is not framed"
  wait_for 5 is_active "$box" || fail "the box did not become active"
  sleep 0.3
}

# Closes $box in one of the ways a person has.
close_box() {
  local left top width height l r t b
  case $1 in
  return) xdotool key Return ;;
  space) xdotool key space ;;
  escape) xdotool key Escape ;;
  ok)
    # The box's one button stands at its bottom right.
    read -r _ _ width height <<<"$(xwininfo -id "$box" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print 0, 0, w, h}')"
    click "$box" $((width - 50)) $((height - 25))
    ;;
  titlebar)
    # The close button is the rightmost button of the title bar.
    read -r left top width height <<<"$(frame_of "$box")"
    read -r l r t b <<<"$(extents_of "$box")"
    xdotool mousemove $((left + width - r - close_button_inset)) $((top + t / 2)) click 1
    ;;
  altf4) xdotool keydown alt key F4 keyup alt ;;
  esac
  wait_for 5 has_windows "$APP_TITLE" 0 || fail "the box did not close by $1"
}
# Where the title bar's close button is, from the frame's right edge: the
# rightmost button of both window managers' default themes.
close_button_inset=10

# After a box has closed, no other box may follow from the same cause.
expect_no_more_boxes() {
  local i
  for i in $(seq 15); do
    has_windows "$APP_TITLE" 0 || fail "another box appeared after the box closed"
    sleep 0.1
  done
}

confirm_message() {
  expect_box
  xdotool key Return
  wait_for 5 has_windows "$APP_TITLE" 0 || fail "the confirmation did not close"
  expect_no_more_boxes
}

# Composes with what the window holds now and appends the result; the
# melody appended must be the one of order 1 and rank 3 at step 2.
expect_kept() {
  step="$1 composing"
  set_box $MINSTAT_BOX 1
  type_rank 6 1
  click "$synthesis" $COMPOSE
  sleep 0.5
  has_windows "$APP_TITLE" 0 || fail "a box appeared on composing"
  click "$synthesis" $APPEND
  confirm_message
  local last
  last=$(cd "$work/run" && "$varnel" read 1000000 2>/dev/null) || fail "the list does not read back"
  [ "${last#*: }" = "$kept" ] ||
    fail "the melody composed after the box is not the one of order 1 with rank 3"
}

mkdir -p "$work/run"
# Source melodies 1 and 11 are silent (a note 0 makes no request), so that
# the source commands end at once; 2..10 are the samples.
{
  for _ in $(seq 64); do printf ' 0'; done
  printf '\r\n'
  awk 'BEGIN { RS = "[ \t\r\n]+" } NF { n++; if (n > 64 && n <= 640) printf " %s%s", $0, (n % 64 ? "" : "\r\n") }' \
    "$sample_dir/Muz72IN.TXT"
  for _ in $(seq 64); do printf ' 0'; done
  printf '\r\n'
} >"$work/run/Muz72IN.TXT"
cp "$sample_dir/Posledovatel.TXT" "$work/run/"
: >"$work/run/Muz72Out.TXT"
(cd "$work/run" && "$varnel" compose --append >/dev/null 2>&1) || fail "varnel could not prepare the list"

kept=$(cd "$work/run" && "$varnel" compose --order 1 --ranks 3,1,1,1,1,1,1)
for other in "1 1,1,1,1,1,1,1" "2 1,1,1,1,1,1,1" "2 3,1,1,1,1,1,1"; do
  read -r order ranks <<<"$other"
  [ "$(cd "$work/run" && "$varnel" compose --order "$order" --ranks "$ranks")" != "$kept" ] ||
    fail "the melodies do not tell order 1 with rank 3 from order $order with ranks $ranks"
done

# Makes the list read-only, also for root, or says that it cannot.
make_list_read_only() {
  chmod a-w "$work/run/Muz72Out.TXT"
  [ -w "$work/run/Muz72Out.TXT" ] || return 0
  chattr +i "$work/run/Muz72Out.TXT" 2>/dev/null || return 1
  immutable="$work/run/Muz72Out.TXT"
}
make_list_writable() {
  [ -n "$immutable" ] && chattr -i "$immutable"
  immutable=""
  chmod u+w "$work/run/Muz72Out.TXT"
}
if [ "$cause" = append-refused ]; then
  make_list_read_only || { echo "SKIP: no way to make a file read-only for this user"; exit 77; }
  make_list_writable
fi

(cd "$work/run" && exec "$program" >"$work/app.out" 2>"$work/app.err") &
app_pid=$!
wait_for 10 has_windows "$MAIN_CAPTION" 1 || fail "no main window"
main=$(visible_windows "$MAIN_CAPTION")
wait_for 5 sh -c "xprop -id $main _NET_FRAME_EXTENTS | grep -q =" || fail "main window not framed"
sleep 0.3
click "$main" 270 180 # "Синтез мелодий ..."
wait_for 10 has_windows "$MAIN_CAPTION" 2 || fail "no synthesis window"
synthesis=$(visible_windows "$MAIN_CAPTION" | grep -vx "$main" | tail -n1)
wait_for 5 sh -c "xprop -id $synthesis _NET_FRAME_EXTENTS | grep -q =" || fail "not framed"
sleep 0.5
activate "$synthesis"

for how in return space escape ok titlebar altf4; do
  step="$how"
  # The settings that must survive the box: order 1 in effect, rank 3 at
  # step 2, and an order number typed but not applied that an activation
  # would read.
  set_box $ORDER_BOX 1
  click "$synthesis" $APPLY
  sleep 0.3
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
    mv "$work/run/Posledovatel.TXT" "$work/Posledovatel.TXT"
    xdotool windowactivate "$synthesis"
    ;;
  apply-error) set_box $ORDER_BOX "" && click "$synthesis" $APPLY ;;
  minstat-error) set_box $MINSTAT_BOX "" && click "$synthesis" $COMPOSE ;;
  grid-error) set_box $MINSTAT_BOX 1 && type_rank 6 x && click "$synthesis" $COMPOSE ;;
  read-error)
    mv "$work/run/Muz72Out.TXT" "$work/Muz72Out.TXT"
    set_box $LIST_BOX 1 && click "$synthesis" $READ
    ;;
  append-refused) make_list_read_only && click "$synthesis" $APPEND ;;
  *) fail "unknown cause" ;;
  esac

  expect_box
  close_box "$how"
  expect_no_more_boxes

  # Put back what the cause took away.
  [ -f "$work/Posledovatel.TXT" ] && mv "$work/Posledovatel.TXT" "$work/run/"
  [ -f "$work/Muz72Out.TXT" ] && mv "$work/Muz72Out.TXT" "$work/run/"
  [ "$cause" = append-refused ] && make_list_writable
  is_active "$synthesis" || wait_for 3 is_active "$synthesis" ||
    fail "the synthesis window is not active again after the box"
  expect_kept "$how"
done

click "$main" 10 10
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 0.3
xdotool keydown alt key F4 keyup alt
wait_for 10 sh -c "! kill -0 $app_pid" || fail "the program did not end"
wait "$app_pid"
code=$?
app_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS ($wm $cause)"
