#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# varnel play stopped by a signal, as Ctrl+C or a kill stops it: it ends long
# before the melody would have (exit 130 for SIGINT, 143 for SIGTERM), and an
# export it was writing leaves neither a temporary file nor a changed target;
# varnel show, stopped the same way, changes both its pictures or neither.
#
# Every signal goes to varnel itself at a moment the test has seen it reach:
# running, catching its stop signals, writing its temporaries.
#
#   varnel_stop_signals.sh VARNEL SAMPLE_DIR
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 VARNEL SAMPLE_DIR"; exit 1; }
varnel=$(realpath "$1") samples=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-stop-XXXXXX")
# A command started in the background is a copy of this shell until it has
# become varnel, and a copy that a signal ends runs the exit trap too: only
# the script itself may remove the working folder.
trap '[ "$BASHPID" = "$$" ] && rm -rf "$work"' EXIT
cp "$samples/Muz72IN.TXT" "$samples/Posledovatel.TXT" "$work/"
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
# With job control, a command started in the background gets SIGINT as it
# is, not ignored, so the signal is never lost however early it comes.
set -m

now_us() { echo "${EPOCHREALTIME/./}"; }

# Whether process $1 has become varnel.
is_varnel() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$varnel" ]; }

# Whether process $1 has signal $3 (1 to 32) in its mask $2 (SigCgt: caught,
# SigIgn: ignored), as the kernel shows it: the mask's low 32 bits.
in_mask() {
  local mask
  mask=$(sed -n "s/^$2:.*\(........\)\$/\1/p" "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> ($3 - 1)) & 1))
}

# Waits until process $1 has come to stage $2, or has ended:
#   started   it is varnel, before or after it set up its stop
#   catching  it is varnel and catches SIGTERM, and SIGINT unless it ignores it
#   writing   the temporaries of its exports are there
wait_stage() {
  local pid=$1 stage=$2
  while kill -0 "$pid" 2>/dev/null; do
    case $stage in
    started) is_varnel "$pid" && return ;;
    catching) is_varnel "$pid" && in_mask "$pid" SigCgt 15 &&
      { in_mask "$pid" SigCgt 2 || in_mask "$pid" SigIgn 2; } && return ;;
    writing) [ -n "$(find . -maxdepth 1 -name '.varnel-export-*')" ] && return ;;
    esac
    sleep 0.01
  done
}

# Waits for process $1 to end; its exit code in $code. With $2, the process
# must have ended $2 seconds after $launched (a now_us), or it has not stopped.
wait_end() {
  local pid=$1
  if [ $# -eq 2 ]; then
    while kill -0 "$pid" 2>/dev/null; do
      [ $(($(now_us) - launched)) -ge $(($2 * 1000000)) ] &&
        { kill -KILL "$pid"; fail "varnel play did not stop"; }
      sleep 0.05
    done
  fi
  wait "$pid"
  code=$?
}

# A play on the sound device, or timed in silence where there is none: 25.6 s
# of notes, which it could not have played before 25 s after its start. The
# device's audio back ends keep allocations in modules unloaded before a leak
# check could name them; a sanitizer build is not to count those as varnel's.
for signal in INT TERM; do
  expected=$([ $signal = INT ] && echo 130 || echo 143)
  launched=$(now_us)
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$varnel" play source 1 2>/dev/null &
  pid=$!
  wait_stage $pid catching
  kill -$signal $pid
  wait_end $pid 25
  [ "$code" -eq "$expected" ] || fail "SIG$signal: exit $code, not $expected"
done

# Started with SIGINT ignored, as a shell without job control starts a
# command in the background, varnel keeps it ignored; SIGTERM still stops it.
launched=$(now_us)
(
  trap '' INT
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$varnel" play source 1 2>/dev/null
) &
pid=$!
wait_stage $pid catching
in_mask $pid SigIgn 2 && ! in_mask $pid SigCgt 2 || fail "varnel play catches an ignored SIGINT"
kill -INT $pid
kill -0 $pid 2>/dev/null || fail "an ignored SIGINT stopped varnel play"
kill -TERM $pid
wait_end $pid 25
[ "$code" -eq 143 ] || fail "SIGTERM after an ignored SIGINT: exit $code, not 143"

# Exports of the whole BESM-4 sequence, stopped at each stage: either the
# export was complete before the signal (exit 0, the whole file) or the target
# is as it was; no temporary file is ever left behind.
"$varnel" play besm4 --wav whole.wav --midi whole.mid || fail "the export failed"
for stage in started catching writing; do
  for signal in INT TERM; do
    expected=$([ $signal = INT ] && echo 130 || echo 143)
    printf 'old wav' >out.wav
    printf 'old mid' >out.mid
    "$varnel" play besm4 --wav out.wav --midi out.mid &
    pid=$!
    wait_stage $pid $stage
    kill -$signal $pid 2>/dev/null
    wait_end $pid
    if [ "$code" -eq 0 ]; then
      cmp -s out.wav whole.wav && cmp -s out.mid whole.mid ||
        fail "exit 0 after SIG$signal once $stage, but the files are not whole"
    elif [ "$code" -eq "$expected" ]; then
      [ "$(cat out.wav)" = "old wav" ] && [ "$(cat out.mid)" = "old mid" ] ||
        fail "SIG$signal once $stage changed a target"
    else
      fail "SIG$signal once $stage: exit $code"
    fi
    leftovers=$(find . -name '.varnel-export-*')
    [ -z "$leftovers" ] || fail "SIG$signal once $stage left $leftovers"
  done
done
# The pictures of the BESM-4 sequence, stopped at different moments: both are
# replaced (exit 0) or neither, and no temporary file is left behind.
"$varnel" show besm4 --svg whole.svg --png whole.png || fail "the pictures failed"
for delay in 0 0.005 0.01 0.02 0.03 0.05 0.08; do
  for signal in INT TERM; do
    expected=$([ $signal = INT ] && echo 130 || echo 143)
    printf 'old svg' >out.svg
    printf 'old png' >out.png
    launched=$(now_us)
    "$varnel" show besm4 --svg out.svg --png out.png &
    pid=$!
    sleep $delay
    kill -$signal $pid 2>/dev/null
    # Long enough for a whole show of the sequence in a sanitizer build on a
    # loaded machine; a show that the signal failed to stop hangs far longer.
    wait_end $pid 60
    if [ "$code" -eq 0 ]; then
      cmp -s out.svg whole.svg && cmp -s out.png whole.png ||
        fail "show: exit 0 after SIG$signal at $delay s, but the pictures are not whole"
    elif [ "$code" -eq "$expected" ]; then
      [ "$(cat out.svg)" = "old svg" ] && [ "$(cat out.png)" = "old png" ] ||
        fail "show: SIG$signal at $delay s changed a picture"
    else
      fail "show: SIG$signal at $delay s: exit $code"
    fi
    leftovers=$(find . -name '.varnel-export-*')
    [ -z "$leftovers" ] || fail "show: SIG$signal at $delay s left $leftovers"
  done
done
echo PASS
