// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include "scores/ScoreWriters.h"
#include "sound/MidiWriter.h"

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
// below "C,". A note takes the signature's alteration of its letter unless
// it has its own; an accidental stays in force to the end of the bar, and
// some readers apply it to every octave of its letter: so once a letter has
// had an accidental in a bar, every later note of that letter gets its own.
struct AbcBar {
    explicit AbcBar(const ScoreKey& key) : key(key) {}
    ScoreKey key;
    std::array<bool, 7> marked{};
    std::string Pitch(int midiKey) {
        const ScorePitch pitch = PitchOfKey(midiKey, key);
        const auto letter = static_cast<std::size_t>((pitch.letter - 'A' + 5) % 7); // C = 0
        // Characters pushed, not one-letter strings assigned: at -O3 GCC 12
        // takes those assignments for overlapping copies (-Wrestrict).
        std::string text;
        if (marked[letter] || pitch.alter != SignatureAlter(key, pitch.letter)) {
            text.push_back(pitch.alter > 0 ? '^' : pitch.alter < 0 ? '_' : '=');
            marked[letter] = true;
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

// A key field: "F", "Dm", "F#", "Bbm", and the bass clef where the score is
// in it, so that a change of key mid-tune says the clef again.
std::string AbcKey(const ScoreKey& key, ScoreClef clef) {
    const std::string name = KeyName(key);
    return name.substr(0, name.find(' ')) + (key.minor ? "m" : "") +
           (clef == ScoreClef::Bass ? " clef=bass" : "");
}

// An octave sign over a passage: "!8va(!" at its start, "!8va)!" on its
// last note, as ABC marks where a spanning decoration begins and ends. The
// start stands on a spacer (y) just before the first note: abcm2ps, which
// draws the notes under the sign an octave lower, begins with the note after
// the symbol that opens it, and a spacer takes no time, so every other
// reader sees the passage begin at the same place.
std::string SignName(int octavesUp) {
    return octavesUp == 2 ? "15ma" : "8va";
}

} // namespace

std::string AbcText(const Score& score) {
    const ExportLabels& labels = score.labels;
    std::string out = "X:1\n";
    out += "T:" + OneLine(labels.title) + "\n";
    if (!labels.comment.empty())
        out += "N:" + OneLine(labels.comment) + "\n";
    if (!labels.software.empty())
        out += "Z:" + OneLine(labels.software) + "\n";
    out += "M:4/4\nL:1/8\nQ:1/4=" + std::to_string(ScoreTempoQuartersPerMinute) + "\n";
    out += "%%MIDI program " + std::to_string(MidiWriter::SquareLeadProgram) + "\n";
    out += "K:" + AbcKey(score.key, score.clef) + "\n";
    ScoreKey key = score.key;
    constexpr std::size_t BarsALine = 4;
    for (std::size_t b = 0; b < score.bars.size(); ++b) {
        AbcBar bar(key);
        std::string text;
        for (const ScorePiece& piece : score.bars[b]) {
            if (!text.empty())
                text += ' ';
            // A melody in another key changes it where it begins; the
            // letters already marked in the bar keep their own accidentals.
            if (piece.inKey != key) {
                key = piece.inKey;
                bar.key = key;
                text.append("[K:").append(AbcKey(key, score.clef)).append("] ");
            }
            if (!piece.words.empty())
                text.append("\"^").append(OneLine(piece.words)).append("\"");
            // Appended piece by piece, as above: GCC 12 at -O3 takes a short
            // text added to a string for an overlapping copy (-Wrestrict).
            if (piece.signStarts)
                text.append("!").append(SignName(piece.octavesUp)).append("(!y ");
            if (piece.signEnds)
                text.append("!").append(SignName(piece.octavesUp)).append(")!");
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
