#pragma once

#include <functional>
#include <string>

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
