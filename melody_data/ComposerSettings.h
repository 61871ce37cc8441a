// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

// The settings a new melody is composed with, as texts: the one type of the
// composer's settings, which varnel's options fill (TakeComposerSetting,
// cli/CliSupport.h), the synthesis window's boxes hold, and a new melody's
// line names (SettingsLine, pianoroll/TimedMelody.h).

// The steps whose ranks the user gives: steps 2 to 8 of the order.
constexpr int FirstRankedStep = 2;
constexpr int RankedStepCount = 7;

// Every number box of the synthesis window and every rank of its grid start
// at this text, and varnel takes it for an option that is not given.
inline constexpr const char* BoxDefaultText = "1";

// The order's number, MinStat, and the ranks of steps 2..8, as the user typed
// them in the new-melody section's boxes or as varnel's options give them.
// Each is converted with StrToInt when its step comes. A sweep takes the same
// settings, each a list (SweepTexts).
using RankTexts = std::array<std::string, RankedStepCount>;
struct ComposeTexts {
    std::string order = BoxDefaultText;
    std::string minStat = BoxDefaultText;
    RankTexts ranks = {BoxDefaultText, BoxDefaultText, BoxDefaultText, BoxDefaultText,
                       BoxDefaultText, BoxDefaultText, BoxDefaultText};
};
