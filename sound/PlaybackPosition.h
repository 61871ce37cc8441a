// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Which request of a play command is heard now, for a view that follows the
// melody as it sounds. A tone output that keeps time offers it through
// ToneOutput::Position().
//
// Requests are counted from 0 in the order the players make them, Tone and
// Rest alike; a note that makes no request (an empty position) has no index.
// The answer follows what is heard, not what was asked for: with a sound
// device, the samples handed to the device less those that its output latency
// still holds; without one, the silent clock that times the requests. Ask from
// the thread that plays, for instance from the pump that keeps the windows
// painting while a melody holds the program.
class PlaybackPosition {
  public:
    virtual ~PlaybackPosition() = default;
    // The request heard now; none before the first one is heard, between two
    // requests, once the last one has ended and after a stop.
    virtual std::optional<std::size_t> HeardRequest() = 0;
};

// The requests of one command on a time line of the output's own, in samples
// or in ms: where each begins and ends. A request of no duration is never
// heard.
class RequestTimeline {
  public:
    // The next request, from start to end; starts do not go back.
    void Add(std::int64_t start, std::int64_t end);
    // Cuts the latest request short at position, as a stop does.
    void EndLatestAt(std::int64_t position);
    std::optional<std::size_t> At(std::int64_t position) const;
    std::size_t Count() const { return starts_.size(); }

  private:
    std::vector<std::int64_t> starts_;
    std::vector<std::int64_t> ends_;
};
