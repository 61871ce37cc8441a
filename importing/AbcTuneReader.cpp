// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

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

// A whole number as %d reads it: blanks, a sign, digits; refused beyond
// MaxTuneNumber. False, with at where it was, when there is none.
bool WholeNumberAt(const std::string& text, std::size_t& at, long long& value) {
    std::size_t i = at;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        value = CheckedTuneNumber(value * 10 + (text[i++] - '0'));
    value = negative ? -value : value;
    at = i;
    return true;
}

// A tune's number (X:) as atoi reads it, 0 when there is none; it only names
// the tune, so any that an int holds is taken.
int TuneNumber(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        RefuseTuneNumber(text, INT_MAX);
    return static_cast<int>(value);
}

// Digits at i, read on; refused beyond MaxTuneNumber.
int DigitsAt(const std::string& s, std::size_t& i) {
    long long value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        value = CheckedTuneNumber(value * 10 + (s[i++] - '0'));
    return static_cast<int>(value);
}

// A fraction field's value, "1/8" or "3/4"; `otherwise` when it is none.
double Fraction(const std::string& text, double otherwise) {
    std::size_t at = 0;
    long long num = 0, den = 0;
    if (!WholeNumberAt(text, at, num) || at >= text.size() || text[at] != '/')
        return otherwise;
    ++at;
    if (WholeNumberAt(text, at, den) && num > 0 && den > 0)
        return static_cast<double>(num) / static_cast<double>(den);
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

// A voice's name as V: gives it: name="..." (or nm="..."), or a word.
std::string VoiceName(const std::string& field) {
    for (const char* key : {"name=", "nm="}) {
        std::size_t at = field.find(key);
        if (at == std::string::npos || (at > 0 && field[at - 1] != ' ' && field[at - 1] != '\t'))
            continue;
        at += std::string(key).size();
        if (at < field.size() && field[at] == '"') {
            const std::size_t end = field.find('"', at + 1);
            return ShownName(field.substr(at + 1, end == std::string::npos ? end : end - at - 1));
        }
        return ShownName(field.substr(at, field.find_first_of(" \t", at) - at));
    }
    return "";
}

struct VoiceState {
    double unit = 0.5; // the unit note length in quarters (L:1/8)
    KeySignature key;
    bool percussion = false;
    std::string name;               // V:'s name= or nm=
    SourceBars written;             // the bars ended, and every note
    SourceBar bar;                  // the bar being read: its notes from bar.firstNote on
    double barStart = 0;            // cursor at the bar's start, for an overlay (&)
    double cursor = 0;              // within the bar, in quarters
    std::map<int, int> accidentals; // by natural key: the bar's alteration
    std::set<int> tiedKeys;         // keys tied over into the next note
    std::vector<int> ending;        // the passes the bars now read belong to
    bool repeatStartNext = false;
    // The last note or chord, for broken rhythm: its notes in the bar (from
    // the bar's first), its length.
    std::size_t lastFirst = 0, lastCount = 0;
    double lastLength = 0;
    double nextFactor = 1; // broken rhythm's share for the next note
    int tupletLeft = 0;
    double tupletFactor = 1;
};

class AbcBody {
  public:
    AbcBody(double unit, double meter, KeySignature key, const TuneReading& reading)
        : unit_(unit), meter_(meter), key_(key), reading_(reading) {}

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
    // A line of music, a token at a time; each reader of a token returns
    // where the next begins.
    void Music(const std::string& line);
    SourceTune Finish(int number);

  private:
    VoiceState& Voice() {
        if (current_.empty())
            SwitchVoice("1");
        return voices_[current_];
    }
    void SwitchVoice(const std::string& value) {
        std::istringstream words(value);
        std::string name;
        words >> name;
        if (name.empty())
            name = "1";
        if (!voices_.count(name)) {
            budget_.Lines();
            VoiceState fresh;
            fresh.unit = unit_;
            fresh.key = key_;
            voices_[name] = fresh;
            order_.push_back(name);
        }
        current_ = name;
        if (const std::string given = VoiceName(value); !given.empty())
            voices_[name].name = given;
    }
    void EndBar(VoiceState& v, bool repeatEnd, bool repeatStart, bool endsEnding) {
        v.bar.length = std::max(v.cursor, v.bar.length);
        v.bar.repeatStart = v.repeatStartNext;
        v.bar.endings = v.ending;
        v.bar.repeatEnd = RepeatTimes(repeatEnd ? 2 : 0, false, v.bar.endings);
        v.bar.noteCount = v.written.notes.size() - v.bar.firstNote;
        const bool empty = v.bar.noteCount == 0 && v.bar.rests == 0 && v.bar.length <= 0;
        if (!empty || repeatEnd) {
            budget_.Bars();
            v.written.bars.push_back(v.bar);
        }
        if (!empty || repeatStart || repeatEnd)
            v.repeatStartNext = false;
        v.repeatStartNext = v.repeatStartNext || repeatStart;
        if (endsEnding || repeatEnd)
            v.ending.clear();
        v.bar = SourceBar{};
        v.bar.firstNote = v.written.notes.size();
        v.cursor = 0;
        v.accidentals.clear();
    }
    std::size_t GraceNotes(const std::string& s, std::size_t i);
    std::size_t InlineField(const std::string& s, std::size_t i);
    std::size_t BarLine(const std::string& s, std::size_t i);
    std::size_t Ending(const std::string& s, std::size_t k);
    std::size_t TupletOrSlur(const std::string& s, std::size_t i);
    std::size_t BrokenRhythm(const std::string& s, std::size_t i);
    std::size_t NoteRestOrChord(const std::string& s, std::size_t i);
    void Note(VoiceState& v, int key, double length, bool tied, double onset);

    double unit_;
    double meter_;
    KeySignature key_;
    TuneReading reading_;
    std::map<std::string, VoiceState> voices_;
    std::vector<std::string> order_;
    std::string current_;
    VoiceState* v_ = nullptr; // the voice the line is in
    TuneBudget budget_;
};

// Reads a length after a note: "2", "/", "//", "3/2", "/4".
double LengthAt(const std::string& s, std::size_t& i) {
    const bool hasNum = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
    const int num = DigitsAt(s, i);
    double value = hasNum ? num : 1;
    while (i < s.size() && s[i] == '/') {
        ++i;
        const bool hasDen = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
        const int den = DigitsAt(s, i);
        value /= hasDen && den > 0 ? den : 2;
    }
    return value;
}

// Where a stretch from s[i] to the next `close` ends: past it, or the line's end.
std::size_t PastClosing(const std::string& s, std::size_t i, char close) {
    const std::size_t found = s.find(close, i + 1);
    return found == std::string::npos ? s.size() : found + 1;
}

bool IsNoteLetter(char c) {
    return std::string("ABCDEFGabcdefg").find(c) != std::string::npos;
}

void AbcBody::Note(VoiceState& v, int key, double length, bool tied, double onset) {
    if (v.tiedKeys.count(key)) {
        // Tied over from the note before: it sounds on, no new onset.
        v.tiedKeys.erase(key);
    } else {
        budget_.Notes();
        v.written.notes.push_back({onset, key, length});
    }
    if (tied)
        v.tiedKeys.insert(key);
}

void AbcBody::Music(const std::string& s) {
    v_ = &Voice();
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '%')
            break;
        if (c == '"') // a chord symbol or an annotation
            i = PastClosing(s, i, '"');
        else if (c == '!' || c == '+') // a decoration !trill!
            i = PastClosing(s, i, c);
        else if (c == '{')
            i = GraceNotes(s, i);
        else if (c == '[' && i + 2 < s.size() &&
                 std::isalpha(static_cast<unsigned char>(s[i + 1])) && s[i + 2] == ':')
            i = InlineField(s, i);
        else if (c == '|' || c == ':' ||
                 (c == '[' && i + 1 < s.size() &&
                  (s[i + 1] == '|' || std::isdigit(static_cast<unsigned char>(s[i + 1])))))
            i = BarLine(s, i);
        else if (c == '&') { // an overlay: the bar again from its start
            v_->cursor = 0;
            ++i;
        } else if (c == '(')
            i = TupletOrSlur(s, i);
        else if (c == '>' || c == '<')
            i = BrokenRhythm(s, i);
        else
            i = NoteRestOrChord(s, i);
    }
}

