#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test command's last line counts what ran: ctest's own output of a small
# project made here (a pass, a failure, a test that cannot start, one that
# skips itself, a failure whose output looks like a summary) is counted as
# ctest counts it; the two suites and the fuzz targets add up; a stage that
# ended before its results counts nothing. And run-tests.sh itself, with
# stand-ins for what it runs, ends with the line after success and after a
# failure, and exits as the failing stage did.
# Usage: test_counts.sh SOURCE_DIR
set -uo pipefail
source=$1
source "$source/scripts/test-counts.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
expect() { # expect WHAT GOT WANTED
  [ "$2" = "$3" ] || fail "$1: '$2', not '$3'"
}

mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(counts NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME cannot_start COMMAND /nonexistent/program)
add_test(NAME skips COMMAND sh -c "echo '[  SKIPPED ]'")
set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED")
add_test(NAME looks_like_a_summary COMMAND sh -c
         "echo '100% tests passed, 0 tests failed out of 90'; echo '  9 - other (Skipped)'; exit 1")
add_test(NAME passes_too COMMAND true)
EOF
cmake -S "$work/project" -B "$work/project/build" >/dev/null || fail "the small project does not configure"
counted "$work/suite.log" ctest --test-dir "$work/project/build" --output-on-failure -j2 >"$work/shown"
status=$?
[ "$status" -ne 0 ] || fail "counted ends with 0 after ctest failed"
cmp -s "$work/shown" "$work/suite.log" || fail "counted does not show what it keeps"
grep -q 'looks_like_a_summary' "$work/suite.log" || fail "the log lacks ctest's output"

counted "$work/passing.log" ctest --test-dir "$work/project/build" -R '^passes' >/dev/null ||
  fail "counted fails where ctest passed"
printf 'fuzzing a for 1s\nfuzz_a: no fault found\nfuzzing b for 1s\nfuzz_b: FAILED\n' >"$work/fuzz.log"
printf 'fuzz_a: no fault found\nfuzz_b: no fault found\n' >"$work/fuzz-clean.log"
printf '/tmp/x.cpp:1: error: expected ;\n' >"$work/build-failed.log"

# Each row: the logs, then the line they give.
rows=(
  "suite.log|2 passed, 3 failed"
  "passing.log|2 passed, 0 failed"
  "passing.log suite.log|4 passed, 3 failed"
  "passing.log passing.log fuzz-clean.log|6 passed, 0 failed"
  "suite.log fuzz.log|3 passed, 4 failed"
  "passing.log build-failed.log|2 passed, 0 failed"
  "build-failed.log|"
  "missing.log|"
)
for row in "${rows[@]}"; do
  logs=() wanted=${row#*|}
  for log in ${row%%|*}; do logs+=("$work/$log"); done
  expect "count_results ${row%%|*}" "$(count_results "${logs[@]}")" "$wanted"
done

# counted ends as its command does under errexit and pipefail, as in
# run-tests.sh, and does not end the shell that calls it otherwise.
got=$(bash -c 'set -euo pipefail; source "$1/scripts/test-counts.sh"; counted "$2" sh -c "echo out; exit 7"; echo after' _ "$source" "$work/seven.log")
expect "counted under errexit" "$?" 7
expect "counted's output" "$got" out
got=$(bash -c 'source "$1/scripts/test-counts.sh"; counted "$2" sh -c "exit 5"; echo "status $?"' _ "$source" "$work/five.log")
expect "counted without errexit" "$got" "status 5"

# run-tests.sh with stand-ins: the scripts it calls, cmake and ctest. FAIL_AT
# names the ctest run that fails (build or build-sanitize), or none.
tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin"
cp "$source/scripts/run-tests.sh" "$source/scripts/test-counts.sh" "$tree/scripts/"
for stage in install-deps check-format; do
  printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/$stage.sh"
done
printf '#!/bin/sh\necho "fuzz_token_reader: no fault found"\necho "fuzz_list_reader: no fault found"\n' \
  >"$tree/scripts/run-fuzzers.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
cat >"$work/bin/ctest" <<'EOF'
#!/bin/sh
case "$2" in
  "$FAIL_AT") echo "99% tests passed, 2 tests failed out of 300"; exit 8 ;;
  build) echo "100% tests passed, 0 tests failed out of 700" ;;
  *) echo "100% tests passed, 0 tests failed out of 650" ;;
esac
EOF
chmod +x "$work/bin/cmake" "$work/bin/ctest" "$tree/scripts/"*.sh
run() { # run FAIL_AT: the last two lines and the exit status
  PATH="$work/bin:$PATH" FAIL_AT=$1 bash "$tree/scripts/run-tests.sh" >"$work/out" 2>&1
  echo "$? $(tail -n 2 "$work/out" | tr '\n' '|')"
}
expect "run-tests.sh passing" "$(run none)" "0 all tests passed|1352 passed, 0 failed|"
expect "run-tests.sh, the suite failing" "$(run build)" \
  "8 99% tests passed, 2 tests failed out of 300|298 passed, 2 failed|"
expect "run-tests.sh, the sanitized suite failing" "$(run build-sanitize)" \
  "8 99% tests passed, 2 tests failed out of 300|998 passed, 2 failed|"

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
