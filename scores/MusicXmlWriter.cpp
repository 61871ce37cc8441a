// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include "pianoroll/RollSvg.h"
#include "scores/ScoreWriters.h"

namespace {

// Takes the base of a NoteValue, not a written length: a dotted half of 12 comes here as 8,
// "half", and its dot is a separate element. The default covers base 1.
const char* TypeName(int base) {
    switch (base) {
    case 16:
        return "whole";
    case 8:
        return "half";
    case 4:
        return "quarter";
    case 2:
        return "eighth";
    default:
        return "16th";
    }
}

// The accidental shown: a sharp where the bar has not yet sharpened that
// step in that octave, a natural where it has. The pitch itself is always
// written in full.
struct BarAccidentals {
    std::array<int, 128> shown{}; // by natural key: 0 none, 1 sharp, 2 natural
    const char* For(int key, bool sharp) {
        // A sharp shares the slot of the natural below it, since both stand on the same line or
        // space of the staff: keys 65 (F) and 66 (F sharp) both use slot 65.
        const int natural = sharp ? key - 1 : key;
        // The mask keeps the index within the 128 slots whatever the key.
        int& state = shown[static_cast<std::size_t>(natural & 127)];
        if (sharp) {
            if (state == 1)
                return nullptr;
            state = 1;
            return "sharp";
        }
        // A natural is needed only to cancel a sharp. State 2 then lets further naturals pass
        // without a sign and makes the next sharp show again: F sharp, F sharp, F, F, F sharp
        // gives sharp, none, natural, none, sharp.
        if (state != 1)
            return nullptr;
        state = 2;
        return "natural";
    }
};

// MusicXML fixes the order of a note's children: pitch or rest, duration, tie, voice, type, dot,
// accidental, notations. Keep that order when adding an element, or the file no longer fits the
// format. tiedFromBefore is the tiedToNext of the piece written just before, also when that piece
// is in the previous bar.
void PutPiece(std::string& out, const ScorePiece& piece, bool tiedFromBefore,
              BarAccidentals& accidentals) {
    // Words are not part of a note in MusicXML. They go in a direction of their own, which takes
    // its place in time from where it stands, so it must come before the note.
    if (!piece.words.empty())
        out += "      <direction placement=\"above\">\n"
               "        <direction-type><words>" +
               EscapeXml(piece.words) +
               "</words></direction-type>\n"
               "      </direction>\n";
    out += "      <note>\n";
    const NoteValue value = ValueOf(piece.sixteenths);
    const char* accidental = nullptr;
    if (piece.key == 0) {
        out += "        <rest/>\n";
    } else {
        const ScorePitch pitch = PitchOfKey(piece.key);
        out += "        <pitch><step>" + std::string(1, pitch.letter) + "</step>" +
               (pitch.sharp ? "<alter>1</alter>" : "") + "<octave>" + std::to_string(pitch.octave) +
               "</octave></pitch>\n";
        // Asked for here, where the pitch is known, but written only after the type and the dot.
        // The call also updates the bar's state, so it must be made once for each note, in playing
        // order.
        accidental = accidentals.For(piece.key, pitch.sharp);
    }
    // The divisions in the first measure are SixteenthsPerQuarter, so a length in sixteenths is
    // the duration as it stands. The duration includes the dot: a dotted quarter is 6.
    out += "        <duration>" + std::to_string(piece.sixteenths) + "</duration>\n";
    if (tiedFromBefore)
        out += "        <tie type=\"stop\"/>\n";
    if (piece.tiedToNext)
        out += "        <tie type=\"start\"/>\n";
    out += "        <voice>1</voice>\n";
    out += std::string("        <type>") + TypeName(value.base) + "</type>\n";
    if (value.dotted)
        out += "        <dot/>\n";
    if (accidental != nullptr)
        out += std::string("        <accidental>") + accidental + "</accidental>\n";
    // The tie elements above are for the sound, the tied ones here for the curve on the page;
    // readers expect both. A piece in the middle of a long note has a stop and a start, the stop
    // first.
    if (tiedFromBefore || piece.tiedToNext) {
        out += "        <notations>";
        if (tiedFromBefore)
            out += "<tied type=\"stop\"/>";
        if (piece.tiedToNext)
            out += "<tied type=\"start\"/>";
        out += "</notations>\n";
    }
    out += "      </note>\n";
}

} // namespace

