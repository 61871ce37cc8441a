#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scores and the imports checked by the programs musicians use, each a
# case of its own:
#   real_programs.sh VARNEL DATA CASE
# abcmidi      the ABC tunes abcmidi ships, read as ABC and as the MIDI that
#              abc2midi makes of them, give the same 64 notes
# lilypond     lilypond compiles our LilyPond files without a warning and
#              writes their MIDI, with our keys and durations
# abc2midi     abc2midi turns our ABC into our keys, on the square lead
# abcm2ps      abcm2ps draws our ABC of a tune that climbs to C7 under 8va,
#              its notes near the staff
# musescore    MuseScore 3 opens our MusicXML with its key, clef and octave
#              signs and saves MIDI with our keys and durations; it reads our
#              MIDI as quarters in 4/4 in the melodies' keys, and saves it as
#              MusicXML, .mxl included, that reads back as the same melody
# roundtrip    export then import gives back the same 64 notes, in every
#              format, for tunes of every range
# The tunes of every range (every_range) are source melodies 6, 7 and 10
# replaced: a high one under 15ma, a low one in the bass clef, and one that
# leaps over the whole range; climbing replaces 11 by one under 8va.
# fluidsynth   the tuned MIDI rendered by fluidsynth sounds at the WAV's pitch
# Exits 77 (skipped) only when the program is not installed at all.
set -uo pipefail
varnel=$1
data=$(cd "$2" && pwd)
case=$3
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/Muz72IN.TXT" "$data/Posledovatel.TXT" "$work/"
: >"$work/Muz72Out.TXT"
cd "$work" || exit 1

need() {
  command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed"; exit 77; }
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# The 64 notes of an import, on one line.
notes() {
  "$varnel" import "$@" --json | "$python" -c 'import json,sys; print(*json.load(sys.stdin)["tunes"][0]["melody"])'
}
same() {
  local what=$1 a=$2 b=$3
  if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "ok: $what"; else fail "$what: '$a' against '$b'"; fi
}
# The keys and the durations (in 150ths of a quarter) of a MIDI file's notes.
midi_notes() {
  "$varnel" import "$1" --repeat --json >/dev/null || return 1
  "$python" "$here/midi_notes.py" "$1"
}
our_notes() { # the MIDI keys of a target's notes, as its tones say
  "$varnel" tones "$@" | awk '$1 >= 37 { print $1 }' | "$python" -c '
import math, sys
print(*[round(69 + 12 * math.log2(int(f) / 440)) for f in sys.stdin.read().split()])'
}

targets=("source 3" "source 8" "besm4")
ranges=("source 6" "source 7" "source 10")
every_range() {
  "$python" - <<'PY'
rows = open("Muz72IN.TXT", newline="").read().split("\r\n")
high = [40 + i * 7 % 21 for i in range(64)]    # C7..G#8: 15ma
low = [1 + i % 4 for i in range(64)]           # A3..C4: the bass clef
wide = [1 if i % 2 else 60 - i % 30 for i in range(64)]  # A3 against the top
for row, notes in ((5, high), (6, low), (9, wide)):
    rows[row] = " ".join(map(str, notes))
open("Muz72IN.TXT", "w", newline="").write("\r\n".join(rows))
PY
}
# Source melody 11 replaced by a tune that climbs from E5 to C7 and back,
# bar after bar: one passage of 8va from its first C7 to its last.
climbing() {
  "$python" - <<'PY'
rows = open("Muz72IN.TXT", newline="").read().split("\r\n")
rows[10] = " ".join(map(str, [20, 25, 38, 40, 38, 25, 20, 28] * 8))
open("Muz72IN.TXT", "w", newline="").write("\r\n".join(rows))
PY
}

case $case in
abcmidi)
  need abc2midi
  examples=/usr/share/doc/abcmidi/examples
  [ -d "$examples" ] || { echo "SKIP: abcmidi's examples are not installed"; exit 77; }
  # file, tune, the voice of the ABC, the track abc2midi gives it. Left out:
  # tunes whose trills (T) or parts (P:(AB)3) abc2midi plays out, microtonal
  # temperaments, a key with accidentals joined to it (K:C^f), and the
  # "%%MIDI transpose" of detune's second tune, which we do not read.
  while read -r file x voice track; do
    abc=$(notes "$examples/$file.abc" --tune "$x" --voice "$voice" --repeat)
    abc2midi "$examples/$file.abc" "$x" -o "$file-$x.mid" >/dev/null 2>&1 || fail "abc2midi $file $x"
    mid=$(notes "$file-$x.mid" --track "$track" --repeat)
    same "$file X:$x voice $voice as ABC and as abc2midi's MIDI" "$abc" "$mid"
  done <<'TUNES'
