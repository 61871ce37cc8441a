#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# varnel's manual page and its --help say the same: the same commands,
# targets and options, the same exit codes and the same version; and each
# command's entry in the page names the options that the command's own help
# ("varnel help COMMAND", the same as "varnel COMMAND --help") names. The page
# is in English, so is the help it is compared with. Usage:
#   varnel_page_matches_help.sh VARNEL PAGE
set -euo pipefail

varnel=$1
page=$2
failures=0

export LANGUAGE=en
help=$("$varnel" --help)
version=$("$varnel" --version)

# A page's source as plain text: escapes for fonts and dashes undone, the
# font macros' names dropped, quotes removed and comments left out.
plain_page() {
  sed -e '/^\.\\"/d' \
      -e 's/\\f[BIRP]//g; s/\\f(CW//g; s/\\-/-/g; s/\\(lq//g; s/\\(rq//g; s/\\ / /g' \
      -e 's/^\.\(B\|I\|BR\|RB\|IR\|RI\|BI\|IB\) //' \
      -e 's/"//g' "$page"
}

# The source lines of one section (.SH NAME up to the next .SH).
section() {
  plain_page | awk -v name="$1" '
    /^\.SH / { inside = (substr($0, 5) == name); next }
    inside { print }'
}

# The first word of every .TP tag of a section, one a line.
tags() {
  section "$1" | awk 'prev == ".TP" { print $1 } { prev = $1 }'
}

# The words of --help's lines indented by two blanks under a heading line
# ("commands:", "targets:") up to the next blank line.
help_entries() {
  printf '%s\n' "$help" | awk -v heading="$1" '
    $0 == heading { inside = 1; next }
    /^$/ { inside = 0 }
    inside && /^  [a-z]/ { print $1 }'
}

same_set() {
  local what=$1 from_help=$2 from_page=$3
  local h p
  h=$(printf '%s\n' "$from_help" | sort -u)
  p=$(printf '%s\n' "$from_page" | sort -u)
  if [ "$h" != "$p" ]; then
    echo "FAIL: $what differ between varnel --help and $page"
    diff <(printf '%s\n' "$h") <(printf '%s\n' "$p") | sed 's/^</  help:/; s/^>/  page:/' |
      grep -v '^[0-9]' || true
    failures=$((failures + 1))
  else
    echo "ok: $what: $(printf '%s' "$h" | tr '\n' ' ')"
  fi
}

help_commands=$(help_entries "commands:")
help_targets=$(help_entries "targets:")
help_options=$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u)
help_codes=$(printf '%s\n' "$help" | sed -n '/^exit codes:/,$p' | grep -o '[0-9][0-9]*' | sort -u)

# Every synopsis line names a command or an option after "varnel", or
# stands for every command ("varnel COMMAND --help").
synopsis_commands=$(section SYNOPSIS | awk '$1 == "varnel" && $2 !~ /^-/ && $2 !~ /^[A-Z]+$/ { print $2 }')
synopsis_options=$(section SYNOPSIS | awk '$1 == "varnel" && $2 ~ /^-/ { print $2 }')
page_options=$( (section SYNOPSIS; section COMMANDS; section TARGETS; section OPTIONS) |
  grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u)

same_set "commands (SYNOPSIS)" "$help_commands" "$synopsis_commands"
same_set "commands (COMMANDS)" "$help_commands" "$(tags COMMANDS)"
same_set "targets (TARGETS)" "$help_targets" "$(tags TARGETS)"
same_set "options (SYNOPSIS, COMMANDS, TARGETS, OPTIONS)" "$help_options" "$page_options"
same_set "options (OPTIONS)" "$help_options" "$(tags OPTIONS)"
same_set "options without a command (SYNOPSIS)" \
  "$(printf '%s\n' "$help" | awk '/^  --/ { print $1 }')" "$synopsis_options"
same_set "exit codes (EXIT STATUS)" "$help_codes" "$(tags 'EXIT STATUS')"

# The source lines of one command's entry in COMMANDS: its tag line and its
# text, up to the next entry.
command_entry() {
  section COMMANDS | awk -v name="$1" '
    prev == ".TP" { inside = ($1 == name) }
    { prev = $1 }
    inside && $0 != ".TP" { print }'
}

# Each command's own help, asked for both ways, and its options in the page.
for command in $help_commands; do
  own=$("$varnel" help "$command" 2>/dev/null)
  if [ "$("$varnel" "$command" --help)" != "$own" ]; then
    echo "FAIL: varnel $command --help is not varnel help $command"
    failures=$((failures + 1))
  fi
  case $own in
  "usage: varnel $command"*) ;;
  *)
    echo "FAIL: varnel help $command does not begin with its usage line: ${own%%$'\n'*}"
    failures=$((failures + 1))
    ;;
  esac
  same_set "options of $command (its help, its entry in COMMANDS)" \
    "$(printf '%s\n' "$own" | grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u)" \
    "$(command_entry "$command" | grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u)"
done

# The page's header names the version that varnel reports.
header_version=$(awk '/^\.TH / { print $5 }' "$page" | tr -d '"')
page_version=$(awk '/^\.TH / { print $6 }' "$page" | tr -d '"')
if [ "varnel $page_version" != "$version" ] || [ "$header_version" != VarnelKompozitor ]; then
  echo "FAIL: the page's header says '$header_version $page_version', varnel says '$version'"
  failures=$((failures + 1))
else
  echo "ok: version $page_version"
fi

[ "$failures" -eq 0 ]
