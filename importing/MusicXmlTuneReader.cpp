// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "importing/TuneReaders.h"
#include "sound/SharedLibrary.h"
#include "texts/Language.h"

namespace {

// libxml2 and libzip are loaded when a MusicXML file is first read, as the
// sound libraries and cairo are: linked, they and what they pull in (ICU for
// libxml2) would slow the start of every command.
struct Xml {
    // decltype only takes the type from the header and does not call or refer to the function, so
    // no link to the library arises.
    decltype(&xmlReadMemory) readMemory;
    decltype(&xmlFreeDoc) freeDoc;
    decltype(&xmlDocGetRootElement) rootElement;
};

// Each name must be the library's exported symbol for the field it fills, as the string is not
// checked against the field by the compiler.
void FindXml(SharedLibrary& library, Xml& x) {
    library.Find(x.readMemory, "xmlReadMemory");
    library.Find(x.freeDoc, "xmlFreeDoc");
    library.Find(x.rootElement, "xmlDocGetRootElement");
}

struct Zip {
    decltype(&zip_open) open;
    decltype(&zip_fopen) fopen;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
    // The archive is only read, so it is let go with discard and there is nothing to write back.
    decltype(&zip_discard) discard;
};

void FindZip(SharedLibrary& library, Zip& z) {
    library.Find(z.open, "zip_open");
    library.Find(z.fopen, "zip_fopen");
    library.Find(z.fread, "zip_fread");
    library.Find(z.fclose, "zip_fclose");
    library.Find(z.discard, "zip_discard");
}

// The static is built on the first call and reused by later ones. A library that cannot be used
// becomes an ImportRefused here, so callers need no null check.
const Xml& LoadXml() {
    static const LibraryFunctions<Xml> xml("libxml2.so.2", FindXml);
    if (xml.Get() == nullptr)
        throw ImportRefused(xml.Problem());
    return *xml.Get();
}

const Zip& LoadZip() {
    static const LibraryFunctions<Zip> zip("libzip.so.4", FindZip);
    if (zip.Get() == nullptr)
        throw ImportRefused(zip.Problem());
    return *zip.Get();
}

// False for null, so a missing root or child can be passed straight in. The type is tested first
// because text and comment nodes are among the children too.
bool Named(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and returns the first match. Null in gives null out, which lets
// lookups be chained without a test at each step.
const xmlNode* Child(const xmlNode* node, const char* name) {
    if (node == nullptr)
        return nullptr;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (Named(child, name))
            return child;
    return nullptr;
}

// An element's text: its text and character-data children, joined.
std::string Text(const xmlNode* node) {
    std::string text;
    if (node == nullptr)
        return text;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr)
            text += reinterpret_cast<const char*>(child->content);
    // White space at both ends is dropped, so an indented value still compares and converts; text
    // of nothing else gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The node must be a non-null element. An attribute that is absent and one that is empty both give
// an empty string. The value may be split over several child nodes, hence the joining.
std::string Attribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next)
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0) {
            std::string text;
            for (const xmlNode* child = attr->children; child != nullptr; child = child->next)
                if (child->content != nullptr)
                    text += reinterpret_cast<const char*>(child->content);
            return text;
        }
    return "";
}

// The whole trimmed text must be a number: "-1" gives -1, while "4x", an empty element or a null
// node gives the fallback.
double Number(const xmlNode* node, double otherwise = 0) {
    const std::string text = Text(node);
    if (text.empty())
        return otherwise;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' ? value : otherwise;
}

// An unknown or missing step counts as C, that is 0.
int StepSemitones(const std::string& step) {
    static const std::map<std::string, int> steps = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                     {"G", 7}, {"A", 9}, {"B", 11}};
    const auto found = steps.find(step);
    return found == steps.end() ? 0 : found->second;
}

// Owns the parsed tree and frees it on every way out, a thrown refusal included. It must not be
// copied, or the tree would be freed twice, and nodes taken from it must not be used after it is
// gone.
struct Document {
    const Xml& xml;
    xmlDoc* doc;
    ~Document() {
        if (doc != nullptr)
            xml.freeDoc(doc);
    }
};