// Grace notes take no time: counted as left out.
std::size_t AbcBody::GraceNotes(const std::string& s, std::size_t i) {
    const std::size_t close = s.find('}', i + 1);
    const std::string grace =
        s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    for (char g : grace)
        v_->bar.leftOut += std::isalpha(static_cast<unsigned char>(g)) && IsNoteLetter(g);
    return close == std::string::npos ? s.size() : close + 1;
}

// [K:G]
std::size_t AbcBody::InlineField(const std::string& s, std::size_t i) {
    const std::size_t close = s.find(']', i);
    Field(s[i + 1],
          s.substr(i + 3, close == std::string::npos ? std::string::npos : close - i - 3));
    v_ = &Voice();
    return close == std::string::npos ? s.size() : close + 1;
}

// Bar lines, repeats and endings.
std::size_t AbcBody::BarLine(const std::string& s, std::size_t i) {
    std::size_t j = i;
    std::string mark;
    while (j < s.size() && (s[j] == '|' || s[j] == ':' || s[j] == '[' || s[j] == ']')) {
        if (s[j] == '[' && j + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 1])) &&
            j > i)
            break;
        mark += s[j++];
        if (mark.back() == ']' && mark.size() > 1)
            break;
    }
    const bool repeatEnd = mark.find(":|") != std::string::npos ||
                           mark.find("::") != std::string::npos ||
                           (mark.size() >= 2 && mark.front() == ':' && mark.back() == ':');
    const bool repeatStart =
        mark.find("|:") != std::string::npos || mark.find("::") != std::string::npos;
    const bool isBar = mark.find('|') != std::string::npos || mark.find("::") != std::string::npos;
    const bool doubleBar = mark.find("||") != std::string::npos ||
                           mark.find("|]") != std::string::npos ||
                           mark.find("[|") != std::string::npos;
    if (isBar)
        EndBar(*v_, repeatEnd, repeatStart, doubleBar || repeatStart);
    // An ending's number right after the bar line: |1, :|2, [1, [2.
    std::size_t k = j;
    if (k < s.size() && s[k] == '[' && k + 1 < s.size() &&
        std::isdigit(static_cast<unsigned char>(s[k + 1])))
        ++k;
    if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])) &&
        (k > j || (isBar && !mark.empty() && (mark.back() == '|' || mark.back() == '['))))
        j = Ending(s, k);
    return std::max(j, i + 1);
}

