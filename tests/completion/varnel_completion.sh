#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# varnel's bash completion, run as bash-completion runs it: for each command
# line of the table, with the cursor at its end, _varnel offers exactly the
# words listed, and all it offers are the commands, targets and options of
# varnel --help. After an export option it offers the files of that kind and
# never a melody file; after read and list, the numbers of the melodies that
# the list holds, as the varnel given counts them.
# Usage: varnel_completion.sh BASH_COMPLETION COMPLETION_FILE VARNEL SAMPLE_DIR
set -uo pipefail

# shellcheck source=/dev/null
source "$1" || exit 1
# shellcheck source=/dev/null
source "$2" || exit 1

if [ "$(complete -p varnel 2>/dev/null)" != "complete -F _varnel varnel" ]; then
  echo "FAIL: the file does not register _varnel for varnel: $(complete -p varnel 2>&1)"
  exit 1
fi

# File names are offered from a folder of our own, a working folder with the
# sample source melodies and orders and a list of three melodies; a link that
# looks like a WAV file leads to the list, and one that looks like an ABC
# tune to the source melodies. The completion runs the varnel
# found on the PATH, the one given.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures" "$work/scores"
touch "$work/melody.wav" "$work/roll.svg" "$work/notes.txt" "$work/tune.mid" \
  "$work/tune.MIDI" "$work/roll.png" "$work/Melody.WAV" "$work/tune.abc" "$work/tune.ly" \
  "$work/tune.musicxml" "$work/tune.xml" "$work/tune.mxl" "$work/Tune.ABC"
sample=$4
cp "$sample/Muz72IN.TXT" "$sample/Posledovatel.TXT" "$work/" || exit 1
# Melodies as the program appends them: a line break, then 64 notes in fields
# of width 3 and nothing after the last.
ones=$(printf '%3d' $(yes 1 | head -n 64))
printf '\r\n%s\r\n%s\r\n%s' "$ones" "$ones" "$ones" >"$work/Muz72Out.TXT"
ln -s Muz72Out.TXT "$work/list.wav"
ln -s Posledovatel.TXT "$work/orders.svg"
ln -s Muz72IN.TXT "$work/sources.abc"
cd "$work" || exit 1
PATH=$(dirname "$(realpath "$3")"):$PATH

dirs="pictures scores"
compose="--append --minstat --order --ranks"
# The files import reads, by their endings in any case, and the folders.
tunes="$dirs Tune.ABC tune.MIDI tune.abc tune.mid tune.musicxml tune.mxl tune.xml"

# Each case: the command line up to the cursor, then the words offered,
# sorted.
cases=(
  "varnel |--help --version compose explain help import play read show sweep tones"
  "varnel pl|play"
  "varnel --|--help --version"
  "varnel s|show sweep"
  "varnel sw|sweep"
  "varnel compose |$compose"
  "varnel compose --|--help $compose"
  "varnel compose --append --|--minstat --order --ranks"
  "varnel compose --order |1 2"
  "varnel compose --minstat |"
  "varnel compose --ranks |"
  "varnel explain --|--help $compose --json"
  "varnel explain --json --order 2 --|--append --minstat --ranks"
  "varnel sweep --|--help $compose --json --svg"
  "varnel sweep --order 1,2 --json --|--append --minstat --ranks --svg"
  "varnel sweep --svg |$dirs roll.svg"
  "varnel sweep --append |"
  "varnel sweep --append 5 --|--json --minstat --order --ranks --svg"
  "varnel read 3 |"
  "varnel tones |besm4 list new source"
  "varnel play |besm4 list new source"
  "varnel show |besm4 list new source"
  "varnel play s|source"
  "varnel play source |1 10 11 2 3 4 5 6 7 8 9"
  "varnel play source 1|1 10 11"
  "varnel play source 3 --|--abc --ly --midi --musicxml --tempered --wav"
  "varnel play list 2 |--abc --ly --midi --musicxml --tempered --wav"
  "varnel play new --|$compose --abc --ly --midi --musicxml --tempered --wav"
  "varnel play new --order 1 --wav out.wav --|--abc --append --ly --midi --minstat --musicxml --ranks --tempered"
  "varnel play besm4 --|--abc --ly --midi --musicxml --tempered --wav"
  "varnel show new --|$compose --abc --ly --musicxml --png --svg"
  "varnel show besm4 --|--abc --ly --musicxml --png --svg"
  "varnel show besm4 --svg roll.svg --|--abc --ly --musicxml --png"
  "varnel import --|--as-written --channel --from --json --part --repeat --rests --row --track --tune --voice --write"
  "varnel import tune.mid --row |"
  "varnel tones new --|$compose"
  "varnel tones besm4 --|"
  "varnel tones source 2 --|"
  "varnel play besm4 --wav |$dirs Melody.WAV melody.wav"
  "varnel play list 1 --midi |$dirs tune.MIDI tune.mid"
  "varnel show besm4 --svg |$dirs roll.svg"
  "varnel show new --png |$dirs roll.png"
  "varnel show besm4 --svg r|roll.svg"
  "varnel play besm4 --wav pic|pictures"
  "varnel play besm4 --wav M|Melody.WAV"
  "varnel play besm4 --wav l|"
  "varnel show besm4 --svg o|"
  "varnel play besm4 --abc |$dirs Tune.ABC tune.abc"
  "varnel play besm4 --ly |$dirs tune.ly"
  "varnel play besm4 --musicxml |$dirs tune.musicxml tune.xml"
  "varnel import |$tunes"
  "varnel import t|tune.MIDI tune.abc tune.mid tune.musicxml tune.mxl tune.xml"
  "varnel import tune.mid |$tunes"
  "varnel import tune.mid --track 2 |$tunes"
  "varnel import tune.mid --row 3 tune.abc --write |$dirs Melody.WAV Muz72IN.TXT Muz72Out.TXT Posledovatel.TXT Tune.ABC list.wav melody.wav notes.txt orders.svg roll.png roll.svg sources.abc tune.MIDI tune.abc tune.ly tune.mid tune.musicxml tune.mxl tune.xml"
  "varnel read |1 2 3"
  "varnel read 2|2"
  "varnel read 4|"
  "varnel play list |1 2 3"
  "varnel show list 3|3"
  "varnel tones list |1 2 3"
  "varnel read -|--help"
  "varnel play -|--help"
  "varnel compose -|--help $compose"
  "varnel compose --order 2 --|--append --minstat --ranks"
  "varnel help |compose explain help import play read show sweep tones"
  "varnel help pl|play"
  "varnel help play |"
  "varnel --help |"
  "varnel --version |"
  "varnel mix |"
  "varnel play everything |"
)