// One part's bars for each of its voices.
using VoiceBars = std::map<std::string, std::vector<SourceBar>>;

// Walks the part's measures once, keeping what each voice plays apart from what the measure itself
// says (length, repeats, endings), and joins the two at the end. Positions are in quarters from
// the start of the bar.
void ReadPart(const xmlNode* part, VoiceBars& voices, bool& unpitchedOnly) {
    // Kept from measure to measure: a new value comes only where an attributes element gives one.
    double divisions = 1;
    std::size_t barIndex = 0;
    bool anyPitched = false, anyUnpitched = false;
    std::map<std::string, double> lastOnset; // per voice, for chords
    // Gets one entry for each measure, so its size equals barIndex and every bar index in content
    // is valid in it.
    std::vector<SourceBar> marks;            // each bar's length and repeat marks
    std::map<std::string, std::map<std::size_t, SourceBar>> content; // voice, bar
    for (const xmlNode* measure = part->children; measure != nullptr; measure = measure->next) {
        if (!Named(measure, "measure"))
            continue;
        // cursor is where the next note goes; longest is the farthest it has stood after a note or
        // rest, and becomes the bar's length.
        double cursor = 0, longest = 0;
        bool repeatStart = false;
        int repeatEnd = 0;
        std::vector<int> endings;
        std::map<std::string, SourceBar> bars;
        for (const xmlNode* item = measure->children; item != nullptr; item = item->next) {
            if (Named(item, "attributes")) {
                // The floor keeps a zero or negative value from being divided by.
                if (const xmlNode* d = Child(item, "divisions"))
                    divisions = std::max(Number(d, 1), 1e-9);
            } else if (Named(item, "backup") || Named(item, "forward")) {
                // With divisions 2, four quarters of duration 2 bring the cursor to 4; a backup of
                // 8 takes it back by 4 to 0, where the next voice starts. longest stays 4.
                const double quarters = Number(Child(item, "duration")) / divisions;
                cursor += Named(item, "backup") ? -quarters : quarters;
            } else if (Named(item, "barline")) {
                if (const xmlNode* repeat = Child(item, "repeat")) {
                    if (Attribute(repeat, "direction") == "forward")
                        repeatStart = true;
                    else {
                        const std::string times = Attribute(repeat, "times");
                        // The number of times the passage is played: 2 when not given, and never
                        // less than 2, whatever is written.
                        repeatEnd = times.empty() ? 2 : std::max(2, std::atoi(times.c_str()));
                    }
                }
                if (const xmlNode* ending = Child(item, "ending")) {
                    const std::string numbers = Attribute(ending, "number");
                    // Splits at commas and spaces alike. In "1, 2" the piece between comma and
                    // space is empty, converts to 0 and is dropped, leaving 1 and 2. A number
                    // already held is not added again, as one measure may have both the start and
                    // the stop of an ending.
                    for (std::size_t i = 0; i < numbers.size();) {
                        const std::size_t comma = numbers.find_first_of(", ", i);
                        const int number = std::atoi(numbers.substr(i, comma - i).c_str());
                        if (number > 0 &&
                            std::find(endings.begin(), endings.end(), number) == endings.end())
                            endings.push_back(number);
                        i = comma == std::string::npos ? numbers.size() : comma + 1;
                    }
                }
            } else if (Named(item, "note")) {
                std::string voice = Text(Child(item, "voice"));
                // A character pushed, not "1" assigned: at -O3 GCC 12 takes
                // that assignment for an overlapping copy (-Wrestrict).
                if (voice.empty())
                    voice.push_back('1');
                // Made before any of the early exits below, so a voice that only rests still has
                // its bar.
                SourceBar& bar = bars[voice];
                const bool chord = Child(item, "chord") != nullptr;
                const double quarters = Number(Child(item, "duration")) / divisions;
                // Must come before the cursor is touched: a grace note takes no time of its own,
                // and is only counted.
                if (Child(item, "grace") != nullptr) {
                    ++bar.leftOut;
                    continue;
                }
                // A chord note shares the onset of the voice's last note that was not a chord
                // note, and does not move the cursor. In a chord of three quarters at 1, all three
                // start at 1 and the cursor ends at 2.
                const double onset = chord ? lastOnset[voice] : cursor;
                if (!chord) {
                    lastOnset[voice] = cursor;
                    cursor += quarters;
                }
                longest = std::max(longest, cursor);
                // Tested after the cursor has moved, so that what follows the rest is placed after
                // it.
                if (Child(item, "rest") != nullptr) {
                    ++bar.rests;
                    continue;
                }
                if (Child(item, "unpitched") != nullptr)
                    anyUnpitched = true;
                const xmlNode* pitch = Child(item, "pitch");
                // An unpitched note has taken its time and set its flag, but gives no key to
                // store.
                if (pitch == nullptr)
                    continue;
                anyPitched = true;
                // A note tied from the one before goes on sounding: no new onset.
                bool tiedFromBefore = false;
                for (const xmlNode* tie = item->children; tie != nullptr; tie = tie->next)
                    if (Named(tie, "tie") && Attribute(tie, "type") == "stop")
                        tiedFromBefore = true;
                // The cursor has already moved past the tied note, so later notes keep their
                // places.
                if (tiedFromBefore)
                    continue;
                // Middle C, octave 4, is (4 + 1) * 12 + 0 = 60; B flat in octave 3 is 48 + 11 - 1
                // = 58. alter may be a fraction, so the sum is rounded: C raised by 0.5 gives 61.
                // A missing octave is taken as 4.
                const int key = static_cast<int>(std::lround(
                    (Number(Child(pitch, "octave"), 4) + 1) * 12 +
                    StepSemitones(Text(Child(pitch, "step"))) + Number(Child(pitch, "alter"))));
                bar.notes.push_back({onset, key, quarters});
            }
        }
        for (auto& [name, bar] : bars)
            content[name][barIndex] = std::move(bar);
        // The values are given by position and must follow the order of SourceBar's fields.
        marks.push_back({{}, 0, 0, longest, repeatStart, repeatEnd, endings});
        ++barIndex;
    }
    // Every voice has every bar, empty where it is silent, so that the
    // voices' bars stay in step and their repeats are played alike.
    for (auto& [name, held] : content) {
        std::vector<SourceBar>& bars = voices[name];
        // Starts from a copy of all the marks, then fills in the bars the voice appears in: a
        // voice found only in bar 3 of 8 gets eight bars, with notes at index 2 alone.
        bars = marks;
        for (auto& [index, bar] : held) {
            bars[index].notes = std::move(bar.notes);
            bars[index].rests = bar.rests;
            bars[index].leftOut = bar.leftOut;
        }
    }
    // One pitched note anywhere in the part makes this false, and so does a part with no notes at
    // all.
    unpitchedOnly = anyUnpitched && !anyPitched;
}

} // namespace

