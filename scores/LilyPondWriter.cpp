// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/ScoreWriters.h"

namespace {

// A LilyPond string: the quote and the backslash escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A line break becomes a space, so the string stays on one line.
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out + "\"";
}

// Absolute pitch in LilyPond's Dutch names: c' is middle C (key 60), a' the
// A of 440 Hz, bes' the B flat above it.
std::string LilyName(const ScorePitch& pitch) {
    std::string text(1, static_cast<char>(pitch.letter - 'A' + 'a'));
    // The endings are added in full: A flat comes out as "aes" and E flat as "ees", which LilyPond
    // reads like "as" and "es".
    if (pitch.alter != 0)
        text += pitch.alter > 0 ? "is" : "es";
    return text;
}

// Octave 3 is the bare letter; each octave above adds a quote mark, each below a comma: C4 is
// "c'", A2 is "a,".
std::string LilyPitch(const ScorePitch& pitch) {
    std::string text = LilyName(pitch);
    if (pitch.octave >= 3)
        text.append(static_cast<std::size_t>(pitch.octave - 3), '\'');
    else
        text.append(static_cast<std::size_t>(3 - pitch.octave), ',');
    return text;
}

// The tonic goes to PitchOfKey as a key from 0 to 11, and LilyName drops the octave that comes
// back. Two flats in major give tonic 10, so "\key bes \major".
std::string LilyKey(const ScoreKey& key) {
    return "\\key " + LilyName(PitchOfKey(key.Tonic(), key)) +
           (key.minor ? " \\minor" : " \\major");
}

// The base is in sixteenths, while LilyPond counts fractions of a whole note: base 4 with a dot
// gives "4.".
std::string LilyLength(int sixteenths) {
    const NoteValue value = ValueOf(sixteenths);
    return std::to_string(16 / value.base) + (value.dotted ? "." : "");
}

} // namespace

std::string LilyPondText(const Score& score) {
    const ExportLabels& labels = score.labels;
    std::string out = "\\version \"2.24.0\"\n\n\\header {\n";
    if (!labels.title.empty())
        out += "  title = " + Quoted(labels.title) + "\n";
    if (!labels.comment.empty())
        out += "  subtitle = " + Quoted(labels.comment) + "\n";
    // Written even when empty, since LilyPond prints a tagline of its own when the field is
    // absent.
    out += "  tagline = " + Quoted(labels.software) + "\n}\n\n";
    out += "\\score {\n"
           "  \\new Staff \\with { midiInstrument = \"lead 1 (square)\" } {\n"
           "    \\clef " +
           std::string(score.clef == ScoreClef::Bass ? "bass" : "treble") +
           "\n"
           "    " +
           LilyKey(score.key) +
           "\n"
           "    \\time 4/4\n"
           "    \\tempo 4 = " +
           std::to_string(ScoreTempoQuartersPerMinute) + "\n";
    // Outlives the bar loop, so a change of key is written once and holds in later bars.
    ScoreKey key = score.key;
    for (std::size_t b = 0; b < score.bars.size(); ++b) {
        out += "   ";
        for (const ScorePiece& piece : score.bars[b]) {
            out += ' ';
            if (piece.inKey != key) {
                key = piece.inKey;
                out += LilyKey(key) + ' ';
            }
            if (piece.signStarts)
                out += "\\ottava #" + std::to_string(piece.octavesUp) + ' ';
            out += piece.key == 0 ? "r" : LilyPitch(PitchOfKey(piece.key, key));
            out += LilyLength(piece.sixteenths);
            // Words and tie attach to the note before them, so they follow its length.
            if (!piece.words.empty())
                out.append("^").append(Quoted(piece.words));
            if (piece.tiedToNext)
                out += " ~";
            // Ends the sign after the note, which therefore still stands under it.
            if (piece.signEnds)
                out += " \\ottava #0";
        }
        out += b + 1 == score.bars.size() ? " \\bar \"|.\"\n" : " |\n";
    }
    // The \midi block has lilypond write the score's MIDI beside its PDF.
    out += "  }\n  \\layout { }\n  \\midi { }\n}\n";
    return out;
}
