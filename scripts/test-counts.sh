# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by run-tests.sh: the counts of what the test command ran, for its
# last line. Each run's output goes to the terminal as it comes and to a log;
# the logs are counted at the end, however the command ends.

# counted LOG COMMAND...: runs COMMAND with its output (standard error too)
# shown and kept in LOG, and ends as COMMAND ends.
counted() {
    local log=$1
    shift
    local statuses
    # The statuses are taken at once, whether or not the pipeline failed and
    # whatever errexit and pipefail say, and COMMAND's is the one that counts.
    "$@" 2>&1 | tee "$log" && statuses=("${PIPESTATUS[@]}") || statuses=("${PIPESTATUS[@]}")
    [ "${statuses[1]}" -eq 0 ] || return "${statuses[1]}"
    return "${statuses[0]}"
}

# count_results LOG...: prints "N passed, N failed" over the logs, or nothing
# when none of them got as far as a result. In a ctest log the summary
# "P% tests passed, F tests failed out of T" gives the failures, which
# take in the tests that could not run, and the total; the tests that skipped
# themselves are in the total but neither passed nor failed. In the fuzzers'
# log each target ends with "TARGET: no fault found" or "TARGET: FAILED".
count_results() {
    local passed=0 failed=0 counted=0 log summary total failures skipped
    for log in "$@"; do
        [ -f "$log" ] || continue
        # The last summary of the log and the tests skipped after it: a
        # failed test's output, shown before the summary, may hold anything.
        summary=$(awk '
            match($0, /^[0-9]+% tests? passed, [0-9]+ tests? failed out of [0-9]+$/) {
                split($0, word, " "); failures = word[4]; total = word[NF]; skipped = 0; seen = 1
                next
            }
            seen && /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/ { ++skipped }
            END { if (seen) print failures, total, skipped }' "$log")
        if [ -n "$summary" ]; then
            read -r failures total skipped <<<"$summary"
            passed=$((passed + total - failures - skipped))
            failed=$((failed + failures))
            counted=1
        fi
        # grep -c ends with 1 where it counts none, which errexit would take
        # for a failure.
        if grep -Eq '^[A-Za-z0-9_]+: (no fault found|FAILED)$' "$log"; then
            passed=$((passed + $(grep -Ec '^[A-Za-z0-9_]+: no fault found$' "$log" || true)))
            failed=$((failed + $(grep -Ec '^[A-Za-z0-9_]+: FAILED$' "$log" || true)))
            counted=1
        fi
    done
    if [ "$counted" -eq 1 ]; then
        echo "$passed passed, $failed failed"
    fi
}
