// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "importing/TuneReaders.h"
#include "texts/Language.h"

namespace {

// Reads one tune of an ABC text into a SourceTune with one line for each voice. ReadAbcTune finds
// the tune by its X: number, takes the default unit, meter and key from the header, and then feeds
// the body line by line to AbcBody. That class keeps a separate VoiceState for each voice, so
// bars, ties and accidentals carry on across lines and across changes of voice. All times are in
// quarters and all pitches are semitone numbers with middle C at 60. Finish must come last, as it
// closes the bar still open in each voice.
constexpr int PercussionChannel = 10;

// A text of nothing but blanks gives an empty string; the check on first keeps the subtraction
// from being done with npos.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    const std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A fraction field's value, "1/8" or "3/4"; `otherwise` when it is none.
double Fraction(const std::string& text, double otherwise) {
    // Both numbers must be there and positive, which also rules out a division by zero. Text after
    // the second number is ignored.
    int num = 0, den = 0;
    if (std::sscanf(text.c_str(), "%d/%d", &num, &den) == 2 && num > 0 && den > 0)
        return static_cast<double>(num) / den;
    return otherwise;
}

// The meter's length of a bar in quarters; 0 for "none".
double MeterOf(const std::string& text) {
    const std::string meter = Trimmed(text);
    if (meter == "C")
        return 4;
    if (meter == "C|")
        return 4;
    // The fraction is of a whole note, hence the 4: "6/8" gives 0.75 * 4 = 3 quarters. "none" or
    // unreadable text gives 0, which the callers take as no meter.
    return Fraction(meter, 0) * 4;
}

// Semitones of each letter C..B above C, by 'A'..'G'.
int LetterSemitones(char letter) {
    // The table starts at A, so A and B stand at 9 and 11, above the C of the same octave. The
    // letter must be one of A..G in either case; another would index outside the table.
    static constexpr int Semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    return Semitones[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
}

// The key signature: the alteration of each letter A..G, in semitones.
using KeySignature = std::map<char, int>;

// Works out the number of fifths from tonic and mode, turns it into sharps or flats, and then lets
// single accidentals override letters. A letter missing from the result is natural.
KeySignature KeyOf(const std::string& field) {
    KeySignature signature;
    std::istringstream words(Trimmed(field));
    std::string tonic;
    words >> tonic;
    // Accidentals may follow the tonic without a blank: "K:C^f^c^a".
    std::string attached;
    // The search starts at the second character, as the first is the tonic's letter.
    const std::size_t accidental = tonic.find_first_of("^_=", 1);
    if (accidental != std::string::npos) {
        attached = tonic.substr(accidental);
        tonic = tonic.substr(0, accidental);
    }
    if (tonic.empty() || Lower(tonic) == "none")
        return signature;
    // The two Highland pipe keys: HP has no signature, Hp has F and C sharp and G natural.
    if (tonic == "HP")
        return signature;
    if (tonic == "Hp")
        return {{'F', 1}, {'C', 1}, {'G', 0}};
    // Positive values count sharps, negative ones flats.
    static const std::map<std::string, int> MajorFifths = {
        {"C", 0},   {"G", 1},  {"D", 2},   {"A", 3},   {"E", 4},   {"B", 5},   {"F#", 6},
        {"C#", 7},  {"F", -1}, {"Bb", -2}, {"Eb", -3}, {"Ab", -4}, {"Db", -5}, {"Gb", -6},
        {"Cb", -7}, {"G#", 8}, {"D#", 9},  {"A#", 10}, {"E#", 11}, {"B#", 12}, {"Fb", -8}};
    std::size_t letters = 1;
    if (tonic.size() > 1 && (tonic[1] == '#' || tonic[1] == 'b'))
        letters = 2;
    const std::string name = tonic.substr(0, letters);
    // The mode may be joined to the tonic, as in "Am", or be the next word, as in "A minor". If
    // the next word does not begin with a letter, as in "D ^f", the stream is moved back so that
    // the word is read again as an accidental below.
    std::string mode = Lower(tonic.substr(letters));
    std::string rest;
    if (mode.empty() && words >> rest) {
        if (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest[0])))
            mode = Lower(rest);
        else
            words.seekg(-static_cast<std::streamoff>(rest.size()), std::ios::cur);
    }
    // Each mode's distance in fifths from the major key on the same tonic: D dorian is 2 - 2 = 0,
    // so no accidentals.
    static const std::map<std::string, int> Modes = {
        {"maj", 0},  {"ion", 0},  {"m", -3},   {"min", -3}, {"aeo", -3},
        {"mix", -1}, {"dor", -2}, {"phr", -4}, {"lyd", 1},  {"loc", -5}};
    // A tonic not in the table counts as C.
    int fifths = MajorFifths.count(name) ? MajorFifths.at(name) : 0;
    // Each match sets fifths afresh from the table instead of adding to it, so "minor", which
    // matches both "m" and "min", is shifted by -3 only once. The extra test on "m" keeps other
    // words that begin with m from being taken for minor.
    for (const auto& [prefix, shift] : Modes)
        if (!mode.empty() && mode.compare(0, prefix.size(), prefix) == 0 &&
            (prefix != "m" || mode.size() == 1 || mode.compare(0, 3, "min") == 0))
            fifths = (MajorFifths.count(name) ? MajorFifths.at(name) : 0) + shift;
    // The order in which sharps and flats enter a signature. The limit of 7 below keeps the index
    // inside these strings, as the table of fifths goes beyond 7.
    static const char Sharps[] = "FCGDAEB";
    static const char Flats[] = "BEADGCF";
    // "exp" gives the accidentals that follow and no others.
    if (mode.compare(0, 3, "exp") != 0)
        for (int i = 0; i < std::min(std::abs(fifths), 7); ++i)
            signature[fifths > 0 ? Sharps[i] : Flats[i]] = fifths > 0 ? 1 : -1;
    // Accidentals after the key change single letters: "K:D exp ^f" or "K:Dphr ^F".
    std::vector<std::string> accidentals;
    // Splits "^f^c^a" into "^f", "^c" and "^a". The signs at i are skipped before the next sign is
    // looked for, so a double sharp "^^f" stays in one piece.
    for (std::size_t i = 0; i < attached.size();) {
        const std::size_t next =
            attached.find_first_of("^_=", attached.find_first_not_of("^_=", i));
        accidentals.push_back(attached.substr(i, next - i));
        i = next == std::string::npos ? attached.size() : next;
    }
    for (std::string word; words >> word;)
        accidentals.push_back(word);
    // The signs are added up, so "^^" is 2 and "=" is 0, and the sum replaces what the key gave
    // for that letter. Words without a leading sign, such as a clef, change nothing.
    for (const std::string& word : accidentals) {
        std::size_t i = 0;
        int alteration = 0;
        while (i < word.size() && (word[i] == '^' || word[i] == '_' || word[i] == '=')) {
            alteration += word[i] == '^' ? 1 : word[i] == '_' ? -1 : 0;
            ++i;
        }
        if (i > 0 && i < word.size() && std::isalpha(static_cast<unsigned char>(word[i])))
            signature[static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])))] =
                alteration;
    }
    return signature;
}