// The passes of an ending: 1, 1,3 or 1-2.
std::size_t AbcBody::Ending(const std::string& s, std::size_t k) {
    v_->ending.clear();
    while (k < s.size() &&
           (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == ',' || s[k] == '-')) {
        if (std::isdigit(static_cast<unsigned char>(s[k])))
            v_->ending.push_back(DigitsAt(s, k));
        else
            ++k;
    }
    return k;
}

// (3 or (3:2:3, else the start of a slur.
std::size_t AbcBody::TupletOrSlur(const std::string& s, std::size_t i) {
    if (i + 1 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i + 1])))
        return i + 1;
    std::size_t j = i + 1;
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
        const bool compound = meter_ > 0 && std::fmod(meter_ * 2, 3) == 0 && meter_ * 2 >= 6;
        q = p == 2 ? 3 : p == 3 ? 2 : p == 4 ? 3 : p == 6 ? 2 : p == 8 ? 3 : compound ? 3 : 2;
    }
    v_->tupletLeft = r;
    v_->tupletFactor = static_cast<double>(q) / p;
    return j;
}

// > or <, doubled or more: the last note longer and the next shorter, or
// the other way.
std::size_t AbcBody::BrokenRhythm(const std::string& s, std::size_t i) {
    const char c = s[i];
    int count = 0;
    while (i < s.size() && s[i] == c) {
        ++count;
        ++i;
    }
    VoiceState& v = *v_;
    const double half = std::pow(0.5, count);
    const double before = c == '>' ? 2 - half : half;
    const double extra = v.lastLength * (before - 1);
    const std::size_t inBar = v.written.notes.size() - v.bar.firstNote;
    for (std::size_t n = v.lastFirst; n < v.lastFirst + v.lastCount && n < inBar; ++n)
        v.written.notes[v.bar.firstNote + n].length *= before;
    v.cursor += extra;
    v.nextFactor = 2 - before;
    return i;
}

struct Written {
    int key = 0;
    double length = 1;
    bool tied = false;
};

