#!/usr/bin/env bash
# varnel's bash completion, run as bash-completion runs it: for each command
# line of the table, with the cursor at its end, _varnel offers exactly the
# words listed, and all it offers are the commands, targets and options of
# varnel --help. Usage: varnel_completion.sh BASH_COMPLETION COMPLETION_FILE VARNEL
set -uo pipefail

# shellcheck source=/dev/null
source "$1" || exit 1
# shellcheck source=/dev/null
source "$2" || exit 1

if [ "$(complete -p varnel 2>/dev/null)" != "complete -F _varnel varnel" ]; then
  echo "FAIL: the file does not register _varnel for varnel: $(complete -p varnel 2>&1)"
  exit 1
fi

# File names are offered from a folder of our own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures"
touch "$work/melody.wav" "$work/roll.svg" "$work/notes.txt"
cd "$work" || exit 1

files="melody.wav notes.txt pictures roll.svg"
compose="--append --minstat --order --ranks"

# Each case: the command line up to the cursor, then the words offered,
# sorted.
cases=(
  "varnel |--help --version compose explain play read show sweep tones"
  "varnel pl|play"
  "varnel --|--help --version"
  "varnel s|show sweep"
  "varnel sw|sweep"
  "varnel compose |$compose"
  "varnel compose --|$compose"
  "varnel compose --append --|--minstat --order --ranks"
  "varnel compose --order |1 2"
  "varnel compose --minstat |"
  "varnel compose --ranks |"
  "varnel explain --|$compose --json"
  "varnel explain --json --order 2 --|--append --minstat --ranks"
  "varnel sweep --|$compose --json --svg"
  "varnel sweep --order 1,2 --json --|--append --minstat --ranks --svg"
  "varnel sweep --svg |$files"
  "varnel sweep --append |"
  "varnel sweep --append 5 --|--json --minstat --order --ranks --svg"
  "varnel read |"
  "varnel read 3 |"
  "varnel tones |besm4 list new source"
  "varnel play |besm4 list new source"
  "varnel show |besm4 list new source"
  "varnel play s|source"
  "varnel play source |1 10 11 2 3 4 5 6 7 8 9"
  "varnel play source 1|1 10 11"
  "varnel play source 3 --|--midi --wav"
  "varnel play list |"
  "varnel play list 2 |--midi --wav"
  "varnel play new --|$compose --midi --wav"
  "varnel play new --order 1 --wav out.wav --|--append --midi --minstat --ranks"
  "varnel play besm4 --|--midi --wav"
  "varnel show new --|$compose --png --svg"
  "varnel show besm4 --|--png --svg"
  "varnel show besm4 --svg roll.svg --|--png"
  "varnel tones new --|$compose"
  "varnel tones besm4 --|"
  "varnel tones source 2 --|"
  "varnel play besm4 --wav |$files"
  "varnel play list 1 --midi |$files"
  "varnel show besm4 --svg |$files"
  "varnel show new --png |$files"
  "varnel show besm4 --svg r|roll.svg"
  "varnel play besm4 --wav pic|pictures"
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

# What varnel --help lists is what the completion offers.
help=$("$3" --help)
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
compare "options" "$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z]*' | sorted_line)" \
  "$(for line in 'varnel --' 'varnel explain --' 'varnel play new --' 'varnel show new --' \
                 'varnel sweep --'; do
       offered "$line" | tr ' ' '\n'; echo
     done | sorted_line)"

[ "$failures" -eq 0 ]