// All that must survive from one music line to the next for a single voice, so that a bar may span
// lines and voices may alternate.
struct VoiceState {
    double unit = 0.5; // the unit note length in quarters (L:1/8)
    KeySignature key;
    bool percussion = false;
    std::vector<SourceBar> bars;
    SourceBar bar;
    double barStart = 0;            // cursor at the bar's start, for an overlay (&)
    double cursor = 0;              // within the bar, in quarters
    // Keyed by pitch rather than by letter, so an accidental holds for its own octave only.
    std::map<int, int> accidentals; // by natural key: the bar's alteration
    std::set<int> tiedKeys;         // keys tied over into the next note
    std::vector<int> ending;        // the passes the bars now read belong to
    bool repeatStartNext = false;
    // The last note or chord, for broken rhythm: its notes in the bar, its length.
    std::size_t lastFirst = 0, lastCount = 0;
    double lastLength = 0;
    double nextFactor = 1; // broken rhythm's share for the next note
    // How many notes, rests or chords the current tuplet still covers.
    int tupletLeft = 0;
    double tupletFactor = 1;
};

// Collects the body of one tune. The unit and key given at construction are the starting values of
// each new voice.
class AbcBody {
  public:
    AbcBody(double unit, double meter, KeySignature key) : unit_(unit), meter_(meter), key_(key) {}

