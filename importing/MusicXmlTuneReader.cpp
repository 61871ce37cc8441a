// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "importing/MusicXmlPart.h"
#include "importing/MxlArchive.h"
#include "importing/TuneFile.h"
#include "importing/TuneReaders.h"
#include "importing/XmlStream.h"
#include "texts/Language.h"

namespace {

// Reads a MusicXML score, plain or packed in an .mxl archive, into a tune with one line for each
// voice of each part. Memory, an open file and an archive entry each become an XML input, and one
// streaming walk serves them all. It gathers names from the part list and feeds each part measure
// by measure to a PartReader, whose bars are then played out into lines. Names are matched to
// lines by part id only at the end, and the stream is read to its end first, so broken XML after
// the last part still refuses the file.
std::string NotXml() {
    return Tr("файл MusicXML не читается: это не правильный XML");
}

[[noreturn]] void RefuseUnread(const XmlStream& xml) {
    throw ImportRefused(xml.Refusal(NotXml()));
}

// What the part list says of a part: its name, its instrument's, and
// whether the instrument plays on MIDI channel 10 (percussion).
struct PartNames {
    std::string name;
    std::string instrument;
    bool percussion = false;
};

void ReadPartList(const xmlNode* list, std::map<std::string, PartNames>& parts) {
    for (const xmlNode* part = list->children; part != nullptr; part = part->next) {
        if (!NamedNode(part, "score-part"))
            continue;
        // An id listed twice shares one entry: the later name replaces the earlier, while
        // percussion, once set, stays.
        PartNames& names = parts[AttributeOf(part, "id")];
        names.name = ShownName(TextOf(ChildNamed(part, "part-name")));
        if (const xmlNode* instrument = ChildNamed(part, "score-instrument"))
            names.instrument = ShownName(TextOf(ChildNamed(instrument, "instrument-name")));
        // Every midi-instrument is looked at, and one on channel 10 is enough to make the whole
        // part percussion.
        for (const xmlNode* m = part->children; m != nullptr; m = m->next)
            if (NamedNode(m, "midi-instrument") &&
                MusicXmlNumber(ChildNamed(m, "midi-channel")) == 10)
                names.percussion = true;
    }
}

// A part's measures, each expanded in its turn and let go after.
void ReadPart(XmlStream& xml, SourceTune& tune, std::vector<bool>& unpitchedOnly,
              TuneBudget& budget, const TuneReading& reading) {
    // Taken now, while the stream still stands on the part's start tag.
    const std::string id = xml.Attribute("id");
    PartReader part(budget, reading);
    // An element written as <part/> has no end tag of its own, so the loop below would run on into
    // what follows it.
    if (!xml.Empty()) {
        const int depth = xml.Depth();
        bool more = xml.Read();
        while (more && !(xml.AtEnd() && xml.Depth() == depth)) {
            if (xml.AtElement() && xml.Depth() == depth + 1 && xml.Named("measure")) {
                const xmlNode* measure = xml.Expand();
                if (measure == nullptr)
                    RefuseUnread(xml);
                part.Measure(measure);
                // The measure has been read as a tree, so the stream steps over its contents
                // instead of walking them again.
                more = xml.Next();
            } else {
                more = xml.AtElement() && xml.Depth() == depth + 1 ? xml.Next() : xml.Read();
            }
        }
        // The loop ended without meeting the part's end tag: the XML broke off or failed.
        if (!more)
            RefuseUnread(xml);
    }
    bool unpitched = false;
    // Finish sets unpitched before the first voice is visited, so every line of the part gets the
    // same value.
    for (auto& [voice, bars] : part.Finish(unpitched)) {
        SourceLine line = PlayOutBars(std::move(bars), budget, reading.asWritten);
        line.part = id;
        line.voice = voice;
        tune.lines.push_back(std::move(line));
        // Pushed together with the line, so that both lists keep the same index.
        unpitchedOnly.push_back(unpitched);
    }
}

SourceTune ReadScore(XmlInput input, const TuneReading& reading) {
    XmlStream xml(std::move(input), "score.musicxml");
    bool more = xml.Read();
    // Comments and the like may stand before the root element.
    while (more && !xml.AtElement())
        more = xml.Read();
    if (!more)
        RefuseUnread(xml);
    // What the file is, once it is known to be well-formed XML.
    const auto refuseRoot = [&](const std::string& why) {
        if (!xml.ReadToEnd())
            RefuseUnread(xml);
        throw ImportRefused(why);
    };
    if (xml.Named("score-timewise"))
        refuseRoot(Tr("MusicXML в виде score-timewise не читается, только score-partwise"));
    if (!xml.Named("score-partwise"))
        refuseRoot(Tr("это не партитура MusicXML: нет элемента score-partwise"));

    SourceTune tune;
    tune.format = "MusicXML";
    std::map<std::string, PartNames> parts;
    bool partList = false;
    std::vector<bool> unpitchedOnly; // each line's
    TuneBudget budget;
    more = !xml.Empty() && xml.Read();
    // The root is at depth 0 and its children at 1, so coming back to 0 means the root's end tag.
    while (more && xml.Depth() > 0) {
        if (!xml.AtElement() || xml.Depth() != 1) {
            more = xml.Read();
        } else if (xml.Named("part-list") && !partList) {
            // Only the first part list counts; another would fall to the last branch and be passed
            // over whole.
            partList = true;
            const xmlNode* list = xml.Expand();
            if (list == nullptr)
                RefuseUnread(xml);
            ReadPartList(list, parts);
            more = xml.Next();
        } else if (xml.Named("part")) {
            ReadPart(xml, tune, unpitchedOnly, budget, reading);
            // ReadPart leaves the stream on the part's end tag, or on the empty element itself, so
            // a single step goes on to what follows.
            more = xml.Read();
        } else {
            more = xml.Next();
        }
    }
    // The loop stops alike at the root's end and on an error; reading on to the end tells them
    // apart.
    if (!xml.ReadToEnd())
        RefuseUnread(xml);
    // The part list may come after the parts.
    for (std::size_t i = 0; i < tune.lines.size(); ++i) {
        SourceLine& line = tune.lines[i];
        const auto names = parts.find(line.part);
        const bool listed = names != parts.end();
        // Either sign is enough: only unpitched notes in the part, or channel 10 in the list. A
        // part missing from the list keeps empty names.
        line.percussion = unpitchedOnly[i] || (listed && names->second.percussion);
        if (listed) {
            line.name = names->second.name;
            line.instrument = names->second.instrument;
        }
    }
    return tune;
}

const Zip& LoadZipOrRefuse() {
    const Zip* zip = LoadZip();
    if (zip == nullptr)
        throw ImportRefused(ZipProblem());
    return *zip;
}

} // namespace