# The words offered for a command line with the cursor at its end, sorted,
# on one line.
offered() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _varnel varnel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed 's|/$||' | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  printf '%s' "${got# }"
}

failures=0
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  expected=${entry#*|}
  got=$(offered "$line")
  want=$(printf '%s\n' $expected | LC_ALL=C sort | tr '\n' ' ')
  want=${want% }
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' offers '$got', expected '$want'"
    failures=$((failures + 1))
  else
    echo "ok: '$line' -> '$got'"
  fi
done

# An empty list holds no melody to offer, and a folder without the source
# melodies, where varnel cannot start, none either.
: >Muz72Out.TXT
for line in "varnel read " "varnel play list "; do
  got=$(offered "$line")
  [ -z "$got" ] || { echo "FAIL: '$line' offers '$got' for an empty list"; failures=$((failures + 1)); }
done
printf '\r\n%s' "$ones" >Muz72Out.TXT
mv Muz72IN.TXT source.txt
got=$(offered "varnel read ")
[ -z "$got" ] || { echo "FAIL: 'varnel read ' offers '$got' without Muz72IN.TXT"; failures=$((failures + 1)); }
mv source.txt Muz72IN.TXT
got=$(offered "varnel read ")
[ "$got" = 1 ] || { echo "FAIL: 'varnel read ' offers '$got' for a list of one"; failures=$((failures + 1)); }

# What varnel --help lists is what the completion offers.
help=$(LANGUAGE=en "$3" --help)
help_entries() {
  printf '%s\n' "$help" | awk -v heading="$1" '
    $0 == heading { inside = 1; next }
    /^$/ { inside = 0 }
    inside && /^  [a-z]/ { print $1 }'
}
sorted_line() { LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'; }
compare() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: varnel --help lists '$2', the completion offers '$3'"
    failures=$((failures + 1))
  else
    echo "ok: $1 as in varnel --help"
  fi
}
compare "commands" "$( (help_entries commands:; echo --help; echo --version) | sorted_line)" \
  "$(offered 'varnel ' | tr ' ' '\n' | sorted_line)"
compare "targets" "$(help_entries targets: | sorted_line)" \
  "$(offered 'varnel show ' | tr ' ' '\n' | sorted_line)"
compare "options" "$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z-]*[a-z]' | sorted_line)" \
  "$(for line in 'varnel --' 'varnel explain --' 'varnel play new --' 'varnel show new --' \
                 'varnel import --' 'varnel sweep --'; do
       offered "$line" | tr ' ' '\n'; echo
     done | sorted_line)"

[ "$failures" -eq 0 ]