    // L and K change the current voice only, while the meter is shared by all voices. Other fields
    // are ignored.
    void Field(char name, const std::string& value) {
        VoiceState& v = Voice();
        if (name == 'L')
            v.unit = Fraction(Trimmed(value), 0.125) * 4;
        else if (name == 'K')
            v.key = KeyOf(value);
        else if (name == 'M')
            meter_ = MeterOf(value);
        else if (name == 'V')
            SwitchVoice(value);
    }
    // Reacts only to "%%MIDI channel N". If a word is missing or the channel is no number, the
    // voice stays as it was.
    void Directive(const std::string& line) {
        std::istringstream words(line);
        std::string midi, what;
        int channel = 0;
        if (words >> midi >> what >> channel && midi == "%%MIDI" && what == "channel")
            Voice().percussion = channel == PercussionChannel;
    }
    void Music(const std::string& line);
    SourceTune Finish(int number);

  private:
    // Music that comes before any V: field goes to a voice named "1". The reference stays valid
    // when other voices are added, since a std::map does not move its elements.
    VoiceState& Voice() {
        if (current_.empty())
            SwitchVoice("1");
        return voices_[current_];
    }
    // Only the first word is the name; what follows it is ignored. A voice is created when first
    // named, and order_ remembers that order because the map sorts by name.
    void SwitchVoice(const std::string& value) {
        std::istringstream words(value);
        std::string name;
        words >> name;
        if (name.empty())
            name = "1";
        if (!voices_.count(name)) {
            VoiceState fresh;
            fresh.unit = unit_;
            fresh.key = key_;
            voices_[name] = fresh;
            order_.push_back(name);
        }
        current_ = name;
    }
    // Closes the bar being read, stamps it with the repeat marks and endings that apply to it, and
    // resets what lasts for one bar. Tied keys are kept, so a tie can cross the bar line.
    void EndBar(VoiceState& v, bool repeatEnd, bool repeatStart, bool endsEnding) {
        // After an overlay the cursor may stand short of the longest layer, so the larger of the
        // two counts.
        v.bar.length = std::max(v.cursor, v.bar.length);
        v.bar.repeatStart = v.repeatStartNext;
        v.bar.repeatEnd = repeatEnd ? 2 : 0;
        v.bar.endings = v.ending;
        const bool empty = v.bar.notes.empty() && v.bar.rests == 0 && v.bar.length <= 0;
        // A bar line with nothing before it, such as one opening a line, makes no bar. With a
        // repeat end it does, since the mark would otherwise be lost.
        if (!empty || repeatEnd)
            v.bars.push_back(v.bar);
        if (!empty || repeatStart || repeatEnd)
            v.repeatStartNext = false;
        // A repeat start belongs to the bar after this bar line, so it is held for the next call.
        // An empty bar without repeat marks does not use it up.
        v.repeatStartNext = v.repeatStartNext || repeatStart;
        if (endsEnding || repeatEnd)
            v.ending.clear();
        v.bar = SourceBar{};
        v.cursor = 0;
        v.accidentals.clear();
    }
    void Note(VoiceState& v, int key, double length, bool tied, bool inChord, double chordOnset);

    double unit_;
    double meter_;
    KeySignature key_;
    std::map<std::string, VoiceState> voices_;
    std::vector<std::string> order_;
    std::string current_;
    friend struct NoteReader;
};

// Reads a length after a note: "2", "/", "//", "3/2", "/4".
double LengthAt(const std::string& s, std::size_t& i) {
    // Examples: "3/2" gives 1.5, "/" gives 0.5, "//" gives 0.25 and "/4" gives 0.25. With no
    // length written the result is 1 and i does not move.
    int num = 0;
    bool hasNum = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        num = num * 10 + (s[i++] - '0');
        hasNum = true;
    }
    double value = hasNum ? num : 1;
    while (i < s.size() && s[i] == '/') {
        ++i;
        int den = 0;
        bool hasDen = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            den = den * 10 + (s[i++] - '0');
            hasDen = true;
        }
        // A slash without a usable number halves.
        value /= hasDen && den > 0 ? den : 2;
    }
    return value;
}

