// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

class PlaybackPosition;

// The one sound operation of the program: a tone of frequencyHz for durationMs,
// returning when the tone has ended. A frequency below 37 Hz is a pause.
class ToneOutput {
  public:
    virtual ~ToneOutput() = default;
    virtual void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) = 0;
    // A silent rest of durationMs (a note that has no pitch of its own).
    virtual void Rest(std::uint32_t durationMs) = 0;

    // True once a stop (PlaybackStop.h) has ended this output's command: its
    // requests return at once from then on, and the players make no more.
    virtual bool Stopped() const { return false; }
    // Which request is heard now (PlaybackPosition.h); null for an output
    // that keeps no time, such as a recorder or a file writer.
    virtual PlaybackPosition* Position() { return nullptr; }
    // True while the output keeps the time of its requests without sounding
    // them, as the sound device does when none could be opened or it went
    // away during the command: what plays then is not heard.
    virtual bool PlaysInSilence() const { return false; }
};
