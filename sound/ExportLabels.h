// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What an export says about itself, so that a file found later tells which
// melody it holds and how it was made. An empty field is left out of the file.
struct ExportLabels {
    std::string title;   // the melody, as its picture names it: "Исходная мелодия 3"
    std::string comment; // the settings a new melody was composed with
    std::string software; // the program and its version: "VarnelKompozitor 1.0.1"
};
