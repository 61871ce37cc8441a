# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced after x_session.sh by the scripts that drive the program under
# window managers beyond openbox and icewm, and that look at the keyboard
# focus itself. Some window managers do not keep _NET_ACTIVE_WINDOW in step
# with the focus (xfwm4 names no active window after a box has closed while
# a window has the focus), so these ask the X server where the keys go.

# Starts the window manager $1 and waits until it manages the screen:
# openbox and icewm as x_session.sh starts them, xfwm4 (without its
# compositor) and metacity in a D-Bus session of their own, which their
# settings need, fluxbox, the tiling managers i3 (with a configuration of
# its own, without the first start's wizard and the status bar) and
# herbstluftwm (with the one Debian installs), and twm, which names no
# supporting window: it manages the screen once it has made its own windows
# (twm takes on the windows mapped before too). $wm_pid is the window
# manager itself, under a D-Bus session the session's child ($wm_session_pid
# the session). One that exits before it manages the
# screen (as any of them now and then finds a display that has just started
# unreachable) is started again on a new display, as x_session.sh does.
# A display of its own with the window manager $1 on it, for a run of the
# program. The sound device's audio back ends keep allocations in modules
# unloaded before a leak check could name them: a sanitizer build is not to
# count those as the program's (see boxes_e2e.sh).
start_wm_display() {
  case $1 in xfwm4 | metacity) require_x_tools dbus-run-session ;; esac
  start_display
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  start_any_window_manager "$1"
}

start_any_window_manager() {
  case $1 in
  openbox | icewm)
    start_window_manager "$1"
    return
    ;;
  esac
  local attempt session
  for attempt in 1 2 3; do
    if [ "$attempt" -gt 1 ]; then
      echo "note: $1 exited on display $DISPLAY at its start ($(tail -n 1 "$work/wm.log")); a new display"
      stop_display
      start_display
    fi
    case $1 in
    xfwm4) HOME="$work" dbus-run-session -- xfwm4 --compositor=off >"$work/wm.log" 2>&1 & ;;
    metacity) HOME="$work" dbus-run-session -- metacity >"$work/wm.log" 2>&1 & ;;
    fluxbox)
      # Its style's wallpaper would be set by fbsetbg, which finds no
      # wallpaper setter here and says so in an xmessage box that pops up
      # over the windows at some moment of the run and takes the focus. The
      # wallpaper recorded for the display instead is a plain colour, which
      # fbsetbg hands to fluxbox's own fbsetroot (fluxbox names the display
      # with its screen, as :N.0, to the programs it starts).
      mkdir -p "$work/.fluxbox"
      echo "fbsetroot|-solid black|none|$DISPLAY.0" >"$work/.fluxbox/lastwallpaper"
      HOME="$work" fluxbox >"$work/wm.log" 2>&1 &
      ;;
    i3)
      printf '%s\n' '# i3 config file (v4)' 'font pango:DejaVu Sans 8' 'floating_modifier Mod1' >"$work/i3.config"
      HOME="$work" i3 -c "$work/i3.config" >"$work/wm.log" 2>&1 &
      ;;
    herbstluftwm) HOME="$work" herbstluftwm >"$work/wm.log" 2>&1 & ;;
    twm) HOME="$work" twm >"$work/wm.log" 2>&1 & ;;
    *) fail "unknown window manager $1" ;;
    esac
    session=$!
    wm_pid=$session
    if [ "$1" = twm ]; then
      wait_for 30 twm_started_or_gone
      twm_started && break
    else
      wait_for 30 window_manager_started_or_gone
      manages_screen && break
    fi
    process_ended "$session" || break
    wait "$session" 2>/dev/null
  done
  if [ "$1" = twm ]; then twm_started; else manages_screen; fi ||
    fail "$1 did not start: $(tail -n 5 "$work/wm.log" 2>/dev/null)"
  # herbstluftwm's rules come from its autostart script, which it runs once
  # it manages the screen; the last of them floats the windows of a fixed
  # size.
  if [ "$1" = herbstluftwm ]; then
    wait_for 30 sh -c 'herbstclient list_rules | grep -q fixedsize' ||
      fail "herbstluftwm's autostart made no rules: $(herbstclient list_rules 2>&1)"
  fi
  # Under dbus-run-session the window manager is its child.
  if [ "$1" = xfwm4 ] || [ "$1" = metacity ]; then
    wm_pid=$(pgrep -P "$session" -x "$1") || fail "no $1 under its D-Bus session"
    wm_name=$1
    wm_session_pid=$session
  fi
}

