// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel import FILE [tune options] ... [--row N | --write FILE] [--json]":
// source melodies from the files musicians have.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <string_view>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "importing/SourceFileWrite.h"
#include "importing/TuneFile.h"
#include "importing/TuneMelody.h"
#include "importing/TuneReaders.h"
#include "melody_data/EInOutError.h"
#include "melody_data/IntegerText.h"
#include "sound/ExportFile.h"
#include "texts/Language.h"

#include <cmath>

// Reads tune files, takes one melody from each, stores the melodies as source melodies when asked,
// and reports the result as text or JSON. ParseImport turns the words into one TuneRequest per
// file; Import settles each file's format, reads it and lets TakeMelody choose the line; RunImport
// passes the results to the writers and then to TextOf or JsonLine. Every tune is read before
// anything is written, so a refused tune leaves the melody files as they were. ParseImport uses
// the list here to know which words take the next one as their value.
std::vector<std::string> ImportOptionsWithValue() {
    return {"--track", "--channel", "--part", "--voice", "--tune", "--from", "--row", "--write"};
}

namespace {

// Mxl stands apart from MusicXml because its reader wants a file name, while plain MusicXML is
// read through the open TuneFile.
enum class TuneFormat { Midi, MusicXml, Mxl, Abc };

// The endings of the tune files, which name the format of a file that does
// not begin as MIDI, zip or XML do; the completion offers these files.
struct TuneEnding {
    // Without the dot and in lower case: FormatOf adds the dot, and EndsWith lowers only the
    // path's letters, so an ending with a capital would never match.
    const char* ending;
    TuneFormat format;
};
const TuneEnding TuneEndings[] = {
    {"mid", TuneFormat::Midi},          {"midi", TuneFormat::Midi},    {"mxl", TuneFormat::Mxl},
    {"musicxml", TuneFormat::MusicXml}, {"xml", TuneFormat::MusicXml}, {"abc", TuneFormat::Abc},
};

} // namespace

std::vector<std::string> TuneFileEndings() {
    std::vector<std::string> endings;
    for (const TuneEnding& ending : TuneEndings)
        endings.emplace_back(ending.ending);
    return endings;
}

