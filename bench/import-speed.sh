#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# varnel import on large files, side by side with a reference in one run
# (alternating, the files in the page cache), as medians and ratios:
#   - MusicXML of 100,000 and of 1,000,000 notes (eight eighths a measure)
#     against "xmllint --stream --noout" of the same file; targets: at most
#     1.5 times xmllint, and varnel's peak memory under 64 MB at both sizes;
#   - a MIDI file of 1,000,000 notes of one key that all overlap (every
#     note-on, then every note-off) against 1,000,000 notes as on/off pairs;
#     target: at most 2 times the pairs.
# Exits 1 when a target is missed.
#
# usage: bench/import-speed.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 5)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-5}
varnel=$build/cli/varnel
[ -x "$varnel" ] || { echo "not built: $varnel" >&2; exit 2; }
command -v xmllint >/dev/null || { echo "xmllint is not installed (libxml2-utils)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../data/Muz72IN.TXT" "$here/../data/Posledovatel.TXT" "$work/"
cd "$work"

python3 - "$varnel" "$rounds" <<'PY'
import os, statistics, struct, sys, time

varnel, rounds = sys.argv[1], int(sys.argv[2])

def score(path, notes):
    steps = "CDEFGAB"
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1">'
                '<part-list><score-part id="P1"><part-name>Lead</part-name></score-part>'
                '</part-list><part id="P1">\n')
        for m in range(notes // 8):
            f.write(f'<measure number="{m + 1}">')
            if m == 0:
                f.write("<attributes><divisions>2</divisions></attributes>")
            for k in range(8):
                i = m * 8 + k
                f.write(f"<note><pitch><step>{steps[i % 7]}</step><octave>{4 + i // 7 % 2}"
                        "</octave></pitch><duration>1</duration><voice>1</voice>"
                        "<type>eighth</type></note>")
            f.write("</measure>\n")
        f.write("</part></score-partwise>\n")

def midi(path, notes, overlapping):
    events = bytearray(b"\x00\x90\x3c\x64")
    if overlapping:
        events += b"\x01\x3c\x64" * (notes - 1) + b"\x01\x3c\x00" * notes
    else:
        events += (b"\x01\x3c\x00\x00\x3c\x64") * (notes - 1) + b"\x01\x3c\x00"
    events += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" +
                struct.pack(">I", len(events)) + events)

def run(argv):
    """Seconds and peak memory (MB) of one run, which must succeed."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return seconds, usage.ru_maxrss / 1024

def compare(label, a, b, rounds):
    times_a, times_b, peak = [], [], 0
    run(a), run(b)  # the files into the page cache
    for _ in range(rounds):
        t, m = run(a)
        times_a.append(t)
        peak = max(peak, m)
        times_b.append(run(b)[0])
    ta, tb = statistics.median(times_a), statistics.median(times_b)
    return ta, tb, ta / tb, peak

xmllint = "/usr/bin/xmllint"
missed = False
print(f"varnel import, {rounds} rounds, medians")
for notes in (100_000, 1_000_000):
    path = f"score-{notes}.musicxml"
    score(path, notes)
    ta, tb, ratio, peak = compare(path, [varnel, "import", path],
                                  [xmllint, "--stream", "--noout", path], rounds)
    ok = ratio <= 1.5 and peak < 64
    missed |= not ok
    print(f"  MusicXML {notes:>9,} notes ({os.path.getsize(path) / 1e6:6.1f} MB): "
          f"varnel {ta * 1e3:7.1f} ms, xmllint --stream {tb * 1e3:7.1f} ms, "
          f"ratio {ratio:4.2f} (at most 1.5), peak {peak:5.1f} MB (under 64)"
          f"{'' if ok else '  MISSED'}")
midi("overlapping.mid", 1_000_000, True)
midi("pairs.mid", 1_000_000, False)
ta, tb, ratio, peak = compare("midi", [varnel, "import", "overlapping.mid"],
                              [varnel, "import", "pairs.mid"], rounds)
ok = ratio <= 2
missed |= not ok
print(f"  MIDI 1,000,000 notes of one key: overlapping {ta * 1e3:7.1f} ms, "
      f"on/off pairs {tb * 1e3:7.1f} ms, ratio {ratio:4.2f} (at most 2), "
      f"peak {peak:5.1f} MB{'' if ok else '  MISSED'}")
sys.exit(1 if missed else 0)
PY
