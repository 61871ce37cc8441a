#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ source of the repository is formatted as the
# repository's .clang-format says; lists the files that are not and exits 1.
# Run with --fix to format them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run -Werror)
if [ "${1:-}" = "--fix" ]; then
  mode=(-i)
fi

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if [ ${#sources[@]} -eq 0 ]; then
  echo "check-format.sh: no sources found (not a git checkout?)" >&2
  exit 1
fi

drifted=()
for f in "${sources[@]}"; do
  if ! clang-format "${mode[@]}" "$f" >/dev/null 2>&1; then
    drifted+=("$f")
  fi
done

if [ ${#drifted[@]} -ne 0 ]; then
  echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  exit 1
fi