// A note's letter at j with the octave marks after it, the accidental written
// before it (kept for the rest of the bar) or else the bar's or the key's.
int AbcKeyAt(VoiceState& v, const std::string& s, std::size_t& j, bool explicitAccidental,
             int alteration) {
    const char letter = s[j++];
    long long key =
        60 + LetterSemitones(letter) + (std::islower(static_cast<unsigned char>(letter)) ? 12 : 0);
    while (j < s.size() && (s[j] == '\'' || s[j] == ',')) {
        key = CheckedTuneNumber(key + (s[j] == '\'' ? 12 : -12));
        ++j;
    }
    const int natural = static_cast<int>(key);
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (explicitAccidental)
        v.accidentals[natural] = alteration;
    const auto inBar = v.accidentals.find(natural);
    const int applied =
        inBar != v.accidentals.end() ? inBar->second : (v.key.count(upper) ? v.key.at(upper) : 0);
    return natural + applied;
}

// Decorations, then accidentals (^ _ =, a microtone ^/ or _3/4 read as the
// natural note, bent in playing) before a note at j.
int AccidentalsAt(const std::string& s, std::size_t& j, bool& explicitAccidental) {
    while (j < s.size() && std::string(".~HLMOPSTuv").find(s[j]) != std::string::npos)
        ++j;
    while (j < s.size() && (s[j] == '!' || s[j] == '"'))
        j = PastClosing(s, j, s[j]);
    int alteration = 0;
    bool microtone = false;
    while (j < s.size() && (s[j] == '^' || s[j] == '_' || s[j] == '=')) {
        explicitAccidental = true;
        alteration += s[j] == '^' ? 1 : s[j] == '_' ? -1 : 0;
        ++j;
        if (j < s.size() && (s[j] == '/' || std::isdigit(static_cast<unsigned char>(s[j])))) {
            microtone = true;
            while (j < s.size() && (s[j] == '/' || std::isdigit(static_cast<unsigned char>(s[j]))))
                ++j;
        }
    }
    return microtone ? 0 : alteration;
}

// One note or rest at j, of a chord or on its own, with its length and tie;
// false where the chord's reading ends: nothing to read, or a rest.
bool WrittenNoteAt(VoiceState& v, const std::string& s, std::size_t& j, std::vector<Written>& notes,
                   bool& rest, bool& measureRest) {
    bool explicitAccidental = false;
    const int alteration = AccidentalsAt(s, j, explicitAccidental);
    if (j >= s.size())
        return false;
    const char letter = s[j];
    if (letter == 'z' || letter == 'x') {
        rest = true;
        ++j;
    } else if (letter == 'Z' || letter == 'X') {
        measureRest = true;
        ++j;
    } else if (IsNoteLetter(letter)) {
        notes.push_back({AbcKeyAt(v, s, j, explicitAccidental, alteration), 1, false});
    } else {
        return false;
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
        return false;
    }
    return true;
}

// A note, a rest or a chord [CEG]; anything else (a spacer y, a backtick, a
// blank) is passed over.
std::size_t AbcBody::NoteRestOrChord(const std::string& s, std::size_t i) {
    VoiceState& v = *v_;
    const bool chord = s[i] == '[';
    std::size_t j = chord ? i + 1 : i;
    std::vector<Written> notes;
    bool rest = false, measureRest = false;
    do {
        if (!WrittenNoteAt(v, s, j, notes, rest, measureRest))
            break;
        while (chord && j < s.size() && s[j] == ' ')
            ++j;
    } while (chord && j < s.size() && s[j] != ']');
    if (chord && j < s.size() && s[j] == ']')
        ++j;
    if (notes.empty())
        return i + 1;
    double outer = 1;
    bool chordTie = false;
    if (chord) {
        outer = LengthAt(s, j);
        if (j < s.size() && s[j] == '-') {
            chordTie = true;
            ++j;
        }
    }
    double length = notes.front().length * outer * v.unit * v.nextFactor;
    if (measureRest)
        length = notes.front().length * (meter_ > 0 ? meter_ : 4);
    v.nextFactor = 1;
    if (v.tupletLeft > 0) {
        length *= v.tupletFactor;
        --v.tupletLeft;
    }
    if (rest || measureRest) {
        ++v.bar.rests;
        v.lastCount = 0;
        if (reading_.rests) {
            budget_.Notes();
            v.written.notes.push_back(SourceNote::Rest(v.cursor, length));
        }
    } else {
        v.lastFirst = v.written.notes.size() - v.bar.firstNote;
        const double onset = v.cursor;
        for (const Written& note : notes)
            Note(v, note.key, length, note.tied || chordTie, onset);
        v.lastCount = v.written.notes.size() - v.bar.firstNote - v.lastFirst;
    }
    v.lastLength = length;
    v.cursor += length;
    v.bar.length = std::max(v.bar.length, v.cursor);
    return j;
}

