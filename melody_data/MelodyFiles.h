// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/MuzTypeUnit.h"

// Shows a message to the user and returns once it has been acknowledged: a
// modal box in the windows, a line on stderr for the command line.
using ShowMessageFn = std::function<void(const std::string& text)>;

// Reads composition order NomerPosled from the order file into Posled. Every
// number other than 1 reads the second order and becomes 2.
void ReadPosled(MelodyState& state);

// Reads melody NomerMelOutput of the list of composed melodies into
// OutputMelod. A list with fewer melodies keeps its last one, shows a message
// once the list is closed again and then lowers NomerMelOutput to the count
// read.
void ReadOutputMelod(MelodyState& state, const ShowMessageFn& showMessage);

// Appends MelodNew as one more line of the list of composed melodies.
void AppendMelodNew(MelodyState& state);

// Appends the melodies in their order, each as AppendMelodNew writes MelodNew,
// in one open of the list under its lock and one write: either all of them
// reach the file or, after a failure, none does and the list is as it was.
void AppendMelodies(MelodyState& state, const std::vector<TMelod>& melodies);

// Every melody of the list of composed melodies, read in one pass: what
// ReadOutputMelod reads for NomerMelOutput 1, 2, ... up to the number of
// melodies the list holds, under the same lock and token rules, without the
// state's OutputMelod or NomerMelOutput. A read that fails leaves the groups
// before the failing one in `melodies` and the error in `error`: asking
// ReadOutputMelod for any later melody fails with it. An open that fails
// leaves no melody.
struct ListMelodies {
    std::vector<TMelod> melodies; // melody k of the list at [k - 1]
    std::optional<EInOutError> error;
};
ListMelodies ReadAllOutputMelodies(MelodyState& state);
