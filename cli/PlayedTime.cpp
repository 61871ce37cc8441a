// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PlayedTime.h"

#include "texts/Language.h"

// The part of a second is dropped and minutes never roll over into hours: 65999 ms gives 65
// seconds, so "1:05", and 3600000 ms gives "60:00".
std::string MinutesAndSeconds(std::uint64_t ms) {
    const std::uint64_t seconds = ms / 1000;
    const std::uint64_t inMinute = seconds % 60;
    return std::to_string(seconds / 60) + (inMinute < 10 ? ":0" : ":") + std::to_string(inMinute);
}

void PlayedTimeOutput::ShowPlayed() {
    line_.Show(
        TrFormat("сыграно %1 из %2", {MinutesAndSeconds(playedMs_), MinutesAndSeconds(totalMs_)}));
}

void PlayedTimeOutput::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    ShowPlayed();
    output_.Tone(frequencyHz, durationMs);
    // Added only once the output has returned, so the line shows the time before this request.
    playedMs_ += durationMs;
}

void PlayedTimeOutput::Rest(std::uint32_t durationMs) {
    ShowPlayed();
    output_.Rest(durationMs);
    playedMs_ += durationMs;
}
