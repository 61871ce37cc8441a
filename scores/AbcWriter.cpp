// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include "scores/ScoreWriters.h"

namespace {

// ABC keeps a field on one line.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' || c == '\r' ? ' ' : c;
    return out;
}

// A length in eighths (L:1/8): "" for one, "2", "3/2", "/2" ...
std::string AbcLength(int sixteenths) {
    if (sixteenths % 2 == 0)
        return sixteenths == 2 ? "" : std::to_string(sixteenths / 2);
    return sixteenths == 1 ? "/2" : std::to_string(sixteenths) + "/2";
}

// The pitch: middle C (key 60) is "C", the octave above "c", then "c'",
// below "C,". An accidental stays in force to the end of the bar, and some
// readers apply it to every octave of its letter: so once a letter has had
// an accidental in a bar, every later note of that letter gets its own.
struct AbcBar {
    std::array<bool, 7> marked{};
    std::string Pitch(int key) {
        const ScorePitch pitch = PitchOfKey(key);
        const int letter = (pitch.letter - 'A' + 5) % 7; // C = 0 ... B = 6
        // Characters pushed, not one-letter strings assigned: at -O3 GCC 12
        // takes those assignments for overlapping copies (-Wrestrict).
        std::string text;
        if (pitch.sharp) {
            text.push_back('^');
            marked[static_cast<std::size_t>(letter)] = true;
        } else if (marked[static_cast<std::size_t>(letter)]) {
            text.push_back('=');
        }
        if (pitch.octave >= 5) {
            text += static_cast<char>(pitch.letter - 'A' + 'a');
            text.append(static_cast<std::size_t>(pitch.octave - 5), '\'');
        } else {
            text += pitch.letter;
            text.append(static_cast<std::size_t>(4 - pitch.octave), ',');
        }
        return text;
    }
};

} // namespace

std::string AbcText(const Score& score) {
    const ExportLabels& labels = score.labels;
    std::string out = "X:1\n";
    out += "T:" + OneLine(labels.title) + "\n";
    if (!labels.comment.empty())
        out += "N:" + OneLine(labels.comment) + "\n";
    if (!labels.software.empty())
        out += "Z:" + OneLine(labels.software) + "\n";
    out += "M:4/4\nL:1/8\nQ:1/4=" + std::to_string(ScoreTempoQuartersPerMinute) + "\nK:C\n";
    constexpr std::size_t BarsALine = 4;
    for (std::size_t b = 0; b < score.bars.size(); ++b) {
        AbcBar bar;
        std::string text;
        for (const ScorePiece& piece : score.bars[b]) {
            if (!text.empty())
                text += ' ';
            if (!piece.words.empty())
                text.append("\"^").append(OneLine(piece.words)).append("\"");
            text += piece.key == 0 ? "z" : bar.Pitch(piece.key);
            text += AbcLength(piece.sixteenths);
            if (piece.tiedToNext)
                text += '-';
        }
        out += text;
        if (b + 1 == score.bars.size())
            out += " |]\n";
        else if ((b + 1) % BarsALine == 0)
            out += " |\n";
        else
            out += " | ";
    }
    return out;
}
