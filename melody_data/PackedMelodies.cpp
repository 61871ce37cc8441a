// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/PackedMelodies.h"

#include <algorithm>

void PackedMelodies::Append(const std::int32_t* notes) {
    const bool narrow =
        std::all_of(notes, notes + MelodyLength, [](std::int32_t n) { return n >= 0 && n < Wide; });
    if (!narrow) {
        TMelod melody{};
        std::copy(notes, notes + MelodyLength, melody.begin() + 1);
        wide_[Size()] = melody;
        notes_.insert(notes_.end(), MelodyLength, Wide);
        return;
    }
    const std::size_t at = notes_.size();
    notes_.resize(at + MelodyLength);
    for (int p = 0; p < MelodyLength; ++p)
        notes_[at + static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(notes[p]);
}

void PackedMelodies::AppendNotes(const std::uint8_t* notes, std::size_t count) {
    notes_.insert(notes_.end(), notes, notes + count);
}

void PackedMelodies::AppendFrom(const PackedMelodies& others, std::size_t first) {
    const std::size_t before = Size();
    if (first >= others.Size())
        return;
    notes_.insert(notes_.end(),
                  others.notes_.begin() + static_cast<std::ptrdiff_t>(first * MelodyLength),
                  others.notes_.end());
    for (const auto& [index, melody] : others.wide_)
        if (index >= first)
            wide_[before + index - first] = melody;
}

void PackedMelodies::Replace(std::size_t index, const TMelod& melody) {
    PackedMelodies one;
    one.Append(melody);
    std::copy(one.notes_.begin(), one.notes_.end(),
              notes_.begin() + static_cast<std::ptrdiff_t>(index * MelodyLength));
    wide_.erase(index);
    if (!one.wide_.empty())
        wide_[index] = one.wide_.begin()->second;
}

TMelod PackedMelodies::At(std::size_t index) const {
    const std::uint8_t* notes = notes_.data() + index * MelodyLength;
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

void PackedMelodies::Truncate(std::size_t count) {
    if (count >= Size())
        return;
    notes_.resize(count * MelodyLength);
    std::erase_if(wide_, [count](const auto& entry) { return entry.first >= count; });
}

void PackedMelodies::Clear() {
    notes_.clear();
    wide_.clear();
}
