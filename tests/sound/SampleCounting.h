// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "sound/SampleSink.h"

// Keeps every sample, with the size of each write.
class VectorSink : public SampleSink {
  public:
    void Write(const float* samples, std::size_t count) override {
        samples_.insert(samples_.end(), samples, samples + count);
        // The sizes add up to the length of samples_, so the bounds of each write can be found
        // again.
        writes_.push_back(count);
    }
    std::vector<float> samples_;
    std::vector<std::size_t> writes_;
};

// Sign changes between samples first..last-1, skipping exact zeros.
inline int CountZeroCrossings(const std::vector<float>& s, std::size_t first, std::size_t last) {
    int crossings = 0;
    float previous = 0.0f;
    for (std::size_t i = first; i < last; ++i) {
        // The previous sign is kept across zeros: 0.5, 0, -0.5 counts as one crossing.
        if (s[i] == 0.0f)
            continue;
        // A previous value of 0 means no nonzero sample has been met yet, so the first one counts
        // nothing.
        if (previous != 0.0f && (previous < 0.0f) != (s[i] < 0.0f))
            ++crossings;
        previous = s[i];
    }
    return crossings;
}

// Largest absolute value in first..last-1, or 0 for an empty range.
inline float PeakOf(const std::vector<float>& s, std::size_t first, std::size_t last) {
    float peak = 0.0f;
    for (std::size_t i = first; i < last; ++i)
        peak = std::fmax(peak, std::fabs(s[i]));
    return peak;
}
