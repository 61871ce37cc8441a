#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the pitch of every note of a melody in the WAV export (the
program's own sound) and in the MIDI export rendered by fluidsynth, tuned
(with its pitch bends) and tempered (plain keys). Every note is 400 ms; the
pitch of each is found on its middle 240 ms (see pitch).

    midi_pitch_check.py WAV TUNED TEMPERED NOTES LIMIT_CENTS

A soundfont's samples are themselves tuned to a few cents, so the tempered
rendering measures that error for each key: the tuned note's distance from
the WAV's, less its key's own error, is the error of the bend. Prints every
note and the largest errors, and exits 1 if a bend misses by more than
LIMIT_CENTS.
"""
import sys
import wave

import numpy as np


def samples(path):
    with wave.open(path) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype={2: np.int16, 4: np.int32}[width])
    return rate, data.reshape(-1, channels).mean(axis=1).astype(np.float64)


def pitch(signal, rate, expected=None):
    """The fundamental of a steady tone: the strongest peak in the band
    (around `expected` when given) of a Hann-windowed spectrum padded 16
    times, refined by a parabola through the logarithms of its three bins."""
    size = 16 * len(signal)
    mag = np.abs(np.fft.rfft(signal * np.hanning(len(signal)), size)) + 1e-12
    freqs = np.fft.rfftfreq(size, 1 / rate)
    lo, hi = (150, 8000) if expected is None else (expected * 0.9, expected * 1.1)
    band = (freqs > lo) & (freqs < hi)
    k = int(np.argmax(np.where(band, mag, 0)))
    a, b, c = np.log(mag[k - 1]), np.log(mag[k]), np.log(mag[k + 1])
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / size


def cents(f, reference):
    return 1200 * np.log2(f / reference)


def main():
    wav, tuned, tempered = sys.argv[1:4]
    count, limit = int(sys.argv[4]), float(sys.argv[5])
    rendered = [samples(path) for path in (wav, tuned, tempered)]
    worst_raw = worst_bend = 0.0
    for i in range(count):
        f = []
        for rate, signal in rendered:
            start, end = int((i * 0.4 + 0.08) * rate), int((i * 0.4 + 0.32) * rate)
            f.append(pitch(signal[start:end], rate, f[0] if f else None))
        key = round(69 + 12 * np.log2(f[0] / 440))
        tempered_key = 440 * 2 ** ((key - 69) / 12)
        raw = cents(f[1], f[0])
        bend = raw - cents(f[2], tempered_key)
        worst_raw, worst_bend = max(worst_raw, abs(raw)), max(worst_bend, abs(bend))
        print(f"note {i + 1}: {f[0]:.2f} Hz; tuned {raw:+.2f} cents from it, "
              f"the key's own {cents(f[2], tempered_key):+.2f}: the bend misses by {bend:+.3f}")
    print(f"tuned against the WAV: at most {worst_raw:.2f} cents; "
          f"the bends: at most {worst_bend:.3f} cents (limit {limit})")
    return 0 if worst_bend <= limit else 1


if __name__ == "__main__":
    sys.exit(main())