araber 47 1 2
boys 3 1 2
coleraine 8 1 2
demo 1 1 1
demo 2 1 1
demo 3 1 1
demo 4 1 2
demo 6 1 2
demo 10 1 2
demo 12 1 2
detune 1 1 1
TUNES
  # Grace notes: abc2midi plays them, we leave them out and say so.
  abc2midi "$examples/daramud.abc" -o daramud.mid >/dev/null 2>&1
  read -r read_abc grace < <("$varnel" import "$examples/daramud.abc" --repeat --json |
    "$python" -c 'import json,sys; t=json.load(sys.stdin)["tunes"][0]; print(t["notes_read"], t["grace_notes"])')
  read_mid=$("$varnel" import daramud.mid --repeat --json |
    "$python" -c 'import json,sys; print(json.load(sys.stdin)["tunes"][0]["notes_read"])')
  same "daramud: abc2midi's notes are ours and the grace notes" "$((read_abc + grace))" "$read_mid"
  # The drums of coleraine are a line of their own, passed over by default.
  line=$("$varnel" import "$examples/coleraine.abc" --json | "$python" -c 'import json,sys; print(json.load(sys.stdin)["tunes"][0]["line"]["voice"])')
  same "coleraine: the default line is the melody, not the drums" "$line" "1"
  ;;
lilypond)
  need lilypond
  # LilyPond finds the fonts through fontconfig; a cache of its own, made
  # from the fonts the system has, keeps a system cache that another
  # program wrote without some of them from costing the titles their glyphs.
  mkdir -p "$work/fontconfig-cache"
  cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>$work/fontconfig-cache</cachedir>
</fontconfig>
CONF
  export FONTCONFIG_FILE="$work/fonts.conf"
  every_range
  for t in "${targets[@]}" "${ranges[@]}" "new --ranks 1,2,1,1,1,1,1"; do
    "$varnel" show $t --ly score.ly || fail "varnel show $t --ly"
    log=$(lilypond --loglevel=WARNING -o score score.ly 2>&1)
    if [ $? -ne 0 ] || grep -qi "warning\|error" <<<"$log" || [ ! -s score.pdf ]; then
      fail "lilypond on $t: $log"
    else
      echo "ok: lilypond compiles $t without a warning"
    fi
    if [ -s score.midi ]; then
      same "lilypond's MIDI of $t has its keys" "$(our_notes $t)" "$("$python" "$here/midi_notes.py" score.midi keys)"
      "$varnel" play $t --midi ours.mid --tempered || fail "varnel play $t --midi"
      same "lilypond's MIDI of $t keeps its durations" "$("$python" "$here/midi_notes.py" ours.mid lengths)" \
        "$("$python" "$here/midi_notes.py" score.midi lengths)"
    else
      fail "lilypond wrote no MIDI of $t"
    fi
    rm -f score.pdf score.midi
  done
  ;;
abc2midi)
  need abc2midi
  every_range
  for t in "${targets[@]}" "${ranges[@]}"; do
    "$varnel" show $t --abc score.abc || fail "varnel show $t --abc"
    abc2midi score.abc -o score.mid >abc2midi.log 2>&1 || fail "abc2midi on $t"
    # abc2midi plays the notes of an octave sign's passage as written, which
    # is as they sound, and passes over its decorations with a warning.
    if grep -i "warning\|error" abc2midi.log | grep -v 'instruction !\(8va\|15ma\)[()]! ignored' | grep -q .; then
      fail "abc2midi on $t: $(cat abc2midi.log)"
    fi
    same "abc2midi plays the keys of $t" "$(our_notes $t)" "$("$python" "$here/midi_notes.py" score.mid keys)"
    same "abc2midi plays $t on the square lead" "$("$python" -c "import sys; print(bytes([0xC0, 80]) in open('score.mid', 'rb').read())")" True
  done
  ;;
