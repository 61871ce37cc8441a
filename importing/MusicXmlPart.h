// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <libxml/tree.h>

#include "importing/SourceLines.h"

// An element's text as a number, `otherwise` when it has none or is not one
// as a whole; a number that is not finite is refused (RefuseTuneNumber).
double MusicXmlNumber(const xmlNode* node, double otherwise = 0);

// A MusicXML part read a measure at a time, so that only the measure being
// read is held as elements: each voice's notes, bar after bar.
class PartReader {
  public:
    void Measure(const xmlNode* measure);
    // Each voice's bars, every voice with every bar (empty where it is
    // silent), so that the voices' bars stay in step and their repeats are
    // played alike. unpitchedOnly: the part has unpitched notes and no
    // pitched ones.
    std::map<std::string, SourceBars> Finish(bool& unpitchedOnly);

  private:
    // A measure's length and repeat marks, as its voices share them.
    struct Marks {
        double length = 0;
        bool repeatStart = false;
        int repeatEnd = 0;
        std::vector<int> endings;
    };
    struct Cursor {
        double at = 0;
        double longest = 0;
    };
    void Barline(const xmlNode* item, Marks& marks);
    void Note(const xmlNode* item, Cursor& cursor);
    // The voice's bar of the measure being read, made when it is first met.
    SourceBar& BarOf(SourceBars& voice);

    double divisions_ = 1;
    bool anyPitched_ = false;
    bool anyUnpitched_ = false;
    std::map<std::string, double> lastOnset_; // per voice, for chords
    std::vector<Marks> marks_;                // each measure's
    std::map<std::string, SourceBars> voices_;
};