// Adds a note to the bar without moving the cursor; the caller does that once for a whole chord.
void AbcBody::Note(VoiceState& v, int key, double length, bool tied, bool inChord,
                   double chordOnset) {
    const double onset = inChord ? chordOnset : v.cursor;
    if (v.tiedKeys.count(key)) {
        // Tied over from the note before: it sounds on, no new onset.
        v.tiedKeys.erase(key);
    } else {
        v.bar.notes.push_back({onset, key, length});
    }
    // Done after the key was erased above, so a chain such as "c-c-c" stays tied through all its
    // notes.
    if (tied)
        v.tiedKeys.insert(key);
}

// Scans the line from left to right. Each branch consumes its own text and continues; what none of
// them takes is tried as a note, rest or chord at the end. The order matters, as "[" can open an
// inline field, a bar line, an ending or a chord.
void AbcBody::Music(const std::string& line) {
    VoiceState* v = &Voice();
    std::size_t i = 0;
    const std::string& s = line;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '%')
            break;
        // Without a closing quote the rest of the line is taken as part of it.
        if (c == '"') { // a chord symbol or an annotation
            const std::size_t close = s.find('"', i + 1);
            i = close == std::string::npos ? s.size() : close + 1;
            continue;
        }
        if (c == '!' || c == '+') { // a decoration !trill!
            // The closing sign must be the same as the opening one.
            const std::size_t close = s.find(c, i + 1);
            i = close == std::string::npos ? s.size() : close + 1;
            continue;
        }
        if (c == '{') { // grace notes take no time: counted as left out
            const std::size_t close = s.find('}', i + 1);
            const std::string grace =
                s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            // Only note letters count, so accidentals, octave marks and lengths inside the braces
            // add nothing.
            for (char g : grace)
                v->bar.leftOut += std::isalpha(static_cast<unsigned char>(g)) &&
                                  std::string("ABCDEFGabcdefg").find(g) != std::string::npos;
            i = close == std::string::npos ? s.size() : close + 1;
            continue;
        }
        if (c == '[' && i + 2 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1])) &&
            s[i + 2] == ':') { // an inline field [K:G]
            const std::size_t close = s.find(']', i);
            Field(s[i + 1],
                  s.substr(i + 3, close == std::string::npos ? std::string::npos : close - i - 3));
            // An inline V: field may have changed the voice, so the pointer is fetched again.
            v = &Voice();
            i = close == std::string::npos ? s.size() : close + 1;
            continue;
        }
        // Bar lines, repeats and endings.
        if (c == '|' || c == ':' ||
            (c == '[' && i + 1 < s.size() &&
             (s[i + 1] == '|' || std::isdigit(static_cast<unsigned char>(s[i + 1]))))) {
            std::size_t j = i;
            std::string mark;
            while (j < s.size() && (s[j] == '|' || s[j] == ':' || s[j] == '[' || s[j] == ']')) {
                // In "|[1" the bracket belongs to the ending's number, so the mark stops before
                // it.
                if (s[j] == '[' && j + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[j + 1])) && j > i)
                    break;
                mark += s[j++];
                // A closing bracket ends the mark, so "|]" is not run together with what follows.
                if (mark.back() == ']' && mark.size() > 1)
                    break;
            }
            const bool repeatEnd = mark.find(":|") != std::string::npos ||
                                   mark.find("::") != std::string::npos ||
                                   (mark.size() >= 2 && mark.front() == ':' && mark.back() == ':');
            const bool repeatStart =
                mark.find("|:") != std::string::npos || mark.find("::") != std::string::npos;
            // A mark without "|" or "::" closes no bar.
            const bool isBar =
                mark.find('|') != std::string::npos || mark.find("::") != std::string::npos;
            const bool doubleBar = mark.find("||") != std::string::npos ||
                                   mark.find("|]") != std::string::npos ||
                                   mark.find("[|") != std::string::npos;
            // The bar is closed before an ending's number is read, because EndBar stamps it with
            // the endings in force up to here and the new number applies to the bars that follow.
            if (isBar)
                EndBar(*v, repeatEnd, repeatStart, doubleBar || repeatStart);
            // An ending's number right after the bar line: |1, :|2, [1, [2.
            std::size_t k = j;
            // Steps over the bracket at which the loop above stopped in "|[1".
            if (k < s.size() && s[k] == '[' && k + 1 < s.size() &&
                std::isdigit(static_cast<unsigned char>(s[k + 1])))
                ++k;
            if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])) &&
                (k > j || (isBar && !mark.empty() && (mark.back() == '|' || mark.back() == '[')))) {
                v->ending.clear();
                // "1,3" gives the passes 1 and 3.
                while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) ||
                                        s[k] == ',' || s[k] == '-')) {
                    if (std::isdigit(static_cast<unsigned char>(s[k]))) {
                        int n = 0;
                        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                            n = n * 10 + (s[k++] - '0');
                        v->ending.push_back(n);
                    } else {
                        ++k;
                    }
                }
                j = k;
            }
            i = std::max(j, i + 1);
            continue;
        }
        // The bar's length keeps the longest layer read so far, and the bar's accidentals stay in
        // force.
        if (c == '&') { // an overlay: the bar again from its start
            v->cursor = 0;
            ++i;
            continue;
        }
        if (c == '(') {
            if (i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
                std::size_t j = i + 1;
                // In the form (p:q:r, p notes take the time of q, for the next r notes. r is p
                // unless written, and q stays 0 until its default is chosen below.
                const int p = s[j++] - '0';
                int q = 0, r = p;
                if (j < s.size() && s[j] == ':') {
                    ++j;
                    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                        q = s[j++] - '0';
                    if (j < s.size() && s[j] == ':') {
                        ++j;
                        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                            r = s[j++] - '0';
                    }
                }
                if (q == 0) {
                    const bool compound =
                        meter_ > 0 && std::fmod(meter_ * 2, 3) == 0 && meter_ * 2 >= 6;
                    // For the other values of p the meter decides: in 4/4 there are 8 eighths, no
                    // multiple of 3, so "(5" takes q = 2.
                    q = p == 2     ? 3
                        : p == 3   ? 2
                        : p == 4   ? 3
                        : p == 6   ? 2
                        : p == 8   ? 3
                        : compound ? 3
                                   : 2;
                }
                v->tupletLeft = r;
                // "(3" gives 2/3, so three eighths of 0.5 quarters fill 1 quarter together.
                v->tupletFactor = static_cast<double>(q) / p;
                i = j;
            } else {
                ++i; // a slur
            }
            continue;
        }
        if (c == '>' || c == '<') {
            int count = 0;
            while (i < s.size() && s[i] == c) {
                ++count;
                ++i;
            }
            // One ">" makes the note before 1.5 times as long and the next one 0.5 times; ">>"
            // gives 1.75 and 0.25. "<" swaps the shares. They add up to 2, so two equal notes keep
            // their total length.
            const double half = std::pow(0.5, count);
            const double before = c == '>' ? 2 - half : half;
            const double extra = v->lastLength * (before - 1);
            // Changes every note of a chord. After a rest lastCount is 0, so no note is touched
            // and only the cursor moves.
            for (std::size_t n = v->lastFirst;
                 n < v->lastFirst + v->lastCount && n < v->bar.notes.size(); ++n)
                v->bar.notes[n].length *= before;
            // The earlier note was already counted at its plain length, so the cursor moves by the
            // difference: a note of 0.5 before ">" adds 0.25.
            v->cursor += extra;
            v->nextFactor = 2 - before;
            continue;
        }
        // A note, a rest or a chord.
        const bool chord = c == '[';
        std::size_t j = chord ? i + 1 : i;
        // A note as written, its length still in units. A rest uses one entry with key 0 merely to
        // carry its length.
        struct Written {
            int key = 0;
            double length = 1;
            bool tied = false;
        };
        std::vector<Written> notes;
        bool rest = false, measureRest = false;
        do {
            // One-letter decorations standing before the note.
            while (j < s.size() && std::string(".~HLMOPSTuv").find(s[j]) != std::string::npos)
                ++j;
            while (j < s.size() && (s[j] == '!' || s[j] == '"')) {
                const std::size_t close = s.find(s[j], j + 1);
                j = close == std::string::npos ? s.size() : close + 1;
            }
            int alteration = 0;
            bool explicitAccidental = false, microtone = false;
            while (j < s.size() && (s[j] == '^' || s[j] == '_' || s[j] == '=')) {
                explicitAccidental = true;
                alteration += s[j] == '^' ? 1 : s[j] == '_' ? -1 : 0;
                ++j;
                if (j < s.size() &&
                    (s[j] == '/' || std::isdigit(static_cast<unsigned char>(s[j])))) {
                    // A microtone (^/ or _3/4): the natural note, bent in playing.
                    microtone = true;
                    while (j < s.size() &&
                           (s[j] == '/' || std::isdigit(static_cast<unsigned char>(s[j]))))
                        ++j;
                }
            }
            // The accidental still counts as explicit, so the natural note also overrides the key
            // signature.
            if (microtone)
                alteration = 0;
            if (j >= s.size())
                break;
            const char letter = s[j];
            if (letter == 'z' || letter == 'x') {
                rest = true;
                ++j;
            } else if (letter == 'Z' || letter == 'X') {
                // A rest for whole bars; its number counts bars instead of units.
                measureRest = true;
                ++j;
            } else if (std::string("ABCDEFGabcdefg").find(letter) != std::string::npos) {
                ++j;
                // "C" is 60 and "c" is 72; each apostrophe adds an octave and each comma takes one
                // away, so "C," is 48.
                int key = 60 + LetterSemitones(letter) +
                          (std::islower(static_cast<unsigned char>(letter)) ? 12 : 0);
                while (j < s.size() && (s[j] == '\'' || s[j] == ',')) {
                    key += s[j] == '\'' ? 12 : -12;
                    ++j;
                }
                const char upper =
                    static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
                // Stored under the natural key before the lookup below, so it applies to this note
                // and to later ones of the same pitch in the bar. An explicit "=" stores 0, which
                // is found there and so beats the key signature.
                if (explicitAccidental)
                    v->accidentals[key] = alteration;
                const auto inBar = v->accidentals.find(key);
                const int applied = inBar != v->accidentals.end()
                                        ? inBar->second
                                        : (v->key.count(upper) ? v->key.at(upper) : 0);
                notes.push_back({key + applied, 1, false});
            } else {
                break;
            }
            const double length = LengthAt(s, j);
            if (!notes.empty() && !rest && !measureRest)
                notes.back().length = length;
            if (j < s.size() && s[j] == '-') {
                if (!notes.empty())
                    notes.back().tied = true;
                ++j;
            }
            if (rest || measureRest) {
                if (notes.empty())
                    notes.push_back({0, length, false});
                break;
            }
            while (chord && j < s.size() && s[j] == ' ')
                ++j;
        } while (chord && j < s.size() && s[j] != ']');
        if (chord && j < s.size() && s[j] == ']')
            ++j;
        // Nothing playable was found. Only one character is passed, counted from i and not from j,
        // so that whatever follows is examined in its own right.
        if (notes.empty()) {
            ++i; // anything else (a spacer y, a backtick, a blank) is passed over
            continue;
        }
        double outer = 1;
        bool chordTie = false;
        if (chord) {
            // A length after the bracket multiplies the chord's own: "[C2E2]2" lasts four units.
            outer = LengthAt(s, j);
            if (j < s.size() && s[j] == '-') {
                chordTie = true;
                ++j;
            }
        }
        // The first note decides how long a chord lasts. With a unit of 0.5, "c3" gives 3 * 0.5 =
        // 1.5 quarters.
        double length = notes.front().length * outer * v->unit * v->nextFactor;
        // "Z2" in 3/4 gives 2 * 3 = 6 quarters. Without a meter a bar counts as 4 quarters.
        if (measureRest)
            length = notes.front().length * (meter_ > 0 ? meter_ : 4);
        // Broken rhythm affects just the one note, chord or rest after the sign.
        v->nextFactor = 1;
        if (v->tupletLeft > 0) {
            // A chord or a rest uses up one place of the tuplet, as a single note does.
            length *= v->tupletFactor;
            --v->tupletLeft;
        }
        if (rest || measureRest) {
            ++v->bar.rests;
            v->lastCount = 0;
        } else {
            v->lastFirst = v->bar.notes.size();
            const double onset = v->cursor;
            for (const Written& note : notes)
                Note(*v, note.key, length, note.tied || chordTie, true, onset);
            // Counted by difference, because a note tied over from before adds no entry to the
            // bar.
            v->lastCount = v->bar.notes.size() - v->lastFirst;
        }
        v->lastLength = length;
        v->cursor += length;
        // In an overlay the cursor may still be behind the first layer, so the length never
        // shrinks.
        v->bar.length = std::max(v->bar.length, v->cursor);
        i = j;
    }
}