namespace {

struct TuneRequest {
    std::string file;
    ImportSettings settings;
    // Left unset unless --tune was given, so that CheckOptionsFit can refuse it for other formats;
    // ReadAbcTune gets 0 in place of an unset one.
    std::optional<int> tune; // ABC: X:
};

struct ImportOptions {
    // In command-line order, which --write relies on: the first file becomes source melody 1, the
    // eleventh melody 11.
    std::vector<TuneRequest> tunes;
    std::optional<int> row;
    std::optional<std::string> write;
    bool json = false;
};

int Number(const std::string& text) {
    return StrToInt(text);
}

// A tune option belongs to the last FILE before it: in "a.mid --track 2 b.mid" the track is set
// for a.mid only. An option given again for the same FILE replaces the earlier value. Rules that
// depend on the number of files wait until the loop has seen all the words.
ImportOptions ParseImport(const Args& args) {
    ImportOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const std::vector<std::string> withValue = ImportOptionsWithValue();
        const bool takesValue =
            std::find(withValue.begin(), withValue.end(), word) != withValue.end();
        // Checked once for all options with a value, so that no args[++i] below can run past the
        // end.
        if (takesValue && i + 1 >= args.size())
            throw UsageError(TrFormat("после %1 нужно значение; %2", {word, Usage("import")}));
        // --row and --write concern the whole command, so unlike the tune options they may stand
        // before the first FILE.
        const bool tuneOption = takesValue && word != "--row" && word != "--write";
        const bool tuneFlag = word == "--repeat" || word == "--as-written" || word == "--rests";
        if ((tuneOption || tuneFlag) && options.tunes.empty())
            throw UsageError(TrFormat("%1 ставится после ФАЙЛА, к которому относится; %2",
                                      {word, Usage("import")}));
        if (word == "--json") {
            options.json = true;
        } else if (word == "--repeat") {
            options.tunes.back().settings.repeat = true;
        } else if (word == "--as-written") {
            options.tunes.back().settings.reading.asWritten = true;
        } else if (word == "--rests") {
            options.tunes.back().settings.reading.rests = true;
        } else if (word == "--row") {
            options.row = Number(args[++i]);
        } else if (word == "--write") {
            options.write = args[++i];
        } else if (tuneOption) {
            TuneRequest& tune = options.tunes.back();
            // The last else below stands for --from. A new name in ImportOptionsWithValue needs
            // its own branch here, or its value would end up in settings.from.
            const std::string& value = args[++i];
            if (word == "--track")
                tune.settings.line.track = Number(value);
            else if (word == "--channel")
                tune.settings.line.channel = Number(value);
            else if (word == "--part")
                tune.settings.line.part = value;
            else if (word == "--voice")
                tune.settings.line.voice = value;
            else if (word == "--tune")
                tune.tune = Number(value);
            else
                tune.settings.from = Number(value);
        } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            // Only a word with two leading dashes and nothing else known about it is refused; a
            // lone "-" or a name with one dash goes on as a FILE.
            throw UsageError(TrFormat("неизвестный аргумент «%1»; %2", {word, Usage("import")}));
        } else {
            options.tunes.push_back({word, {}, {}});
        }
    }
    if (options.tunes.empty())
        throw UsageError(Usage("import"));
    // Standard input is read once.
    if (std::count_if(options.tunes.begin(), options.tunes.end(), [](const TuneRequest& tune) {
            return tune.file == TuneFile::StandardInput;
        }) > 1)
        throw UsageError(TrFormat("- указан дважды, а стандартный ввод читается один раз; %1",
                                  {Usage("import")}));
    if (options.row && options.write)
        throw UsageError(TrFormat("--row и --write исключают друг друга; %1", {Usage("import")}));
    if (options.row && (*options.row < 1 || *options.row > InputMelodyCount))
        throw UsageError(TrFormat("--row принимает 1..11; %1", {Usage("import")}));
    if (options.row && options.tunes.size() != 1)
        throw UsageError(TrFormat("--row принимает один ФАЙЛ; %1", {Usage("import")}));
    // RunImport indexes the results by melody number with no check of its own and relies on this
    // exact count.
    if (options.write && options.tunes.size() != InputMelodyCount)
        throw UsageError(TrFormat("--write принимает 11 ФАЙЛОВ, по исходной мелодии в каждом; %1",
                                  {Usage("import")}));
    return options;
}

// A compressed MusicXML is read from a file by its name: one from standard
// input is put into a file of memory first, as large as a tune read whole.
SourceTune ReadMxl(TuneFile& file, const TuneReading& reading) {
    if (file.Path() != TuneFile::StandardInput)
        return ReadMxlTune(file.Path(), reading);
    const std::vector<std::uint8_t> bytes = file.Whole(MaxTuneFileBytes);
    const int fd = ::memfd_create("varnel-import", MFD_CLOEXEC);
    if (fd < 0)
        throw EInOutError::FromErrno(errno, "");
    // Closes the descriptor on every way out, the throws below included. It is set up only after
    // fd has proved valid.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // One write may take fewer bytes than it was given, so each turn goes on from what is done:
    // with 4096 of 10000 bytes put, the next starts at 4096 and offers 5904. A call interrupted by
    // a signal is simply repeated.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw EInOutError::FromErrno(errno, "");
        done += static_cast<std::size_t>(put);
    }
    // Opening this name gives a new file position at the start, so fd need not be rewound after
    // the writes. The name works only while fd is open; closer runs after the reader has returned.
    return ReadMxlTune("/proc/self/fd/" + std::to_string(fd), reading);
}

