#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a short while on its
# committed seed corpus: the integer and list readers, and each importer
# (MIDI, MusicXML, .mxl, ABC). Exits non-zero when a fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-10}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DVARNEL_FUZZ=ON -DVARNEL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

run_fuzzer() {
    local target=$1 corpus=$2
    local work
    work=$(mktemp -d)
    cp tests/fuzz/corpus/"$corpus"/* "$work"/
    echo "fuzzing $target for ${seconds}s"
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
            -print_final_stats=0 "$work" >"$build/$target.log" 2>&1; then
        tail -n 40 "$build/$target.log"
        rm -rf "$work"
        echo "$target: FAILED"
        return 1
    fi
    rm -rf "$work"
    echo "$target: no fault found"
}

run_fuzzer fuzz_token_reader tokens
run_fuzzer fuzz_list_reader list
run_fuzzer fuzz_midi_reader midi
run_fuzzer fuzz_musicxml_reader musicxml
run_fuzzer fuzz_mxl_reader mxl
run_fuzzer fuzz_abc_reader abc