SourceTune AbcBody::Finish(int number) {
    SourceTune tune;
    tune.format = "ABC";
    tune.number = number;
    for (const std::string& name : order_) {
        VoiceState& v = voices_[name];
        EndBar(v, false, false, true);
        SourceLine line = PlayOutBars(std::move(v.written), budget_, reading_.asWritten);
        line.voice = name;
        line.name = v.name;
        line.percussion = v.percussion;
        tune.lines.push_back(std::move(line));
    }
    return tune;
}

bool IsField(const std::string& line) {
    return line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':';
}

// The lines of a text as std::getline gives them, each without a CR before
// its line break, one at a time: a file of millions of lines is never held
// twice.
class LinesOf {
  public:
    explicit LinesOf(std::string_view text, std::size_t from = 0) : text_(text), at_(from) {}
    bool Next(std::string& line) {
        if (at_ >= text_.size())
            return false;
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        std::size_t length = end - at_;
        if (length > 0 && text_[at_ + length - 1] == '\r')
            --length;
        line.assign(text_.substr(at_, length));
        at_ = end + 1;
        return true;
    }
    std::size_t At() const { return at_; }

  private:
    std::string_view text_;
    std::size_t at_;
};

// Where the tune asked for begins: just after its X: line. Refused when the
// file has no such tune, naming those it has.
std::size_t FindTune(const std::string& text, int number, int& x) {
    std::vector<int> numbers;
    LinesOf lines(text);
    for (std::string line; lines.Next(line);) {
        if (line.compare(0, 2, "X:") != 0)
            continue;
        numbers.push_back(TuneNumber(Trimmed(line.substr(2))));
        if (number == 0 || numbers.back() == number) {
            x = numbers.back();
            return lines.At();
        }
    }
    if (numbers.empty())
        throw ImportRefused(Tr("это не файл ABC: в нём нет ни одной мелодии с полем X:"));
    std::string list;
    for (int n : numbers)
        list += (list.empty() ? "" : ", ") + std::to_string(n);
    throw ImportRefused(
        TrFormat("в файле ABC нет мелодии X:%1; в нём есть X: %2", {std::to_string(number), list}));
}

struct AbcHeader {
    double unit = 0;
    double meter = 4;
    KeySignature key;
    std::vector<std::string> directives;
    bool bodyFollows = false; // not ended by a blank line or the file's end
};

// The header, up to and with K:.
AbcHeader ReadHeader(LinesOf& lines) {
    AbcHeader header;
    for (std::string line; lines.Next(line);) {
        if (Trimmed(line).empty())
            return header;
        if (line.compare(0, 2, "%%") == 0) {
            header.directives.push_back(line);
            continue;
        }
        if (!IsField(line))
            continue;
        const std::string value = line.substr(2);
        if (line[0] == 'L')
            header.unit = Fraction(Trimmed(value), 0.125) * 4;
        else if (line[0] == 'M')
            header.meter = MeterOf(value);
        if (line[0] == 'K') {
            header.key = KeyOf(value);
            header.bodyFollows = true;
            return header;
        }
    }
    return header;
}

} // namespace

SourceTune ReadAbcTune(const std::string& text, int number, const TuneReading& reading) {
    // The tune: from its X: line to the next blank line or X:.
    int x = 0;
    LinesOf lines(text, FindTune(text, number, x));
    AbcHeader header = ReadHeader(lines);
    // Without L:, a meter below 3/4 takes sixteenths, any other eighths.
    if (header.unit == 0)
        header.unit = header.meter > 0 && header.meter < 3 ? 0.25 : 0.5;
    AbcBody body(header.unit, header.meter, header.key, reading);
    for (const std::string& d : header.directives)
        body.Directive(d);
    for (std::string line; header.bodyFollows && lines.Next(line);) {
        if (Trimmed(line).empty() || line.compare(0, 2, "X:") == 0)
            break;
        if (line.compare(0, 2, "%%") == 0)
            body.Directive(line);
        else if (IsField(line) && line[0] != '|')
            body.Field(line[0], line.substr(2));
        else
            body.Music(line);
    }
    return body.Finish(x);
}
