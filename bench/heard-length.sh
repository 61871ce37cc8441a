#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays 10 notes of 400 ms through "varnel play" into a private PulseAudio
# server with a null sink, records the sink's monitor with parec and reports
# the heard length of every note and the longest quiet stretch between them.
# Some notes repeat the one before: those are told apart by the short dip of
# their articulation, which is no gap. Targets: every note within 1 ms of
# 400 ms, no gap over 2 ms, nothing lost at the start and the last note
# whole. The server lives in a folder of its own and is stopped at the end.
#
# usage: bench/heard-length.sh [BUILD_DIR]     (default: build)
# needs: pulseaudio pulseaudio-utils libasound2-plugins, which the dependency
# script leaves out: on a desktop a second sound server beside PipeWire is not
# wanted. This script installs them where PipeWire's pulse server is not
# installed (a build machine); beside it, it stops and says so.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
varnel=$build/cli/varnel
analyze=$build/bench/sound_heard_length
for f in "$varnel" "$analyze"; do
  [ -x "$f" ] || { echo "not built: $f" >&2; exit 2; }
done
if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null ||
   ! dpkg-query -W -f='${Status}' libasound2-plugins 2>/dev/null | grep -q "install ok installed"; then
  if dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q "install ok installed"; then
    echo "needs pulseaudio, pulseaudio-utils and libasound2-plugins; not installed beside pipewire-pulse" >&2
    exit 2
  fi
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    pulseaudio pulseaudio-utils libasound2-plugins >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-heard-XXXXXX")
pulse_pid=""
parec_pid=""
cleanup() {
  [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null && wait "$parec_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Everything the server and its clients look for lives under $work.
mkdir -p "$work/runtime/pulse" "$work/home" "$work/state" "$work/play"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
export PULSE_RUNTIME_PATH=$work/runtime/pulse
export PULSE_STATE_PATH=$work/state
export PULSE_SERVER=unix:$work/runtime/pulse/native
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config
# ALSA's default device goes to the server (the pulse plugin of libasound2-plugins).
cat > "$HOME/.asoundrc" <<'ASOUND'
pcm.!default { type pulse }
ctl.!default { type pulse }
ASOUND
# Without norewinds the null sink rewinds when a stream starts, and its
# monitor then misses the start of the first note (about 70 ms here) and the
# first write stalls for a second: an artefact of the null sink that a
# hardware sink does not have, since rewound audio is rewritten before it is
# played.
cat > "$work/server.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=heard rate=44100 channels=1 format=s16le norewinds=1
set-default-sink heard
PA

pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
  --use-pid-file=no --log-target="file:$work/pulse.log" 2>/dev/null &
pulse_pid=$!
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "the sound server did not start" >&2; cat "$work/pulse.log" >&2; exit 2; }

# Source melody 1: ten notes an octave apart, some repeated, then empty
# positions, which take no time.
notes=(25 37 37 25 25 25 37 25 37 37)
freqs=(880 1760 1760 880 880 880 1760 880 1760 1760)
{
  line="${notes[*]}"
  for _ in $(seq 54); do line+=" 0"; done
  echo "$line"
  for _ in $(seq 10); do echo "$(printf '0 %.0s' $(seq 64))"; done
} > "$work/play/Muz72IN.TXT"

parec -d heard.monitor --rate=44100 --channels=1 --format=s16le --raw --latency-msec=10 \
  > "$work/heard.raw" &
parec_pid=$!
sleep 0.5
start=$(date +%s%N)
(cd "$work/play" && "$varnel" play source 1)
end=$(date +%s%N)
sleep 0.5
kill "$parec_pid"
wait "$parec_pid" 2>/dev/null || true
parec_pid=""

echo "varnel play took $(( (end - start) / 1000000 )) ms for 4000 ms of notes"
"$analyze" "$work/heard.raw" 44100 400 "${freqs[@]}"
