#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The notes of a standard MIDI file, in the order they start, as the tests
compare them: `keys` prints their keys, `lengths` their durations in
milliseconds, to the nearest 50 (a player may end a note a little early to
detach it from the next), at the file's first tempo. Every channel but 10,
every track.

    midi_notes.py FILE keys|lengths
"""
import sys


def events(data):
    division = int.from_bytes(data[12:14], "big")
    pos, notes, tempo = 14, [], []
    while pos + 8 <= len(data):
        size = int.from_bytes(data[pos + 4:pos + 8], "big")
        if data[pos:pos + 4] != b"MTrk":
            pos += 8 + size
            continue
        i, end, tick, running, open_ = pos + 8, pos + 8 + size, 0, 0, {}
        while i < end:
            delta = 0
            while True:
                b = data[i]; i += 1
                delta = delta << 7 | (b & 0x7F)
                if b < 0x80:
                    break
            tick += delta
            status = data[i]
            if status >= 0x80:
                i += 1
            else:
                status = running
            if status == 0xFF:
                kind, length = data[i], data[i + 1]
                if kind == 0x51:
                    tempo.append(int.from_bytes(data[i + 2:i + 5], "big"))
                i += 2 + length
                continue
            if status in (0xF0, 0xF7):
                i += 1 + data[i]
                continue
            running = status
            size2 = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            a, b = data[i], data[i + 1] if size2 == 2 else 0
            i += size2
            channel = status & 0x0F
            if channel == 9:
                continue
            if status & 0xF0 == 0x90 and b > 0:
                open_.setdefault(a, []).append(len(notes))
                notes.append([tick, a, 0])
            elif status & 0xF0 == 0x80 or (status & 0xF0 == 0x90 and b == 0):
                if open_.get(a):
                    n = notes[open_[a].pop(0)]
                    n[2] = tick - n[0]
        pos = end
    notes.sort(key=lambda n: n[0])
    return division, notes, (tempo or [500000])[0]


def main():
    division, notes, tempo = events(open(sys.argv[1], "rb").read())
    if sys.argv[2] == "keys":
        print(*[n[1] for n in notes])
    else:
        print(*[50 * round(n[2] / division * tempo / 1000 / 50) for n in notes])


if __name__ == "__main__":
    main()
