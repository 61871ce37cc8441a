// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Whoever wants to know why the composer chose each note: the composer tells
// it every choice as it is made, and nothing else about the composition
// changes. Without an observer the composer does not look for one beyond a
// test per choice.
class CompositionObserver {
  public:
    virtual ~CompositionObserver() = default;

    // A choice of `order` (1, 2 or 3) at `step` has taken `value` with
    // `winningScore`, the score as its rank selection left it; the value is
    // stored at Posled[step]. The choices of one step come in the order they
    // run: the first one, then its fallbacks. A step whose entry names no
    // position runs no choice and is not told.
    virtual void Chose(int step, int order, std::int32_t value, std::int32_t winningScore) = 0;

    // The finished melody has been moved by `shift` so that its lowest note is 1.
    virtual void Shifted(std::int32_t shift) = 0;
};