std::string MusicXmlText(const Score& score) {
    const ExportLabels& labels = score.labels;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 "
                      "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                      "<score-partwise version=\"3.1\">\n";
    if (!labels.title.empty())
        out += "  <work><work-title>" + EscapeXml(labels.title) + "</work-title></work>\n";
    out += "  <identification>\n";
    if (!labels.software.empty())
        out += "    <encoding><software>" + EscapeXml(labels.software) + "</software></encoding>\n";
    if (!labels.comment.empty())
        out += "    <miscellaneous><miscellaneous-field name=\"settings\">" +
               EscapeXml(labels.comment) + "</miscellaneous-field></miscellaneous>\n";
    out += "  </identification>\n";
    // The work title is data about the piece; the credits repeat it and the settings as text to be
    // shown on the page.
    if (!labels.title.empty())
        out += "  <credit page=\"1\"><credit-type>title</credit-type><credit-words>" +
               EscapeXml(labels.title) + "</credit-words></credit>\n";
    if (!labels.comment.empty())
        out += "  <credit page=\"1\"><credit-type>subtitle</credit-type><credit-words>" +
               EscapeXml(labels.comment) + "</credit-words></credit>\n";
    // The ids tie the elements together: P1 must match the part below, and P1-I1 the instrument
    // that the MIDI settings belong to. MusicXML counts MIDI programs from 1, so 81 is the square
    // lead that a MIDI message selects as 80.
    out += "  <part-list>\n"
           "    <score-part id=\"P1\">\n"
           "      <part-name>Square lead</part-name>\n"
           "      <score-instrument id=\"P1-I1\"><instrument-name>Square lead"
           "</instrument-name></score-instrument>\n"
           "      <midi-instrument id=\"P1-I1\"><midi-channel>1</midi-channel>"
           "<midi-program>81</midi-program></midi-instrument>\n"
           "    </score-part>\n"
           "  </part-list>\n"
           "  <part id=\"P1\">\n";
    // Kept outside the loop over the bars, because a tie may cross a bar line. A note of 20
    // sixteenths from the start of a bar is a 16 that starts the tie and, in the next measure, a 4
    // that must stop it.
    bool tied = false;
    for (std::size_t b = 0; b < score.bars.size(); ++b) {
        out += "    <measure number=\"" + std::to_string(b + 1) + "\">\n";
        // Divisions, key, time and clef hold until they are changed, so the first measure alone
        // carries them, with the tempo.
        if (b == 0)
            out += "      <attributes>\n"
                   "        <divisions>" +
                   std::to_string(SixteenthsPerQuarter) +
                   "</divisions>\n"
                   "        <key><fifths>0</fifths></key>\n"
                   "        <time><beats>4</beats><beat-type>4</beat-type></time>\n"
                   "        <clef><sign>G</sign><line>2</line></clef>\n"
                   "      </attributes>\n"
                   "      <direction placement=\"above\">\n"
                   "        <direction-type><metronome><beat-unit>quarter</beat-unit>"
                   "<per-minute>" +
                   std::to_string(ScoreTempoQuartersPerMinute) +
                   "</per-minute></metronome></direction-type>\n"
                   "        <sound tempo=\"" +
                   std::to_string(ScoreTempoQuartersPerMinute) +
                   "\"/>\n"
                   "      </direction>\n";
        // A fresh table for each bar, since an accidental loses its force at the bar line.
        BarAccidentals accidentals;
        for (const ScorePiece& piece : score.bars[b]) {
            PutPiece(out, piece, tied, accidentals);
            tied = piece.tiedToNext;
        }
        if (b + 1 == score.bars.size())
            out += "      <barline location=\"right\"><bar-style>light-heavy</bar-style>"
                   "</barline>\n";
        out += "    </measure>\n";
    }
    out += "  </part>\n</score-partwise>\n";
    return out;
}
