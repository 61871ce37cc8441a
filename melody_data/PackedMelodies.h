// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "melody_data/MuzTypeUnit.h"

// Many melodies of the list, each in 64 bytes: a note of 0..254 takes one
// byte. The rare melody with a note outside that (a list edited by hand
// holds any integers) is kept whole beside them, its bytes all marked. The
// bytes lie in blocks: the melodies of another set are taken over with its
// blocks, without a copy (Take).
class PackedMelodies {
  public:
    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }

    // Notes at positions 1..64: notes[0..63].
    void Append(const std::int32_t* notes);
    void Append(const TMelod& melody) { Append(&melody[1]); }
    // count notes of 0..254 each, melody after melody: a melody begun is
    // kept whole once the rest of its notes has been appended.
    void AppendNotes(const std::uint8_t* notes, std::size_t count);
    // Copies those of others from index first on.
    void AppendFrom(const PackedMelodies& others, std::size_t first);
    void Append(const PackedMelodies& others) { AppendFrom(others, 0); }
    // Takes over all of others, which is left empty.
    void Take(PackedMelodies&& others);
    TMelod At(std::size_t index) const;
    bool Holds(std::size_t index, const TMelod& melody) const;
    void Replace(std::size_t index, const TMelod& melody);
    // Keeps the first count melodies.
    void Truncate(std::size_t count);
    // Room for count melodies more without moving them again.
    void Reserve(std::size_t count);
    void Clear();

  private:
    static constexpr std::uint8_t Wide = 255;
    std::uint8_t* NotesOf(std::size_t index);
    const std::uint8_t* NotesOf(std::size_t index) const;
    std::vector<std::uint8_t>& Last();

    std::vector<std::vector<std::uint8_t>> blocks_; // whole melodies, but the last
    std::vector<std::size_t> firsts_;               // the index of each block's first melody
    std::unordered_map<std::size_t, TMelod> wide_;
};