// Ignores the case of text but not of end, which must be given in lower case. For "Song.MID" and
// ".mid" the comparison starts at 8 - 4 = 4.
bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    // The cast matters for names with non-ASCII letters: their bytes can be negative as char,
    // which tolower does not accept.
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// The length is compared first, so a file that is too short is a mismatch and is not read past its
// end: "WAVE" at 8 needs at least 12 bytes.
bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view start,
                std::size_t at = 0) {
    return bytes.size() >= at + start.size() &&
           std::equal(
               start.begin(), start.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

// What a file that holds no tune is, by what it begins with, in the words of
// the refusal; null for a file that may hold one. A picture or a sound is
// often given by mistake, and so are the program's own melody files, which
// begin with nothing but numbers, as no tune file does.
const char* NoTuneKind(const std::vector<std::uint8_t>& start) {
    // RIFF is a container for several kinds of data, so the kind named at byte 8, after the size,
    // has to match as well.
    if (StartsWith(start, "RIFF") && StartsWith(start, "WAVE", 8))
        return "файл звука WAV";
    if (StartsWith(start, "\x89PNG\r\n\x1a\n"))
        return "картинка PNG";
    if (StartsWith(start, "\xFF\xD8\xFF"))
        return "картинка JPEG";
    if (StartsWith(start, "OggS") || StartsWith(start, "fLaC") || StartsWith(start, "ID3"))
        return "файл звука";
    if (StartsWith(start, "%PDF-"))
        return "документ PDF";
    // The tag is looked for anywhere in the start, since an XML declaration or comments may come
    // before it. A MusicXML root begins with "<score-", and finding it keeps such a file from
    // being taken for a picture.
    const std::string text(start.begin(), start.end());
    if (text.find("<svg") != std::string::npos && text.find("<score-") == std::string::npos)
        return "картинка SVG";
    const bool numbers = std::all_of(start.begin(), start.end(), [](std::uint8_t byte) {
        return std::isdigit(byte) || byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' ||
               byte == '-';
    });
    // all_of is true for an empty range, so at least one digit is asked for too: "12 5 -3" is
    // named as numbers, while an empty or blank start is not.
    if (numbers &&
        std::any_of(start.begin(), start.end(), [](std::uint8_t b) { return std::isdigit(b); }))
        return "файл из одних чисел, как файлы мелодий программы";
    return nullptr;
}

// The format by what the file begins with, then by its name.
TuneFormat FormatOf(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The first 64 bytes are enough for the signatures; min keeps a shorter file within its
    // bounds, and compare below then finds a mismatch.
    const std::string start(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
    if (start.compare(0, 4, "MThd") == 0)
        return TuneFormat::Midi;
    if (start.compare(0, 4, "PK\x03\x04") == 0)
        return TuneFormat::Mxl;
    // Skips blanks and the three bytes of a UTF-8 byte order mark, any of which may come before
    // the first "<". If nothing else is left, the name decides.
    const std::size_t first = start.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && start[first] == '<')
        return TuneFormat::MusicXml;
    for (const TuneEnding& ending : TuneEndings)
        if (EndsWith(path, std::string(".") + ending.ending))
            return ending.format;
    // The fallback for a name with no known ending, standard input's among them: ABC is plain text
    // with no fixed signature to test.
    return TuneFormat::Abc;
}

// The options that name a line of another kind of file are refused.
void CheckOptionsFit(const TuneRequest& request, TuneFormat format) {
    const LineChoice& line = request.settings.line;
    // Throws, so when several options do not fit, the first in the order of the checks below is
    // the one reported.
    const auto refuse = [&](const char* option, const char* kind) {
        throw UsageError(
            TrFormat("%1 относится к файлам %2; %3 не такой файл", {option, kind, request.file}));
    };
    if (format != TuneFormat::Midi && line.track)
        refuse("--track", "MIDI");
    if (format != TuneFormat::Midi && line.channel)
        refuse("--channel", "MIDI");
    // Both forms of MusicXML have parts, so --part is refused only when the format is neither.
    if (format != TuneFormat::MusicXml && format != TuneFormat::Mxl && line.part)
        refuse("--part", "MusicXML");
    // Voices exist in MusicXML, compressed or not, and in ABC, which leaves MIDI as the one format
    // to refuse.
    if (format == TuneFormat::Midi && line.voice)
        refuse("--voice", "MusicXML and ABC");
    if (format != TuneFormat::Abc && request.tune)
        refuse("--tune", "ABC");
}

struct ImportResult {
    std::string file;
    SourceTune tune; // the lines without their notes
    ImportedMelody melody;
};

ImportResult Import(const TuneRequest& request) {
    TuneFile file(request.file);
    // Asked before FormatOf, which always answers with some format and would send a picture to one
    // of the tune readers. This refusal names the file itself and so stays outside the try below,
    // which would name it again.
    if (const char* kind = NoTuneKind(file.Start()))
        throw ImportRefused(
            TrFormat("%1: это %2, а не мелодия MIDI, MusicXML или ABC", {request.file, Tr(kind)}));
    const TuneFormat format = FormatOf(request.file, file.Start());
    // Done before the tune is read, so a misplaced option is reported as bad usage and not as
    // whatever the reader would make of the file.
    CheckOptionsFit(request, format);
    SourceTune tune;
    const TuneReading& reading = request.settings.reading;
    // The readers and TakeMelody refuse a tune without knowing which FILE it came from; the
    // handler puts the name in front, which matters when eleven are imported at once. Other errors
    // pass through unchanged.
    try {
        switch (format) {
        case TuneFormat::Midi:
            tune = ReadMidiTune(file.Whole(MaxTuneFileBytes), reading);
            break;
        case TuneFormat::MusicXml:
            tune = ReadMusicXmlTune(file, reading);
            break;
        case TuneFormat::Mxl:
            tune = ReadMxl(file, reading);
            break;
        case TuneFormat::Abc: {
            std::string text;
            {
                // The block ends the life of the bytes before the text is parsed, so the file is
                // not held twice meanwhile.
                const std::vector<std::uint8_t> bytes = file.Whole(MaxTuneFileBytes);
                text.assign(bytes.begin(), bytes.end());
            }
            tune = ReadAbcTune(text, request.tune.value_or(0), reading);
            break;
        }
        }
        // TakeMelody needs the whole tune, but only its format and number go on into the result,
        // so the notes of every file are not kept until the report.
        ImportResult result{request.file, {}, TakeMelody(tune, request.settings)};
        result.tune.format = tune.format;
        result.tune.number = tune.number;
        return result;
    } catch (const ImportRefused& refused) {
        throw ImportRefused(request.file + ": " + refused.what());
    }
}

// A figure of the choice with one decimal, as C writes it in any locale.
std::string Tenths(double value) {
    // Rounds to whole tenths first and then splits them with integers: 2.36 gives 24 and "2.4".
    // The sign is written separately because the whole part of -0.4 is 0 and would lose it; -0.04
    // rounds to 0 and gets no minus.
    const long long tenths = std::llround(value * 10);
    const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
    return (tenths < 0 ? "-" : "") + IntToStr(static_cast<int>(whole)) + "." +
           IntToStr(static_cast<int>((tenths < 0 ? -tenths : tenths) % 10));
}

// Takes a share where 1 is the whole and rounds halves away from zero: 0.125 becomes 13.
int Percent(double share) {
    return static_cast<int>(std::lround(share * 100));
}

// A factor of the tune's score as the report names it.
std::string FactorLabel(const std::string& factor) {
    if (factor == "name")
        return Tr("имя");
    if (factor == "chords")
        return Tr("аккорды");
    if (factor == "pitch")
        return Tr("высота");
    if (factor == "density")
        return Tr("плотность");
    if (factor == "notes")
        return Tr("число нот");
    // Every factor not named above gets this label, so a new one needs its own test here. The JSON
    // report writes the factor's own word instead.
    return Tr("узость");
}

// A line as the list of candidates names it: its label, name, instrument.
std::string CandidateLabel(const SourceTune& tune, const LineCandidate& line) {
    std::string label = LineLabel(tune, line.line);
    if (!line.line.name.empty())
        label += " «" + line.line.name + "»";
    // Left out when it only repeats the name already shown.
    if (!line.line.instrument.empty() && line.line.instrument != line.line.name)
        label += " (" + line.line.instrument + ")";
    return label;
}

// Why the line was taken: the options, or the score and what made it.
std::string Why(const ImportedMelody& m) {
    const LineCandidate& taken = m.candidates[m.taken];
    // The options alone explain the choice only when they name a single candidate. If they fit two
    // or more, the score decided between those, and the text below gives it.
    if (m.byChoice && taken.named) {
        int named = 0;
        for (const LineCandidate& line : m.candidates)
            named += line.named ? 1 : 0;
        if (named == 1)
            return Tr("её называют параметры --track, --channel, --part, --voice");
    }
    std::string parts;
    // Tenths writes a minus but no plus, so the plus is added here: points of 2 and -1.5 read
    // "+2.0" and "-1.5".
    for (const ScorePart& part : taken.parts)
        parts.append(parts.empty() ? "" : ", ")
            .append(FactorLabel(part.factor))
            .append(" ")
            .append(part.points > 0 ? "+" : "")
            .append(Tenths(part.points));
    return TrFormat("наибольшая оценка напева, %1: %2", {Tenths(taken.score), parts});
}

std::string CandidatesText(const ImportResult& r) {
    const ImportedMelody& m = r.melody;
    // With one candidate there was no choice to explain; the empty text lets TextOf append the
    // result without a test.
    if (m.candidates.size() < 2)
        return "";
    std::string text = Tr("Линии, из которых можно взять мелодию:") + "\n";
    for (std::size_t c = 0; c < m.candidates.size(); ++c) {
        const LineCandidate& line = m.candidates[c];
        text += (c == m.taken ? "* " : "  ") + IntToStr(static_cast<int>(c + 1)) + ". " +
                TrFormat("%1: нот %2, клавиши MIDI %3..%4, аккордов %5%, оценка %6",
                         {CandidateLabel(r.tune, line), IntToStr(line.notes), IntToStr(line.low),
                          IntToStr(line.high), IntToStr(Percent(line.chordShare)),
                          Tenths(line.score)}) +
                "\n";
    }
    text +=
        TrFormat("Взята линия %1: %2", {IntToStr(static_cast<int>(m.taken + 1)), Why(m)}) + "\n";
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would pass for
        // control bytes in the test below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 32) {
            static const char* const Hex = "0123456789abcdef";
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The keys follow the format's own way of naming a line, and any format but the two tested gets
// the ABC keys. Each branch leaves the object open for the percussion key, which closes it.
std::string JsonWhere(const ImportResult& r, const SourceLine& line) {
    std::string where;
    if (r.tune.format == "MIDI")
        where = "{\"track\":" + IntToStr(line.track) + ",\"channel\":" + IntToStr(line.channel);
    else if (r.tune.format == "MusicXML")
        where = "{\"part\":" + JsonString(line.part) + ",\"voice\":" + JsonString(line.voice);
    else
        where = "{\"tune\":" + IntToStr(r.tune.number) + ",\"voice\":" + JsonString(line.voice);
    where += std::string(",\"percussion\":") + (line.percussion ? "true" : "false") + "}";
    return where;
}

// The lines the tune could be taken from, when there are several.
std::string JsonCandidates(const ImportResult& r) {
    const ImportedMelody& m = r.melody;
    if (m.candidates.size() < 2)
        return "";
    std::string out = ",\"candidates\":[";
    for (std::size_t c = 0; c < m.candidates.size(); ++c) {
        const LineCandidate& line = m.candidates[c];
        // Holds the opening brace from the start, so a size above 1 means a part is already there
        // and a comma is due.
        std::string parts = "{";
        for (const ScorePart& part : line.parts)
            parts +=
                (parts.size() > 1 ? "," : "") + JsonString(part.factor) + ":" + Tenths(part.points);
        parts += "}";
        // chord_share is a percentage with one decimal, finer than the text report's whole number:
        // a share of 0.125 is 12.5 here and 13 there.
        out += std::string(c > 0 ? "," : "") + "{\"number\":" + IntToStr(static_cast<int>(c + 1)) +
               ",\"line\":" + JsonWhere(r, line.line) + ",\"name\":" + JsonString(line.line.name) +
               ",\"instrument\":" + JsonString(line.line.instrument) +
               ",\"notes\":" + IntToStr(line.notes) + ",\"low\":" + IntToStr(line.low) +
               ",\"high\":" + IntToStr(line.high) +
               ",\"chord_share\":" + Tenths(line.chordShare * 100) +
               ",\"score\":" + Tenths(line.score) + ",\"score_parts\":" + parts +
               ",\"taken\":" + (c == m.taken ? "true" : "false") + "}";
    }
    return out + "],\"why\":" + JsonString(Why(m));
}

// Returns one object with no newline, since RunImport joins several of them into the tunes array.
std::string JsonLine(const ImportResult& r) {
    const std::string where = JsonWhere(r, r.melody.line);
    std::string notes = "[";
    // Piece by piece: at -O3 GCC 12 takes "," + a number for an overlapping
    // copy (-Wrestrict); so the transposition below.
    for (int p = 1; p <= MelodyLength; ++p)
        notes.append(p > 1 ? "," : "").append(IntToStr(r.melody.melody[p]));
    notes += "]";
    const ImportedMelody& m = r.melody;
    return "{\"file\":" + JsonString(r.file) + ",\"format\":" + JsonString(r.tune.format) +
           ",\"line\":" + where + ",\"lines\":" + IntToStr(m.lineCount) +
           ",\"notes_read\":" + IntToStr(m.notesRead) +
           ",\"notes_dropped\":" + IntToStr(m.dropped) + ",\"onsets\":" + IntToStr(m.onsets) +
           ",\"rests\":" + IntToStr(m.rests) + ",\"grace_notes\":" + IntToStr(m.leftOut) +
           ",\"transposition\":" + IntToStr(m.transposition) + ",\"first\":" + IntToStr(m.first) +
           ",\"repeated\":" + (m.repeated ? "true" : "false") + JsonCandidates(r) +
           ",\"melody\":" + notes + "}";
}

std::string TextOf(const ImportResult& r) {
    const ImportedMelody& m = r.melody;
    // Only an ABC file numbers its tunes; for the other formats the third place in the line below
    // stays empty.
    std::string tune =
        r.tune.format == "ABC" ? TrFormat(", мелодия X:%1", {IntToStr(r.tune.number)}) : "";
    std::string text = TrFormat("Файл: %1 (%2%3)", {r.file, r.tune.format, tune}) + "\n";
    text += TrFormat("Линия: %1, из %2 линий с нотами",
                     {LineLabel(r.tune, m.line), IntToStr(m.lineCount)}) +
            "\n" + CandidatesText(r);
    // clang-format off
    text += TrFormat("Нот прочитано: %1, отброшено в аккордах: %2, позиций: %3, пауз: %4, форшлагов пропущено: %5",
                     // clang-format on
                     {IntToStr(m.notesRead), IntToStr(m.dropped), IntToStr(m.onsets),
                      IntToStr(m.rests), IntToStr(m.leftOut)}) +
            "\n";
    // Only a rise needs a sign added: zero stands bare, and a negative number brings its own
    // minus.
    std::string transposition = m.transposition > 0 ? "+" : "";
    transposition.append(IntToStr(m.transposition));
    text += TrFormat("Транспозиция: %1 полутонов", {transposition}) + "\n";
    // The position in the line that --from names, not a note's value.
    text +=
        (m.repeated ? TrFormat("Первая позиция (--from): %1; нот меньше 64, они повторены с неё",
                               {IntToStr(m.first)})
                    : TrFormat("Первая позиция (--from): %1", {IntToStr(m.first)})) +
        "\n";
    text += TrFormat("Мелодия: %1", {JoinNotes(m.melody)}) + "\n";
    return text;
}

// The new file may replace the source melodies' file, under the lock its
// writes take, but not the orders, the list or a tune being read.
void CheckWriteTarget(const std::string& write, const std::vector<TuneRequest>& tunes) {
    const std::optional<ExportRefusal> refusal = RefusalOf({{"--write", ExportFormat::Svg, write}});
    // A refusal over the source melodies' file is let through, since replacing that file is what
    // --write may do. Past this test, refusal is either empty or about that file, and the loop
    // below relies on it.
    if (refusal && refusal->melodyFile != InputFileName)
        throw RefusedExport(
            TrFormat("%1 — %2 %3; выберите для исходных мелодий другое имя",
                     {write,
                      refusal->melodyFile == PosledFileName ? Tr("файл порядков сочинения")
                                                            : Tr("список сочинённых мелодий"),
                      refusal->melodyFile}));
    for (const TuneRequest& tune : tunes) {
        // Standard input is read before anything is written.
        if (tune.file == TuneFile::StandardInput)
            continue;
        // Asks about the pair as if both were to be written, which brings out two names for one
        // file.
        const std::optional<ExportRefusal> same = RefusalOf(
            {{"--write", ExportFormat::Svg, write}, {"FILE", ExportFormat::Svg, tune.file}});
        // Both the source melodies' file, under two names, are one file too.
        const std::optional<ExportRefusal> tuneIs =
            RefusalOf({{"FILE", ExportFormat::Svg, tune.file}});
        // RefusalOf gives one refusal at most, and for this pair it may be about the melody file
        // and not about the two being the same, so this case is worked out from the separate
        // answers.
        const bool bothSourceFile = refusal && tuneIs && tuneIs->melodyFile == InputFileName;
        if (bothSourceFile || (same && same->kind == ExportRefusal::Kind::SameFile))
            throw RefusedExport(
                TrFormat("%1 — импортируемый напев %2; выберите другое имя", {write, tune.file}));
    }
}

} // namespace

// The write target is checked before any tune is read, and the report comes after the write
// because it names what was written. A report that cannot be printed therefore does not undo the
// write.
int RunImport(const Args& args) {
    const ImportOptions options = ParseImport(args);
    if (options.write)
        CheckWriteTarget(*options.write, options.tunes);
    std::vector<ImportResult> results;
    for (const TuneRequest& request : options.tunes)
        results.push_back(Import(request));

    std::string action;
    if (options.row) {
        // ParseImport has made sure that --row comes with exactly one FILE, so front is that
        // file's result.
        WriteSourceRow(InputFileName, *options.row, results.front().melody.melody);
        action = TrFormat("Записана исходная мелодия %1 файла %2",
                          {IntToStr(*options.row), InputFileName});
    } else if (options.write) {
        // Melodies are numbered from 1, so slot 0 stays zeroed and unused, and melody m comes from
        // results[m - 1].
        std::array<TMelod, InputMelodyCount + 1> melodies{};
        for (int m = 1; m <= InputMelodyCount; ++m)
            melodies[m] = results[static_cast<std::size_t>(m - 1)].melody.melody;
        WriteSourceFile(*options.write, melodies);
        action = TrFormat("Записан файл %1 из 11 исходных мелодий", {*options.write});
    }
    std::string out;
    if (options.json) {
        out = "{\"tunes\":[";
        for (std::size_t i = 0; i < results.size(); ++i)
            out.append(i > 0 ? "," : "").append(JsonLine(results[i]));
        // Both keys are always present: row is null without --row, and written is null when
        // nothing was stored.
        out += "],\"row\":" + (options.row ? IntToStr(*options.row) : std::string("null")) +
               ",\"written\":" +
               (options.row     ? JsonString(InputFileName)
                : options.write ? JsonString(*options.write)
                                : std::string("null")) +
               "}\n";
    } else {
        for (std::size_t i = 0; i < results.size(); ++i)
            out.append(i > 0 ? "\n" : "").append(TextOf(results[i]));
        // Empty when neither --row nor --write was given; the report then ends with the last tune.
        if (!action.empty())
            out += "\n" + action + "\n";
    }
    // With the new file on standard output, the report goes beside it, to
    // standard error, so that the file stays whole.
    if (options.write && *options.write == ExportFile::StandardStream) {
        std::cerr << out;
        return ExitOk;
    }
    WriteOutput(out);
    return ExitOk;
}
