// SPDX-License-Identifier: GPL-3.0-or-later
// Files made to exhaust the importers, or to overflow their arithmetic: each
// is refused, at once, naming the limit it met.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "importing/MxlArchive.h"
#include "importing/TuneFile.h"
#include "importing/TuneReaders.h"
#include "tests/support/SourceLineFacts.h"
#include "tests/support/TempWorkDir.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The refusal's text, or "" when f reads the file.
template <class Read> std::string RefusalOf(Read f) {
    try {
        f();
    } catch (const ImportRefused& refused) {
        return refused.what();
    }
    return "";
}

std::string Measure(const std::string& notes) {
    return "<measure><attributes><divisions>1</divisions></attributes>" + notes + "</measure>";
}

std::string Pitch(const std::string& inside) {
    return "<note><pitch><step>C</step>" + inside + "<octave>4</octave></pitch>" +
           "<duration>1</duration></note>";
}

std::string Score(const std::string& measures, const std::string& doctype = "",
                  const std::string& id = "P1") {
    return "<?xml version=\"1.0\"?>\n" + doctype + "<score-partwise><part-list/><part id=\"" + id +
           "\">" + measures + "</part></score-partwise>";
}

// Entities each ten of the one before, the last `depth` times ten bytes.
std::string Laughs(int depth) {
    std::string doctype = "<!DOCTYPE score-partwise [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int i = 1; i <= depth; ++i) {
        doctype += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            doctype += "&a" + std::to_string(i - 1) + ";";
        doctype += "\">";
    }
    return doctype + "]>\n";
}

TEST(HostileMusicXml, EntitiesInAnAttributeMeetTheLibrarysLimit) {
    // A few hundred bytes that would make an attribute of a megabyte, and
    // far more a level or two deeper.
    const std::string file = Score(Measure(Pitch("")), Laughs(5), "&a5;");
    const std::string refusal = RefusalOf([&] { ReadMusicXmlTune(Bytes(file)); });
    EXPECT_NE(refusal.find("libxml2"), std::string::npos) << refusal;
    // An entity of a plain size is read as ever.
    const std::string plain =
        Score(Measure(Pitch("")), "<!DOCTYPE score-partwise [<!ENTITY p \"P1\">]>\n", "&p;");
    EXPECT_EQ(ReadMusicXmlTune(Bytes(plain)).lines.at(0).part, "P1");
}

TEST(HostileMusicXml, NumbersBeyondTheBoundsAreRefused) {
    const struct {
        std::string notes;
        std::string named;
    } cases[] = {
        {Pitch("<alter>2147483588</alter>"), "2147483648"},
        {Pitch("<alter>-1e300</alter>"), "-1e+300"},
        {"<note><pitch><step>C</step><octave>4</octave></pitch><duration>1e400</duration></note>",
         "1e400"},
        {"<note><pitch><step>C</step><octave>nan</octave></pitch><duration>1</duration></note>",
         "nan"},
        {"<barline><repeat direction=\"backward\" times=\"99999999999\"/></barline>", "99999"},
        {"<barline><ending number=\"99999999999\"/></barline>", "99999"},
    };
    for (const auto& c : cases) {
        const std::string refusal =
            RefusalOf([&] { ReadMusicXmlTune(Bytes(Score(Measure(c.notes)))); });
        EXPECT_NE(refusal.find("±"), std::string::npos) << c.notes << ": " << refusal;
        EXPECT_NE(refusal.find(c.named), std::string::npos) << c.notes << ": " << refusal;
    }
    // Within the bounds, as before.
    EXPECT_EQ(
        KeysOf(ReadMusicXmlTune(Bytes(Score(Measure(Pitch("<alter>-2</alter>"))))).lines.at(0)),
        (std::vector<int>{58}));
}

// Read as a stream, the score is still refused as a whole when it is not
// well-formed after its parts, and its part list may follow the parts.
TEST(HostileMusicXml, AStreamedScoreIsCheckedToItsEnd) {
    const std::string score = Score(Measure(Pitch("")));
    EXPECT_NE(RefusalOf([&] { ReadMusicXmlTune(Bytes(score + "<more>")); }).find("XML"),
              std::string::npos);
    EXPECT_NE(RefusalOf([&] { ReadMusicXmlTune(Bytes("<score-timewise><part")); }).find("XML"),
              std::string::npos);
    std::string late = score;
    late.replace(late.find("<part-list/>"), 12, "");
    late.replace(late.find("</score-partwise>"), 0,
                 "<part-list><score-part id=\"P1\"><midi-instrument id=\"i\">"
                 "<midi-channel>10</midi-channel></midi-instrument></score-part></part-list>");
    EXPECT_TRUE(ReadMusicXmlTune(Bytes(late)).lines.at(0).percussion);
}

// A zip archive at path with each entry's bytes, deflated or stored.
void WriteArchive(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries, bool deflate) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

const std::string Container = "<?xml version=\"1.0\"?><container><rootfiles>"
                              "<rootfile full-path=\"score.xml\"/></rootfiles></container>";