SourceTune AbcBody::Finish(int number) {
    SourceTune tune;
    tune.format = "ABC";
    tune.number = number;
    for (const std::string& name : order_) {
        VoiceState& v = voices_[name];
        // Closes a last bar that has no bar line after it. If nothing was read since the last bar
        // line, EndBar adds no bar.
        EndBar(v, false, false, true);
        SourceLine line = PlayOutBars(v.bars);
        line.voice = name;
        line.percussion = v.percussion;
        tune.lines.push_back(std::move(line));
    }
    return tune;
}

bool IsField(const std::string& line) {
    return line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':';
}

} // namespace

// Takes the tune with the given X: number, or the first one when number is 0. If no tune matches,
// ImportRefused is thrown.
SourceTune ReadAbcTune(const std::string& text, int number) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    // Removes the carriage return left by Windows line ends.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.empty() || line.back() != '\r' ? line
                                                            : line.substr(0, line.size() - 1));
    // The tune: from its X: line to the next blank line or X:.
    std::size_t start = lines.size();
    // Every X: number found, listed for the user if the one asked for is missing.
    std::vector<int> numbers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, 2, "X:") != 0)
            continue;
        const int x = std::atoi(Trimmed(lines[i].substr(2)).c_str());
        numbers.push_back(x);
        // Once start is set it stays, so of several tunes with the same number the first is taken.
        if (start == lines.size() && (number == 0 || x == number))
            start = i;
    }
    if (start == lines.size()) {
        if (numbers.empty())
            throw ImportRefused(Tr("это не файл ABC: в нём нет ни одной мелодии с полем X:"));
        std::string list;
        for (int x : numbers)
            list += (list.empty() ? "" : ", ") + std::to_string(x);
        throw ImportRefused(TrFormat("в файле ABC нет мелодии X:%1; в нём есть X: %2",
                                     {std::to_string(number), list}));
    }
    // Read again from the chosen line, since number may be 0 and the result should carry the
    // tune's real number.
    const int x = std::atoi(Trimmed(lines[start].substr(2)).c_str());
    // A unit of 0 means that no L: was seen; the default depends on the meter, so it has to wait
    // until the header is done.
    double unit = 0, meter = 4;
    KeySignature key;
    std::size_t i = start + 1;
    std::vector<std::pair<char, std::string>> voiceFields;
    std::vector<std::string> directives;
    // The header, up to and with K:.
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (Trimmed(line).empty())
            break;
        if (line.compare(0, 2, "%%") == 0) {
            // Held back, because the body they apply to can only be built once the header's unit,
            // meter and key are known.
            directives.push_back(line);
            continue;
        }
        if (!IsField(line))
            continue;
        const std::string value = line.substr(2);
        if (line[0] == 'L')
            unit = Fraction(Trimmed(value), 0.125) * 4;
        else if (line[0] == 'M')
            meter = MeterOf(value);
        else if (line[0] == 'V')
            voiceFields.emplace_back('V', value);
        if (line[0] == 'K') {
            key = KeyOf(value);
            // Moves past the K: line, so that the body starts with the line after it.
            ++i;
            break;
        }
    }
    // Without L:, a meter below 3/4 takes sixteenths, any other eighths.
    if (unit == 0)
        unit = meter > 0 && meter < 3 ? 0.25 : 0.5;
    AbcBody body(unit, meter, key);
    for (const std::string& d : directives)
        body.Directive(d);
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (Trimmed(line).empty() || line.compare(0, 2, "X:") == 0)
            break;
        // Tested before the line could reach Music, where a percent sign starts a comment and the
        // directive would be lost.
        if (line.compare(0, 2, "%%") == 0)
            body.Directive(line);
        else if (IsField(line) && line[0] != '|')
            body.Field(line[0], line.substr(2));
        else
            body.Music(line);
    }
    return body.Finish(x);
}
