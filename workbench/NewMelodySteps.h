// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "melody_data/ComposerSettings.h"
#include "melody_data/MelodyFiles.h"
#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneOutput.h"
#include "synthesis/CompositionObserver.h"

// The section of new melodies: choose the order, compose, play and append.
// Composing is two steps because the window converts the ranks only after
// the MinStat correction has taken effect, message included: a rank that
// does not convert stops the command between the two.

// The steps whose ranks the user gives (steps 2 to 8 of the order) and the
// settings' texts are the composer's settings (ComposerSettings.h).
using StepRanks = std::array<std::int32_t, RankedStepCount>; // steps 2..8

// NomerPosled = number, then ReadPosled: 1 reads the first order, every
// other number the second one and becomes 2. File errors propagate.
void ApplyOrder(MelodyState& state, std::int32_t number);

// MinStat = minStat, where a number below 1 becomes 1 after its message.
// Returns whether it was corrected, so that the front end can show the 1.
bool CorrectMinStat(MelodyState& state, std::int32_t minStat, const ShowMessageFn& showMessage);

// The order box's text converted and applied, as the window does on its
// activation and on "Применить". EConvertError and file errors propagate.
void ApplyOrderText(MelodyState& state, const std::string& text);

// "Формировать" on the boxes' texts, up to the composition: MinStat is
// converted and corrected first (its message shown, then minStatCorrected
// called, so that the box can show the 1), and only then are the ranks
// converted, as rankTexts gives them at that moment. A text that does not
// convert propagates EConvertError with what came before in effect.
StepRanks ConvertComposeTexts(MelodyState& state, const std::string& minStat,
                              const std::function<RankTexts()>& rankTexts,
                              const ShowMessageFn& showMessage,
                              const std::function<void()>& minStatCorrected = {});

// The whole sequence on texts, as a user goes through it in the window: the
// order applied (the window's activation does that), then
// ConvertComposeTexts and ComposeWithRanks, telling observer, when given,
// every choice of the composer.
void ComposeFromTexts(MelodyState& state, const ComposeTexts& texts,
                      const ShowMessageFn& showMessage, CompositionObserver* observer = nullptr);

// NomerMax 1 for every step, ranks for steps 2..8 as given (no range is
// imposed), then ComposeMelodNew on the order and MinStat in effect.
void ComposeWithRanks(MelodyState& state, const StepRanks& ranks);
// The same, telling observer every choice of the composer (CompositionReport.h).
void ComposeWithRanks(MelodyState& state, const StepRanks& ranks, CompositionObserver& observer);

// The tone reset, then MelodNew: 64 notes of 400 ms.
void PlayNewMelody(MelodyState& state, ToneOutput& output);

// AppendMelodNew, then the confirmation. A failed append propagates its
// file error and confirms nothing.
void AppendNewMelody(MelodyState& state, const ShowMessageFn& showMessage);
