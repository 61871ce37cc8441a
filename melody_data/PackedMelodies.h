// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "melody_data/MuzTypeUnit.h"

// Many melodies of the list, each in 64 bytes: a note of 0..254 takes one
// byte. The rare melody with a note outside that (a list edited by hand
// holds any integers) is kept whole beside them, its bytes all marked.
class PackedMelodies {
  public:
    std::size_t Size() const { return notes_.size() / MelodyLength; }
    bool Empty() const { return notes_.empty(); }

    // Notes at positions 1..64: notes[0..63].
    void Append(const std::int32_t* notes);
    void Append(const TMelod& melody) { Append(&melody[1]); }
    // count notes of 0..254 each, melody after melody: a melody begun is
    // kept whole once the rest of its notes has been appended.
    void AppendNotes(const std::uint8_t* notes, std::size_t count);
    void Append(const PackedMelodies& others) { AppendFrom(others, 0); }
    // Those of others from index first on.
    void AppendFrom(const PackedMelodies& others, std::size_t first);
    void Replace(std::size_t index, const TMelod& melody);
    TMelod At(std::size_t index) const;
    bool Holds(std::size_t index, const TMelod& melody) const;
    // Keeps the first count melodies.
    void Truncate(std::size_t count);
    // Room for count melodies in all without moving them again.
    void Reserve(std::size_t count) { notes_.reserve(count * MelodyLength); }
    void Clear();

  private:
    static constexpr std::uint8_t Wide = 255;
    std::vector<std::uint8_t> notes_;
    std::unordered_map<std::size_t, TMelod> wide_;
};
