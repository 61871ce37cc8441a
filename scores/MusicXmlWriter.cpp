// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>

#include "pianoroll/RollSvg.h"
#include "scores/ScoreWriters.h"
#include "sound/MidiWriter.h"

namespace {

// The base is a length in sixteenths without its dot, which PutPiece writes as an element of its
// own; 1 falls to the default.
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

const char* AccidentalName(int alter) {
    return alter > 0 ? "sharp" : alter < 0 ? "flat" : "natural";
}

// The accidental shown: where the note's alteration is not the one in force
// at its place on the staff, the signature's or the last one written there
// in the bar.
struct BarAccidentals {
    // The key must be the one the bar's notes are spelt in, since it supplies the alteration of
    // every place not yet seen.
    explicit BarAccidentals(const ScoreKey& key) : key_(key) {}
    // Returns nullptr when no sign is needed, and otherwise records the new alteration, so it has
    // to be called once per note, in playing order. In F major a first B natural gets "natural", a
    // second one at the same place nothing, and a B flat after it "flat".
    const char* For(const ScorePitch& written) {
        const auto [place, added] = inForce_.try_emplace(written.Step(), 0);
        // The first note at a place compares with the signature; the 0 just inserted is only a
        // placeholder.
        if (added)
            place->second = SignatureAlter(key_, written.letter);
        if (place->second == written.alter)
            return nullptr;
        place->second = written.alter;
        return AccidentalName(written.alter);
    }

  private:
    ScoreKey key_;
    // The octave is part of the step, so F4 (31) and F5 (38) keep separate accidentals.
    std::map<int, int> inForce_; // by step of the staff
};

std::string KeyElement(const ScoreKey& key) {
    return "<key><fifths>" + std::to_string(key.fifths) + "</fifths><mode>" +
           (key.minor ? "minor" : "major") + "</mode></key>";
}

// A direction applies from where it stands among the notes, so "down" has to be written before the
// first note of the passage and "stop" after its last. Size 8 is one octave, 15 two.
void PutOctaveShift(std::string& out, const char* type, int octavesUp) {
    out += std::string("      <direction>\n"
                       "        <direction-type><octave-shift type=\"") +
           type + "\" size=\"" + (octavesUp == 2 ? "15" : "8") +
           "\"/></direction-type>\n"
           "      </direction>\n";
}

// Appends one note or rest with the directions around it. MusicXML fixes the order of the elements
// inside a note, so the accidental is worked out with the pitch but written only after the type
// and dot. The key must match the one the accidentals were set up with.
void PutPiece(std::string& out, const ScorePiece& piece, bool tiedFromBefore, const ScoreKey& key,
              BarAccidentals& accidentals) {
    // 8va and 15ma write the notes lower than their pitch says.
    if (piece.signStarts)
        PutOctaveShift(out, "down", piece.octavesUp);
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
        const ScorePitch pitch = PitchOfKey(piece.key, key);
        out += "        <pitch><step>" + std::string(1, pitch.letter) + "</step>" +
               (pitch.alter != 0 ? "<alter>" + std::to_string(pitch.alter) + "</alter>" : "") +
               "<octave>" + std::to_string(pitch.octave) + "</octave></pitch>\n";
        // The pitch element holds the sounding octave, but accidentals belong to the place where
        // the note is drawn. One octave up, a sounding C6 (step 42) is looked up at the place of
        // C5 (step 35).
        ScorePitch written = pitch;
        written.octave -= piece.octavesUp;
        // A note tied from the piece before, in this bar or over the bar
        // line, does not say its accidental again; over the line, a later
        // note of its name in the new bar says its own.
        if (!tiedFromBefore)
            accidental = accidentals.For(written);
    }
    // Counted in the divisions declared in the first measure, which are sixteenths.
    out += "        <duration>" + std::to_string(piece.sixteenths) + "</duration>\n";
    // A piece in the middle of a chain of ties gets both a stop and a start. The tie elements are
    // for the sound; the tied ones under notations below draw the curve.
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
    if (tiedFromBefore || piece.tiedToNext) {
        out += "        <notations>";
        if (tiedFromBefore)
            out += "<tied type=\"stop\"/>";
        if (piece.tiedToNext)
            out += "<tied type=\"start\"/>";
        out += "</notations>\n";
    }
    out += "      </note>\n";
    // Uses this piece's own octavesUp, so the last piece of a passage must carry the same value as
    // the first for the sizes to agree.
    if (piece.signEnds)
        PutOctaveShift(out, "stop", piece.octavesUp);
}

} // namespace

// Writes the header elements in the order the MusicXML document type asks for: work,
// identification, credits, part list, part. The key and the tie are then carried from piece to
// piece through all the bars. A score without bars gives a part with no measures.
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
    // The work title above is only data about the piece; credits are the text placed on the page.
    if (!labels.title.empty())
        out += "  <credit page=\"1\"><credit-type>title</credit-type><credit-words>" +
               EscapeXml(labels.title) + "</credit-words></credit>\n";
    if (!labels.comment.empty())
        out += "  <credit page=\"1\"><credit-type>subtitle</credit-type><credit-words>" +
               EscapeXml(labels.comment) + "</credit-words></credit>\n";
    // The id P1 ties this entry to the part below, and P1-I1 ties the MIDI settings to the
    // instrument. MusicXML counts programs from 1 and the MIDI constant from 0, hence the + 1.
    out += "  <part-list>\n"
           "    <score-part id=\"P1\">\n"
           "      <part-name>Square lead</part-name>\n"
           "      <score-instrument id=\"P1-I1\"><instrument-name>Square lead"
           "</instrument-name></score-instrument>\n"
           "      <midi-instrument id=\"P1-I1\"><midi-channel>1</midi-channel>"
           "<midi-program>" +
           std::to_string(MidiWriter::SquareLeadProgram + 1) +
           "</midi-program></midi-instrument>\n"
           "    </score-part>\n"
           "  </part-list>\n"
           "  <part id=\"P1\">\n";
    // Declared outside the bar loop, so that a tie over a bar line still reaches the first piece
    // of the next bar.
    bool tied = false;
    ScoreKey key = score.key;
    for (std::size_t b = 0; b < score.bars.size(); ++b) {
        out += "    <measure number=\"" + std::to_string(b + 1) + "\">\n";
        // Divisions, clef and time stay in force until changed, so the first measure alone states
        // them. The tempo appears twice: the metronome mark is printed, the sound element sets the
        // playback speed.
        if (b == 0)
            out += "      <attributes>\n"
                   "        <divisions>" +
                   std::to_string(SixteenthsPerQuarter) +
                   "</divisions>\n"
                   "        " +
                   KeyElement(score.key) +
                   "\n"
                   "        <time><beats>4</beats><beat-type>4</beat-type></time>\n" +
                   (score.clef == ScoreClef::Bass
                        ? "        <clef><sign>F</sign><line>4</line></clef>\n"
                        : "        <clef><sign>G</sign><line>2</line></clef>\n") +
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
        // Made anew for each bar, because accidentals lapse at the bar line.
        BarAccidentals accidentals(key);
        for (const ScorePiece& piece : score.bars[b]) {
            // A melody in another key changes the signature where it begins.
            if (piece.inKey != key) {
                key = piece.inKey;
                out += "      <attributes>" + KeyElement(key) + "</attributes>\n";
                // The places seen so far took their alterations from the old signature, so the
                // record starts again from the new one.
                accidentals = BarAccidentals(key);
            }
            PutPiece(out, piece, tied, key, accidentals);
            // Set after the piece is written: PutPiece needs the tie of the piece before it, not
            // its own.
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