twm_started() { [ "$(xwininfo -root -children 2>/dev/null | grep -c '^     0x')" -gt 0 ]; }
# Gone: ended, or a zombie this script has not yet waited for.
twm_started_or_gone() { twm_started || process_ended "$wm_pid"; }

# Whether process $1 has ended: gone, or a zombie its parent has not waited for.
process_ended() {
  local state
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)
  [ -z "$state" ] || [ "$state" = Z ]
}

# Ends process $1 (a child of this script): SIGTERM, and SIGKILL should it
# not have ended 10 s later (fluxbox now and then stays after its display
# has gone).
end_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  wait_for 10 process_ended "$1" || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# Ends the window manager and, once it has gone, its D-Bus session. Under
# a D-Bus session the window manager is the session's child, not this
# script's: once it has ended (as it does when its display has gone) the
# session may have waited for it and its number may be another process's by
# now (another run's X server, on a busy machine), so it is ended only while
# it is still the session's child, and the session, this script's own
# child, is waited for.
stop_any_window_manager() {
  if [ -n "${wm_session_pid:-}" ]; then
    wait_for 10 process_ended "$wm_session_pid" ||
      pkill -TERM -P "$wm_session_pid" -x "$wm_name" 2>/dev/null
    end_process "$wm_session_pid"
  else
    end_process "$wm_pid"
  fi
  wm_pid="" wm_session_pid=""
}

# The start of a run under any of these window managers, as begin_run
# (x_session.sh), with an exit of its own: the program and another program
# ended, then the display first, since fluxbox does not end on SIGTERM while
# it manages a screen and every window manager ends when its display has
# gone, then the window manager, then the folder removed.
begin_wm_run() {
  begin_run "$1" "$2"
  wm_session_pid=""
  trap end_wm_run EXIT
}
end_wm_run() {
  local pid
  for pid in "$app_pid" "$other_pid"; do
    end_process "$pid"
  done
  stop_display
  stop_any_window_manager
  rm -rf "$work"
}

# Whether window $1 (or a window inside it) has the keyboard focus.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }

# Gives window $1 the focus as a click on its title would, and waits until
# the server has it there.
focus_window() {
  xdotool windowactivate "$1" 2>/dev/null
  wait_for 10 has_focus "$1" || fail "window $1 did not get the focus ($(xdotool getwindowfocus))"
}

# Clicks the close button of window $1's title bar: the rightmost button of
# every window manager's default theme used here.
click_close_button() {
  local left top width height l r t b
  read -r left top width height <<<"$(frame_of "$1")"
  read -r l r t b <<<"$(extents_of "$1")"
  xdotool mousemove $((left + width - r - 10)) $((top + t / 2)) click 1
}

# Window $1's client area as "LEFT TOP WIDTH HEIGHT" on the screen.
client_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {l=$4} /Absolute upper-left Y/ {t=$4}
    /^  Width/ {w=$2} /^  Height/ {h=$2} END {print l, t, w, h}'
}

# A corner of window $1's face, 10 pixels in from its client area's corner,
# as "X Y" in that area, that the frames of none of the windows $2... cover:
# where a person sees the window and clicks it. Fails when every corner is
# covered. Only for windows with no control in their corners.
uncovered_corner() {
  local window=$1 left top width height corner x y covering
  shift
  read -r left top width height <<<"$(client_of "$window")"
  for corner in "10 10" "10 $((height - 11))" "$((width - 11)) 10" "$((width - 11)) $((height - 11))"; do
    read -r x y <<<"$corner"
    for covering in "$@"; do
      frames_overlap "$((left + x)) $((top + y)) 1 1" "$(frame_of "$covering")" && continue 2
    done
    echo "$corner"
    return 0
  done
  return 1
}

# Whether the outer frames "L T W H" $1 and $2 overlap.
frames_overlap() {
  local l1 t1 w1 h1 l2 t2 w2 h2
  read -r l1 t1 w1 h1 <<<"$1"
  read -r l2 t2 w2 h2 <<<"$2"
  [ "$l1" -lt $((l2 + w2)) ] && [ "$l2" -lt $((l1 + w1)) ] &&
    [ "$t1" -lt $((t2 + h2)) ] && [ "$t2" -lt $((t1 + h1)) ]
}
