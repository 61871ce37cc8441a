#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The comparison of varnel's page with its --help fails for each kind of
# drift between them: a page changed in one place, or a help text that has
# gained a command, target or option the page lacks.
# Usage: page_check_catches_drift.sh CHECK VARNEL PAGE
set -uo pipefail

check=$1
varnel=$2
page=$3
# The page is in English; the help is compared in English.
export LANGUAGE=en
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Each case: what drifts, then a sed script applied to the page.
page_cases=(
  "a command missing from the synopsis|/^.fBvarnel tones/d"
  "a command missing from COMMANDS|/^.fBread.fR .fIK/s/read/reed/"
  "a target missing|/^.B besm4$/s/besm4/besm5/"
  "an option missing from OPTIONS|/^.B .*-json$/d"
  "an option the help lacks|s/^.B .*-append$/.B \\\\-\\\\-loud/"
  "an exit code changed|s/^.B 217$/.B 218/"
  "an exit code missing|/^.B 143$/s/143/1/"
  "another version|/^.TH/s/1\\.0\\.1/1.0.2/"
  "the help command missing|/^.fBvarnel help/d"
  "an option of a command's help missing from its entry|/^.BR .-.-minstat ,$/d"
  "an option that a command's help lacks in its entry|s/^is added to the list once the files are written.$/is added to the list once the files are written; no --json./"
)
for entry in "${page_cases[@]}"; do
  what=${entry%%|*}
  script=${entry#*|}
  sed -e "$script" "$page" >"$work/varnel.1"
  if cmp -s "$page" "$work/varnel.1"; then
    echo "FAIL: the case '$what' did not change the page"
    failures=$((failures + 1))
  elif "$check" "$varnel" "$work/varnel.1" >/dev/null; then
    echo "FAIL: '$what' went unnoticed"
    failures=$((failures + 1))
  else
    echo "ok: $what is found"
  fi
done

# Each case: what drifts, then a sed script applied to the help text.
help_cases=(
  "a command the page lacks|/^commands:/a\\  mix K L             mix two melodies"
  "a target the page lacks|/^targets:/a\\  all                 every melody"
  "an option the page lacks|s/--version  /--verbose  /"
  "an exit code the page lacks|s/217 start-up failed/217 start-up failed, 3 busy/"
)
# Each case: what drifts, then a sed script applied to one command's help
# ("varnel help play").
command_help_cases=(
  "an option of play's help the page lacks|s/--midi FILE  /--loud FILE  /"
)
for entry in "${help_cases[@]}"; do
  what=${entry%%|*}
  script=${entry#*|}
  fake="$work/fake-varnel"
  {
    echo '#!/usr/bin/env bash'
    echo "if [ \"\$1\" = --help ] && [ \$# -eq 1 ]; then \"$varnel\" --help | sed -e '$script'; else exec \"$varnel\" \"\$@\"; fi"
  } >"$fake"
  chmod +x "$fake"
  if [ "$("$fake" --help)" = "$("$varnel" --help)" ]; then
    echo "FAIL: the case '$what' did not change the help"
    failures=$((failures + 1))
  elif "$check" "$fake" "$page" >/dev/null; then
    echo "FAIL: '$what' went unnoticed"
    failures=$((failures + 1))
  else
    echo "ok: $what is found"
  fi
done

for entry in "${command_help_cases[@]}"; do
  what=${entry%%|*}
  script=${entry#*|}
  fake="$work/fake-varnel"
  {
    echo '#!/usr/bin/env bash'
    echo "if [ \"\$*\" = 'help play' ] || [ \"\$*\" = 'play --help' ]; then \"$varnel\" \"\$@\" | sed -e '$script'; else exec \"$varnel\" \"\$@\"; fi"
  } >"$fake"
  chmod +x "$fake"
  if [ "$("$fake" help play)" = "$("$varnel" help play)" ]; then
    echo "FAIL: the case '$what' did not change the help"
    failures=$((failures + 1))
  elif "$check" "$fake" "$page" >/dev/null; then
    echo "FAIL: '$what' went unnoticed"
    failures=$((failures + 1))
  else
    echo "ok: $what is found"
  fi
done

# And the untouched pair passes.
"$check" "$varnel" "$page" >/dev/null || { echo "FAIL: the page and the help differ"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