abcm2ps)
  need abcm2ps
  # 8va, which abcm2ps draws (it does not know 15ma).
  climbing
  # The most ledger lines abcm2ps draws at one note: each ledger line is a
  # use of its glyph "hl" at the x of the note head ("hd") it goes with.
  most_ledger_lines() {
    "$python" -c '
import re, sys
uses = re.findall(r"<use x=\"([0-9.]+)\" y=\"[0-9.]+\" xlink:href=\"#(hl|hd|Hd|HD)\"", open(sys.argv[1]).read())
most, count = 0, {}
for x, glyph in uses:
    if glyph == "hl":
        count[x] = count.get(x, 0) + 1
    else:
        most = max(most, count.pop(x, 0))
print(most)' "$1"
  }
  "$varnel" show source 11 --abc climb.abc || fail "varnel show source 11 --abc"
  sed 's/!8va[()]!y\? \?//g' climb.abc >unsigned.abc
  grep -q '!8va(!y ' climb.abc || fail "the tune has no 8va"
  for f in climb unsigned; do
    abcm2ps -g -O "$f.svg" "$f.abc" >"$f.log" 2>&1 || fail "abcm2ps on $f.abc: $(cat "$f.log")"
    ! grep -qi "error\|warning" "$f.log" || fail "abcm2ps on $f.abc: $(cat "$f.log")"
  done
  # Under 8va its highest note, C7, is drawn as C6, on two ledger lines;
  # without the sign it stands on five.
  same "abcm2ps draws the tune under 8va at most two ledger lines from the staff" \
    "$(most_ledger_lines climb001.svg)" 2
  same "abcm2ps draws it without the sign up to five ledger lines away" "$(most_ledger_lines unsigned001.svg)" 5
  ;;
musescore)
  need mscore3
  export QT_QPA_PLATFORM=offscreen
  for t in "${targets[@]}"; do
    "$varnel" show $t --musicxml score.musicxml || fail "varnel show $t --musicxml"
    mscore3 -o from-score.mid score.musicxml >/dev/null 2>&1 || fail "mscore3 on $t"
    [ -s from-score.mid ] || fail "mscore3 wrote no MIDI for $t"
    same "MuseScore plays the keys of $t" "$(our_notes $t)" "$("$python" "$here/midi_notes.py" from-score.mid keys)"
    "$varnel" play $t --midi ours.mid --tempered
    same "MuseScore keeps the durations of $t" "$("$python" "$here/midi_notes.py" ours.mid lengths)" \
      "$("$python" "$here/midi_notes.py" from-score.mid lengths)"
  done
  # What MuseScore makes of the key, the clef and the octave signs: the first
  # source melody in F major (one flat), the high tune under 15ma, the low
  # one in the bass clef; its MIDI of them plays our keys.
  # mscore_field FILE ELEMENT CHILD: the CHILD values inside each ELEMENT.
  mscore_field() {
    "$python" -c 'import re,sys; t=open(sys.argv[1]).read(); print(*re.findall("<%s>.*?<%s>(-?\\w+)</" % (sys.argv[2], sys.argv[3]), t, re.S))' "$@"
  }
  # mscore_reads WHAT TARGET ELEMENT CHILD EXPECTED: MuseScore, given the
  # score of TARGET (WHAT), writes EXPECTED as the CHILD of its ELEMENT.
  mscore_reads() {
    # shellcheck disable=SC2086
    "$varnel" show $2 --musicxml read.musicxml && mscore3 -o read.mscx read.musicxml >/dev/null 2>&1 ||
      fail "mscore3 on $1"
    same "MuseScore reads $1" "$(mscore_field read.mscx "$3" "$4")" "$5"
  }
  every_range
  mscore_reads "source 1 in F major" "source 1" KeySig accidental -1
  mscore_reads "the high tune under 15ma" "source 6" Ottava subtype 15ma
  climbing
  mscore_reads "the climbing tune under one 8va" "source 11" Ottava subtype 8va
  mscore_reads "the low tune in the bass clef" "source 7" Clef concertClefType F
  for t in "${ranges[@]}"; do
    "$varnel" show $t --musicxml score.musicxml && mscore3 -o from-score.mid score.musicxml >/dev/null 2>&1 ||
      fail "mscore3 on $t"
    same "MuseScore plays the keys of $t" "$(our_notes $t)" "$("$python" "$here/midi_notes.py" from-score.mid keys)"
  done
  # Our MIDI as MuseScore reads it: quarters, halves and wholes in 4/4, no
  # tuplets, each BESM-4 melody in its key.
  "$varnel" play besm4 --midi four.mid && mscore3 -o four.mscx four.mid >/dev/null 2>&1 ||
    fail "mscore3 on our MIDI"
  same "MuseScore reads our MIDI in 4/4" "$(mscore_field four.mscx TimeSig sigN) $(mscore_field four.mscx TimeSig sigD)" "4 4"
  same "MuseScore reads our MIDI without tuplets" "$(grep -c '<Tuplet' four.mscx)" "0"
  same "MuseScore reads our MIDI in the BESM-4 melodies' keys" "$(mscore_field four.mscx KeySig accidental)" "5 4 -5 2"
  # A score MuseScore wrote, from our MIDI, read back as MusicXML and .mxl.
  "$varnel" play source 5 --midi five.mid
  mscore3 -o five.musicxml five.mid >/dev/null 2>&1 && mscore3 -o five.mxl five.mid >/dev/null 2>&1 ||
    fail "mscore3 saving MusicXML"
  same "MuseScore's MusicXML of source 5 reads back" "$(notes five.musicxml)" "$(notes five.mid)"
  same "MuseScore's .mxl of source 5 reads back" "$(notes five.mxl)" "$(notes five.mid)"
  ;;
