#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a warning from man-db (groff) and from
# mandoc's checker, and their NAME section is one whatis(1) can index.
# Usage: pages_render_cleanly.sh PAGE...
set -uo pipefail
# The pages quote the windows' Russian captions: they render in a UTF-8
# locale, as a user's terminal has, where the C locale would drop them.
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

for page in "$@"; do
  name=$(basename "$page" .1)

  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $page: $warnings"
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  # A page that man could not read renders to nothing or to roff left as text.
  grep -q '^NAME$' <<<"$rendered" || fail "man -l $page shows no NAME section"
  if grep -n '^\.[A-Za-z]\|\\f' <<<"$rendered"; then
    fail "man -l $page shows roff requests as text"
  fi
  wide=$(while IFS= read -r line; do [ ${#line} -le 80 ] || printf '%s\n' "$line"; done \
    <<<"$rendered")
  [ -z "$wide" ] || fail "man -l $page has lines wider than 80 columns: $wide"

  lint=$(mandoc -T lint -W warning "$page" 2>&1)
  [ $? -eq 0 ] && [ -z "$lint" ] || fail "mandoc -T lint on $page: $lint"

  whatis=$(lexgrog "$page" 2>&1)
  case $whatis in
    *"\"$name - "*) ;;
    *) fail "lexgrog $page: $whatis" ;;
  esac

  [ "$failures" -eq 0 ] && echo "ok: $page"
done

[ "$failures" -eq 0 ]