// Parses the bytes, checks the root element, notes which parts are percussion, then turns each
// voice of each part into a line. ReadMxlTune ends here too, with the score taken out of its
// archive.
SourceTune ReadMusicXmlTune(const std::vector<std::uint8_t>& bytes) {
    const Xml& xml = LoadXml();
    // No network and no entities from outside: a score's DOCTYPE names a DTD
    // on the web, which is not needed to read it.
    Document document{xml, xml.readMemory(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), "score.musicxml", nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOERROR |
                                              XML_PARSE_NOWARNING | XML_PARSE_HUGE)};
    // The parser is told not to print its errors, so a null document is the only sign of failure.
    if (document.doc == nullptr)
        throw ImportRefused(Tr("файл MusicXML не читается: это не правильный XML"));
    const xmlNode* root = xml.rootElement(document.doc);
    // Tested before the general check so that a timewise score gets a message of its own. A null
    // root fails both tests and is refused by the second.
    if (Named(root, "score-timewise"))
        throw ImportRefused(
            Tr("MusicXML в виде score-timewise не читается, только score-partwise"));
    if (!Named(root, "score-partwise"))
        throw ImportRefused(Tr("это не партитура MusicXML: нет элемента score-partwise"));

    // Parts whose instrument plays on MIDI channel 10 are percussion.
    std::map<std::string, bool> percussion;
    if (const xmlNode* list = Child(root, "part-list"))
        for (const xmlNode* part = list->children; part != nullptr; part = part->next)
            if (Named(part, "score-part"))
                for (const xmlNode* m = part->children; m != nullptr; m = m->next)
                    if (Named(m, "midi-instrument") && Number(Child(m, "midi-channel")) == 10)
                        percussion[Attribute(part, "id")] = true;

    SourceTune tune;
    tune.format = "MusicXML";
    for (const xmlNode* part = root->children; part != nullptr; part = part->next) {
        if (!Named(part, "part"))
            continue;
        VoiceBars voices;
        bool unpitchedOnly = false;
        ReadPart(part, voices, unpitchedOnly);
        // Voices come in the order of their names as strings, so "10" stands before "2".
        for (const auto& [voice, bars] : voices) {
            SourceLine line = PlayOutBars(bars);
            // PlayOutBars is given the bars alone, so what tells the line apart is set here.
            line.part = Attribute(part, "id");
            line.voice = voice;
            // A part not in the map gives false, so percussion known only from its notes depends
            // on unpitchedOnly.
            line.percussion = unpitchedOnly || percussion[line.part];
            tune.lines.push_back(std::move(line));
        }
    }
    return tune;
}

