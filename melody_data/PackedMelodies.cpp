// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/PackedMelodies.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Keeps melodies as runs of MelodyLength bytes in a list of blocks, with a full copy in wide_ of a
// melody that has a note a byte cannot hold. Appending goes to the end of the last block, while
// Take moves in another set's blocks. firsts_ runs parallel to blocks_, so the two must change
// together. Keys of wide_ are melody indexes over the whole set, so whatever shifts, replaces or
// drops melodies must adjust them too.
std::size_t PackedMelodies::Size() const {
    return blocks_.empty() ? 0 : firsts_.back() + blocks_.back().size() / MelodyLength;
}

std::vector<std::uint8_t>& PackedMelodies::Last() {
    if (blocks_.empty()) {
        blocks_.emplace_back();
        firsts_.push_back(0);
    }
    return blocks_.back();
}

const std::uint8_t* PackedMelodies::NotesOf(std::size_t index) const {
    // The block is the last one starting at or before index, which must be below Size(). With
    // firsts_ 0, 10, 25, index 12 gives block 1, melody 2 in it.
    const std::size_t block =
        static_cast<std::size_t>(std::upper_bound(firsts_.begin(), firsts_.end(), index) -
                                 firsts_.begin()) -
        1;
    return blocks_[block].data() + (index - firsts_[block]) * MelodyLength;
}

std::uint8_t* PackedMelodies::NotesOf(std::size_t index) {
    return const_cast<std::uint8_t*>(std::as_const(*this).NotesOf(index));
}

void PackedMelodies::Append(const std::int32_t* notes) {
    // Taken before any bytes are added, since Size() then counts this melody too.
    const std::size_t index = Size();
    std::vector<std::uint8_t>& last = Last();
    const bool narrow =
        std::all_of(notes, notes + MelodyLength, [](std::int32_t n) { return n >= 0 && n < Wide; });
    if (!narrow) {
        TMelod melody{};
        std::copy(notes, notes + MelodyLength, melody.begin() + 1);
        wide_[index] = melody;
        // Marking every byte keeps later melodies at their offsets and lets At test only the
        // first.
        last.insert(last.end(), MelodyLength, Wide);
        return;
    }
    const std::size_t at = last.size();
    last.resize(at + MelodyLength);
    for (int p = 0; p < MelodyLength; ++p)
        last[at + static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(notes[p]);
}

void PackedMelodies::AppendNotes(const std::uint8_t* notes, std::size_t count) {
    std::vector<std::uint8_t>& last = Last();
    last.insert(last.end(), notes, notes + count);
}

void PackedMelodies::AppendFrom(const PackedMelodies& others, std::size_t first) {
    for (std::size_t i = first; i < others.Size(); ++i)
        Append(others.At(i));
}

void PackedMelodies::Take(PackedMelodies&& others) {
    // Read once, because Size() grows with each block pushed below.
    const std::size_t before = Size();
    for (std::size_t b = 0; b < others.blocks_.size(); ++b) {
        if (others.blocks_[b].empty())
            continue;
        // Each block holds whole melodies: the last one's grows no more.
        if (!blocks_.empty() && blocks_.back().empty()) {
            blocks_.pop_back();
            firsts_.pop_back();
        }
        firsts_.push_back(before + others.firsts_[b]);
        blocks_.push_back(std::move(others.blocks_[b]));
    }
    for (const auto& [index, melody] : others.wide_)
        wide_[before + index] = melody;
    others.Clear();
}

TMelod PackedMelodies::At(std::size_t index) const {
    const std::uint8_t* notes = NotesOf(index);
    if (notes[0] == Wide) {
        const auto wide = wide_.find(index);
        if (wide != wide_.end())
            return wide->second;
    }
    TMelod melody{};
    for (int p = 0; p < MelodyLength; ++p)
        melody[static_cast<std::size_t>(p) + 1] = notes[p];
    return melody;
}

bool PackedMelodies::Holds(std::size_t index, const TMelod& melody) const {
    return At(index) == melody;
}

void PackedMelodies::Replace(std::size_t index, const TMelod& melody) {
    PackedMelodies one;
    one.Append(melody);
    std::copy(one.blocks_[0].begin(), one.blocks_[0].end(), NotesOf(index));
    // The old melody may have been wide and the new one not.
    wide_.erase(index);
    if (!one.wide_.empty())
        wide_[index] = one.wide_.begin()->second;
}

void PackedMelodies::Truncate(std::size_t count) {
    if (count >= Size())
        return;
    // The first block stays even for count 0, so back() below is valid. With firsts_ 0, 10, 25 and
    // count 10, only the first block remains, holding ten melodies.
    while (!firsts_.empty() && firsts_.back() >= count && firsts_.size() > 1) {
        firsts_.pop_back();
        blocks_.pop_back();
    }
    blocks_.back().resize((count - firsts_.back()) * MelodyLength);
    std::erase_if(wide_, [count](const auto& entry) { return entry.first >= count; });
}

void PackedMelodies::Reserve(std::size_t count) {
    std::vector<std::uint8_t>& last = Last();
    last.reserve(last.size() + count * MelodyLength);
}

void PackedMelodies::Clear() {
    blocks_.clear();
    firsts_.clear();
    wide_.clear();
}