roundtrip)
  # Each source melody N given exported as MIDI, MusicXML and ABC imports
  # as itself.
  import_as_themselves() {
    local n f expected
    for n in "$@"; do
      expected=$("$varnel" play source $n --midi m.mid --musicxml m.musicxml --abc m.abc >/dev/null &&
        awk -v row=$n 'NR == row { $1 = $1; print }' Muz72IN.TXT | tr -d '\r')
      for f in m.mid m.musicxml m.abc; do
        same "source $n exported as $f imports as itself" "$(notes $f)" "$expected"
      done
    done
  }
  import_as_themselves 1 3 11
  # Into the file: the row written, the others byte for byte as they were.
  "$varnel" play source 4 --midi four.mid
  before=$(md5sum <Muz72IN.TXT)
  "$varnel" import four.mid --row 9 >/dev/null || fail "import --row 9"
  same "row 9 now holds source 4" "$("$varnel" import four.mid --json | "$python" -c 'import json,sys; print(*json.load(sys.stdin)["tunes"][0]["melody"])')" \
    "$(awk 'NR == 9 { $1 = $1; print }' Muz72IN.TXT | tr -d '\r')"
  same "the other rows are unchanged" "$(sed 9d Muz72IN.TXT | md5sum)" "$(sed 9d "$data/Muz72IN.TXT" | md5sum)"
  [ "$before" != "$(md5sum <Muz72IN.TXT)" ] || fail "the file did not change"
  # Under octave signs, in the bass clef, in keys of flats and sharps.
  every_range
  climbing
  import_as_themselves 6 7 10 11 5 8
  ;;
fluidsynth)
  need fluidsynth
  font=/usr/share/sounds/sf2/FluidR3_GM.sf2
  [ -f "$font" ] || { echo "SKIP: fluid-soundfont-gm is not installed"; exit 77; }
  # Source melody 1 holds every note 1..60.
  { seq -s ' ' 1 60 | tr -d '\n'; echo " 1 2 3 4"; tail -n +2 "$data/Muz72IN.TXT"; } >Muz72IN.TXT
  "$varnel" play source 1 --wav all.wav --midi tuned.mid || fail "varnel play --wav --midi"
  "$varnel" play source 1 --midi tempered.mid --tempered || fail "varnel play --tempered"
  # The square lead of this soundfont beats between two detuned layers, which
  # blurs its pitch; its drawbar organ holds a steady one. The program change
  # is the only byte that differs.
  for f in tuned tempered; do
    "$python" -c "import sys; b=bytearray(open('$f.mid','rb').read()); i=b.index(bytes([0xC0,80])); b[i+1]=16; open('$f-organ.mid','wb').write(b)"
    fluidsynth -ni -C0 -R0 -q -r 44100 -F "$f.wav" "$font" "$f-organ.mid" >/dev/null 2>&1 ||
      fail "fluidsynth on $f"
  done
  "$python" "$here/../sound/midi_pitch_check.py" all.wav tuned.wav tempered.wav 60 1 | tail -1
  "$python" "$here/../sound/midi_pitch_check.py" all.wav tuned.wav tempered.wav 60 1 >/dev/null ||
    fail "a note's bend misses the program's frequency by more than a cent"
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
[ "$failures" -eq 0 ]