// Opens the archive, reads the container to learn the score's name, then hands that entry's bytes
// to ReadMusicXmlTune.
SourceTune ReadMxlTune(const std::string& path) {
    const Zip& z = LoadZip();
    int error = 0;
    zip_t* archive = z.open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        throw ImportRefused(Tr("файл .mxl не читается: это не архив zip"));
    // Closes the archive on every way out, including refusals thrown by entry, which uses the
    // archive until the last line.
    const std::unique_ptr<zip_t, decltype(z.discard)> held(archive, z.discard);
    // Reads a whole entry into memory, 64 KiB at a time. A read of 0 is the entry's end and a
    // negative one is an error.
    const auto entry = [&](const std::string& name) {
        zip_file_t* file = z.fopen(archive, name.c_str(), 0);
        if (file == nullptr)
            throw ImportRefused(TrFormat("в архиве .mxl нет файла %1", {name}));
        std::vector<std::uint8_t> bytes;
        std::uint8_t buffer[1 << 16];
        zip_int64_t n;
        while ((n = z.fread(file, buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        // Closed before n is tested, so that the throw below does not leave the entry open.
        z.fclose(file);
        if (n < 0)
            throw ImportRefused(TrFormat("файл %1 архива .mxl повреждён", {name}));
        return bytes;
    };
    // The container names the score: the first rootfile's full-path.
    const std::vector<std::uint8_t> container = entry("META-INF/container.xml");
    const Xml& xml = LoadXml();
    Document document{xml,
                      xml.readMemory(reinterpret_cast<const char*>(container.data()),
                                     static_cast<int>(container.size()), "container.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)};
    // Stays empty if the container is not XML, lacks rootfiles or rootfile, or has no full-path;
    // the one check below answers for all of these.
    std::string score;
    if (document.doc != nullptr)
        if (const xmlNode* files = Child(xml.rootElement(document.doc), "rootfiles"))
            if (const xmlNode* file = Child(files, "rootfile"))
                score = Attribute(file, "full-path");
    if (score.empty())
        throw ImportRefused(Tr("в архиве .mxl не назван файл партитуры"));
    // A name that the container gives but the archive does not hold is refused by entry.
    return ReadMusicXmlTune(entry(score));
}
