#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, checks the formatting, builds, and runs every
# test: the whole suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short fuzzing run of the file readers.
# Exits non-zero on any failure. Its last line counts the tests that ran, the
# suite's in both builds and the fuzz targets, as "N passed, N failed", when
# any ran: after a failure too.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-counts.sh
logs=$(mktemp -d)
trap 'status=$?; count_results "$logs"/*.log; rm -rf "$logs"; exit $status' EXIT
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# The programs speak English under an English environment; the suite expects
# their own Russian texts except where a test asks for English itself.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

echo "== formatting"
bash scripts/check-format.sh

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
counted "$logs/1-suite.log" ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=ON -DVARNEL_BUILD_BENCH=OFF -DVARNEL_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    counted "$logs/2-sanitized.log" ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 900

echo "== fuzz the file readers"
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" counted "$logs/3-fuzz.log" bash scripts/run-fuzzers.sh
echo "all tests passed"