SourceTune ReadMusicXmlTune(const std::vector<std::uint8_t>& bytes, const TuneReading& reading) {
    return ReadScore(
        XmlBounded(XmlFromMemory(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   MaxStreamedTuneBytes, TooLongRefusal(MaxStreamedTuneBytes)),
        reading);
}

SourceTune ReadMusicXmlTune(TuneFile& file, const TuneReading& reading) {
    return ReadScore(XmlBounded(
                         [&file](char* buffer, int size, std::string& refusal) {
                             // Nothing may be thrown through the library's own frames.
                             try {
                                 return static_cast<int>(
                                     file.Read(reinterpret_cast<std::uint8_t*>(buffer),
                                               static_cast<std::size_t>(size)));
                             } catch (const std::exception& error) {
                                 // The exception's text is handed over in refusal, and -1 reports
                                 // the failed read.
                                 refusal = error.what();
                                 return -1;
                             }
                         },
                         MaxStreamedTuneBytes, TooLongRefusal(MaxStreamedTuneBytes)),
                     reading);
}

SourceTune ReadMxlTune(const std::string& path, const TuneReading& reading) {
    const Zip& z = LoadZipOrRefuse();
    MxlArchive archive(z, path);
    // The container names the score: the first rootfile's full-path.
    std::string score;
    {
        XmlStream xml(archive.Entry("META-INF/container.xml", MaxContainerBytes), "container.xml");
        bool inRootFiles = false, seenRootFiles = false;
        // Read to the end even once the name is found, so that damage further on is noticed too.
        while (xml.Read()) {
            if (!xml.AtElement())
                continue;
            if (xml.Depth() == 1) {
                // Only the first rootfiles element directly under the root is searched.
                inRootFiles = !seenRootFiles && xml.Named("rootfiles");
                seenRootFiles = seenRootFiles || inRootFiles;
            } else if (xml.Depth() == 2 && inRootFiles && xml.Named("rootfile") && score.empty()) {
                score = xml.Attribute("full-path");
                // The search ends at the first rootfile, even when its full-path is empty; a later
                // one is not tried.
                inRootFiles = false;
            }
        }
        if (xml.Failed()) {
            const std::string refusal = xml.Refusal("");
            if (!refusal.empty())
                throw ImportRefused(refusal);
            // A name taken from a container that then failed is not used; the check below refuses
            // the archive.
            score.clear();
        }
    }
    if (score.empty())
        throw ImportRefused(Tr("в архиве .mxl не назван файл партитуры"));
    // The archive stays open in this function until the whole score has been read from its entry.
    return ReadScore(archive.Entry(score, MaxStreamedTuneBytes), reading);
}