TEST(HostileMxl, AnEntryThatInflatesTooFarIsRefused) {
    TempFolder folder;
    const std::string path = folder.File("bomb.mxl");
    // Blanks deflate a thousand times; a score deflates some ten to thirty.
    std::string score = Score(Measure(Pitch("")));
    score.insert(score.find("<part-list/>"), std::string(16 << 20, ' '));
    WriteArchive(path, {{"META-INF/container.xml", Container}, {"score.xml", score}}, true);
    const std::string refusal = RefusalOf([&] { ReadMxlTune(path); });
    EXPECT_NE(refusal.find("score.xml"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(std::to_string(MaxInflation)), std::string::npos) << refusal;
    // The same score without the blanks is read.
    WriteArchive(path,
                 {{"META-INF/container.xml", Container}, {"score.xml", Score(Measure(Pitch("")))}},
                 true);
    EXPECT_EQ(ReadMxlTune(path).lines.size(), 1u);
}

TEST(HostileMxl, AContainerBeyondItsBoundIsRefused) {
    TempFolder folder;
    const std::string path = folder.File("long.mxl");
    // Stored, not deflated: only its size is beyond bounds.
    std::string container = Container;
    container.insert(container.find("<rootfiles>"), std::string(MaxContainerBytes, ' '));
    WriteArchive(path,
                 {{"META-INF/container.xml", container}, {"score.xml", Score(Measure(Pitch("")))}},
                 false);
    const std::string refusal = RefusalOf([&] { ReadMxlTune(path); });
    EXPECT_NE(refusal.find("container.xml"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(std::to_string(MaxContainerBytes >> 20)), std::string::npos) << refusal;
}

TEST(HostileTuneFile, ADeviceWithoutEndIsReadOnlyToTheBound) {
    TuneFile file("/dev/zero");
    EXPECT_EQ(file.Start().size(), TuneFile::StartBytes);
    const std::string refusal = RefusalOf([&] { file.Whole(MaxTuneFileBytes); });
    EXPECT_EQ(refusal, TooLongRefusal(MaxTuneFileBytes));
    EXPECT_NE(refusal.find(std::to_string(MaxTuneFileBytes >> 20)), std::string::npos);
}

TEST(HostileTuneFile, AFifoFedForeverIsReadOnlyToTheBound) {
    TempFolder folder;
    const std::string fifo = folder.File("tune.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer goes on until the reader closes its end.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string block(1 << 16, 'a');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    });
    std::string refusal;
    {
        TuneFile file(fifo);
        refusal = RefusalOf([&] { file.Whole(MaxTuneFileBytes); });
    }
    writer.join();
    EXPECT_EQ(refusal, TooLongRefusal(MaxTuneFileBytes));
    // A file of the bound itself is read whole.
    const std::string exact = folder.File("exact.abc");
    const int fd = ::open(exact.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(MaxTuneFileBytes)), 0);
    ::close(fd);
    TuneFile file(exact);
    EXPECT_EQ(file.Whole(MaxTuneFileBytes).size(), MaxTuneFileBytes);
}

TEST(HostileAbc, NumbersBeyondTheBoundsAreRefused) {
    const std::string header = "X:1\nL:1/8\nK:C\n";
    const struct {
        std::string body;
        std::string named;
    } cases[] = {
        {"C99999999999", "9999999"},
        {"C/99999999999", "9999999"},
        {"|: C :|99999999999 D", "9999999"},
        {std::string("C").append(100000, ','), "-10000"},
        {std::string("c").append(100000, '\''), "10000"},
    };
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf([&] { ReadAbcTune(header + c.body + "\n", 0); });
        EXPECT_NE(refusal.find("±1000000"), std::string::npos) << c.body.substr(0, 20) << refusal;
        EXPECT_NE(refusal.find(c.named), std::string::npos) << c.body.substr(0, 20) << refusal;
    }
    EXPECT_NE(RefusalOf([&] { ReadAbcTune("X:99999999999\nK:C\nC\n", 0); }).find("±2147483647"),
              std::string::npos);
    EXPECT_NE(RefusalOf([&] { ReadAbcTune("X:1\nL:1/99999999999\nK:C\nC\n", 0); }).find("±"),
              std::string::npos);
    // Within the bounds, as before.
    EXPECT_EQ(KeysOf(ReadAbcTune(header + "C,,,, c''''\n", 0).lines.at(0)),
              (std::vector<int>{12, 120}));
}

// A small file that would make far more of itself than it holds.
TEST(HostileTunes, WhatATuneMakesIsBounded) {
    // Empty measures, then a measure of many voices: each voice has every bar.
    std::string measures(2000 * 10, ' ');
    for (std::size_t i = 0; i < 2000; ++i)
        measures.replace(i * 10, 10, "<measure/>");
    std::string voices;
    for (int v = 0; v < 600; ++v)
        voices += "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>"
                  "<voice>" +
                  std::to_string(v) + "</voice></note>";
    const std::string score = Score(measures + "<measure>" + voices + "</measure>");
    EXPECT_NE(RefusalOf([&] { ReadMusicXmlTune(Bytes(score)); }).find(std::to_string(MaxTuneBars)),
              std::string::npos);
    // A voice a line, one more than the most.
    std::string abc = "X:1\nK:C\n";
    for (std::size_t v = 0; v <= MaxTuneLines; ++v)
        abc += "V:" + std::to_string(v) + "\nC\n";
    EXPECT_NE(RefusalOf([&] { ReadAbcTune(abc, 0); }).find(std::to_string(MaxTuneLines)),
              std::string::npos);
    // A track a line, each with one program change.
    std::vector<std::uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0xFF, 0xFF, 0, 96};
    for (std::size_t t = 0; t <= MaxTuneLines; ++t)
        midi.insert(midi.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0xC0, 0x01});
    EXPECT_NE(RefusalOf([&] { ReadMidiTune(midi); }).find(std::to_string(MaxTuneLines)),
              std::string::npos);
    // The notes, as the readers count them.
    TuneBudget budget;
    budget.Notes(MaxTuneNotes);
    EXPECT_NE(RefusalOf([&] { budget.Notes(); }).find(std::to_string(MaxTuneNotes)),
              std::string::npos);
}

} // namespace
