// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "pianoroll/RollPalette.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/MidiFileReader.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

// The MIDI tests compare this label whole, the WAV test only as the start of the software field.
const std::string Software = std::string("VarnelKompozitor ") + VARNEL_VERSION;
// Has to match the program's text byte for byte: TargetsStartUpAndReportAsForPlay searches for it
// in the errors of play and puts ShowUsage in its place.
const std::string PlayUsage = "использование: varnel play source N | list K | new [параметры "
                              "compose] | besm4 [--wav ФАЙЛ] [--midi ФАЙЛ] [--tempered] "
                              "[--musicxml ФАЙЛ] [--abc ФАЙЛ] [--ly ФАЙЛ]";
const std::string ShowUsage = "использование: varnel show source N | list K | new [параметры "
                              "compose] | besm4 [--svg ФАЙЛ] [--png ФАЙЛ] [--musicxml ФАЙЛ] "
                              "[--abc ФАЙЛ] [--ly ФАЙЛ]";

// Source melody 1 is all 13; melody 2 the whole table, then two empty notes,
// one above the table (a rest) and a negative one; the list holds a melody
// of single digits and one that was never filled.
MelodyFileBytes ShowFiles() {
    // Melody 1 is one note repeated, and each line built here holds 64 numbers.
    std::string sources;
    for (int p = 1; p <= 64; ++p)
        sources += "13 ";
    // Sixty notes and four special values fill positions 1 to 64. In positions 1 to 60 the note
    // equals its position, which lets the SVG test expect p for both attributes.
    sources += "\r\n" + Numbers(1, 60) + " 0 0 61 -5\r\n";
    for (int m = 3; m <= 11; ++m) {
        // The remainder plus 1 stays within 1 to 24, so these melodies hold sounding notes only.
        // Melody 3 at position 8 gives 24 % 24 + 1 = 1.
        for (int p = 1; p <= 64; ++p)
            sources += std::to_string((m * p) % 24 + 1) + ' ';
        sources += "\r\n";
    }
    // The parts are the sources, the orders and the list. Both orders are the plain 1 to 64, and
    // the list has two records, which is why a request for list melody 9 ends at melody 2.
    return {sources, Numbers(1, 64) + "\r\n" + Numbers(1, 64) + "\r\n",
            ListRecord(MelodyOf([](int p) { return p % 9 + 1; })) +
                ListRecord(MelodyOf([](int) { return 0; }))};
}

using Attributes = std::map<std::string, std::string>;

// The attributes of every element named tag, in document order.
std::vector<Attributes> Elements(const std::string& svg, const std::string& tag) {
    std::vector<Attributes> found;
    // Matches opening and self-closing tags whose attributes are all in double quotes. After the
    // tag name only attributes, blanks or the end of the tag may follow, so a longer name that
    // begins with tag is not taken.
    const std::regex element("<" + tag + "((?:\\s+[A-Za-z:-]+=\"[^\"]*\")*)\\s*/?>");
    const std::regex attribute("([A-Za-z:-]+)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(svg.begin(), svg.end(), element);
         e != std::sregex_iterator(); ++e) {
        // The inner iterator keeps positions within this string, so the string needs a name and
        // must live as long as the loop.
        const std::string text = (*e)[1];
        Attributes values;
        for (auto a = std::sregex_iterator(text.begin(), text.end(), attribute);
             a != std::sregex_iterator(); ++a)
            values[(*a)[1]] = (*a)[2];
        found.push_back(values);
    }
    return found;
}

// Keeps the rects of class note. The lookup with at throws when a rect has no class, so every rect
// in the picture must carry one, or the calling test fails.
std::vector<Attributes> NoteRects(const std::string& svg) {
    std::vector<Attributes> notes;
    for (const Attributes& rect : Elements(svg, "rect"))
        if (rect.at("class") == "note")
            notes.push_back(rect);
    return notes;
}

// Counts the places where part begins. The search resumes one byte after the last find, so
// overlapping matches count too: "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// True only when xmllint runs and accepts the file, so a machine without xmllint gives false as
// well. The path stands between single quotes in a shell command and must not contain one itself.
bool IsWellFormedXml(const std::string& path) {
    return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

// A PNG read back with cairo.
class Png {
  public:
    // On a missing or damaged file cairo returns a surface in an error state, not a null pointer.
    // The constructor therefore does not fail, and a test has to ask Valid before it reads pixels.
    explicit Png(const std::string& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface_); }
    // The destructor gives up the one reference held, so a copy would release the same surface a
    // second time.
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool Valid() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    // The colour of the pixel at x, y, counted from the top left in PNG pixels. The coordinates
    // are not checked, so the caller keeps them within Width and Height.
    RollColour At(int x, int y) const {
        // Rows are stride bytes apart, which may be more than the width times four, so the row is
        // found in bytes before x is counted in pixels.
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        // Cairo keeps a pixel as one 32-bit number in the machine's byte order, with red in bits
        // 16 to 23, green below it and blue lowest. 0x00336699 gives red 0x33, green 0x66 and blue
        // 0x99; the top byte is dropped.
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel)};
    }

  private:
    cairo_surface_t* surface_;
};

// A snapshot of the folder, from file name to bytes. Two equal snapshots mean that no file was
// added, removed or changed, so a temporary file left behind shows up too. Links are read through
// to their targets, and the content of subfolders is not looked at.
std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder) {
    std::map<std::string, std::string> content;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        content[entry.path().filename().string()] =
            entry.is_directory() ? "(folder)" : ReadBytes(entry.path().string());
    return content;
}

class VarnelShowTest : public ::testing::Test {
  protected:
    // Runs the program in this test's folder, so the bare names in arguments mean files there.
    // File gives the path by which the test itself reaches the same file.
    VarnelResult Varnel(const std::string& arguments, const std::string& setUp = "") {
        return RunVarnel(arguments, {.folder = dir.Path().string(), .setUp = setUp});
    }
    std::string File(const std::string& name) const { return dir.File(name); }

    // Built anew for each test, so what one test writes, appends or deletes does not reach the
    // next.
    TempWorkDir dir{ShowFiles()};
};

TEST_F(VarnelShowTest, EverySoundedNoteIsOneNoteRectInTheSvg) {
    const VarnelResult run = Varnel("show source 2 --svg s.svg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string svg = ReadBytes(File("s.svg"));
    EXPECT_TRUE(IsWellFormedXml(File("s.svg")));
    // Notes 1..60 at their positions; 0, 61 and -5 are not drawn.
    EXPECT_EQ(Count(svg, "class=\"note\""), 60u);
    const std::vector<Attributes> notes = NoteRects(svg);
    ASSERT_EQ(notes.size(), 60u);
    for (int p = 1; p <= 60; ++p) {
        // The array counts from 0 and positions from 1. This also checks that the rects stand in
        // the order of the melody, since Elements keeps document order.
        EXPECT_EQ(notes[p - 1].at("data-position"), std::to_string(p));
        EXPECT_EQ(notes[p - 1].at("data-note"), std::to_string(p));
    }
    // The title is wanted twice: as the document's title element and as text drawn in the picture.
    EXPECT_NE(svg.find("<title>Исходная мелодия 2</title>"), std::string::npos);
    EXPECT_NE(svg.find(">Исходная мелодия 2</text>"), std::string::npos);
    // 64 beats: the rest at position 63 keeps its time, the empty ones none.
    EXPECT_EQ(Count(svg, "class=\"beat\"") + Count(svg, "class=\"strong-beat\""), 62u);
}

TEST_F(VarnelShowTest, ThePngIsTheSamePictureAtTwiceTheSize) {
    // Both pictures come from one run, so the coordinates read from the SVG can be used to probe
    // the PNG.
    const VarnelResult run = Varnel("show source 2 --svg s.svg --png s.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string svg = ReadBytes(File("s.svg"));
    const std::vector<Attributes> root = Elements(svg, "svg");
    ASSERT_EQ(root.size(), 1u);
    const Png png(File("s.png"));
    ASSERT_TRUE(png.Valid());
    // One SVG unit is two PNG pixels each way, and every probe below doubles its coordinates for
    // that reason.
    EXPECT_EQ(png.Width(), 2 * std::stoi(root[0].at("width")));
    EXPECT_EQ(png.Height(), 2 * std::stoi(root[0].at("height")));
    // Two opposite corners, each one pixel in from the edge, show that the background covers the
    // whole surface.
    EXPECT_EQ(png.At(1, 1), FillOf(RectClass::Background));
    EXPECT_EQ(png.At(png.Width() - 2, png.Height() - 2), FillOf(RectClass::Background));

    // The middle of every bar of the SVG is the note's colour in the PNG.
    const std::vector<Attributes> notes = NoteRects(svg);
    ASSERT_EQ(notes.size(), 60u);
    for (const Attributes& note : notes) {
        // The centre is worked out in SVG units and doubled afterwards. A bar at x 40 with width
        // 24 has its middle at 52, which is pixel 104. The middle keeps clear of blended pixels at
        // the bar's edges.
        const double x = std::stod(note.at("x")) + std::stod(note.at("width")) / 2;
        const double y = std::stod(note.at("y")) + std::stod(note.at("height")) / 2;
        EXPECT_EQ(png.At(static_cast<int>(2 * x), static_cast<int>(2 * y)), FillOf(RectClass::Note))
            << note.at("data-position");
    }
    // Every black key's lane, in the middle of the first beat, where only
    // note 1 (A3, a white key) sounds.
    int lanes = 0;
    for (const Attributes& rect : Elements(svg, "rect")) {
        if (rect.at("class") != "grid")
            continue;
        ++lanes;
        // The offsets 12 and 5 lead from the lane's top left corner to a point inside it, again in
        // SVG units.
        const double x = std::stod(rect.at("x")) + 12;
        const double y = std::stod(rect.at("y")) + 5;
        EXPECT_EQ(png.At(static_cast<int>(2 * x), static_cast<int>(2 * y)), FillOf(RectClass::Grid))
            << y;
    }
    // Sixty notes are five octaves with five black keys each. Without this count the loop would
    // also pass on a picture that has no lanes.
    EXPECT_EQ(lanes, 25); // the black keys of 1..60
}

// The picture is at least as wide as its title needs: where the roll is one
// beat long, the title still ends inside the picture, clear of its margin.
TEST_F(VarnelShowTest, TheTitleFitsAboveAShortRoll) {
    // List melody 2 is the one filled with zeros, so it has no notes and gives the shortest roll.
    const VarnelResult run = Varnel("show list 2 --png e.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Png png(File("e.png"));
    ASSERT_TRUE(png.Valid());
    // Starts at -1 so that a title band with nothing drawn in it fails the first check below.
    int rightmostInk = -1;
    // Only the top 32 SVG units, or 64 pixel rows, are scanned: the band of the title, above the
    // roll.
    for (int y = 0; y < 2 * 32; ++y)
        for (int x = 0; x < png.Width(); ++x)
            if (png.At(x, y) != FillOf(RectClass::Background))
                rightmostInk = std::max(rightmostInk, x);
    // 2 * 40 + 24 * 2 is 128 pixels, the left margin of 40 and one beat of 24 at double size. Ink
    // beyond that shows that the title really is longer than the roll and the test means
    // something.
    EXPECT_GT(rightmostInk, 2 * 40 + 24 * 2); // wider than the roll
    // At least 8 SVG units, or 16 pixels, stay free at the right edge.
    EXPECT_LT(rightmostInk, png.Width() - 2 * 8);
}

TEST_F(VarnelShowTest, TheBESM4MelodiesAreFourRollsWithTheirTitles) {
    const VarnelResult run = Varnel("show besm4 --svg b.svg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string svg = ReadBytes(File("b.svg"));
    EXPECT_TRUE(IsWellFormedXml(File("b.svg")));
    // The sum is 151 bars, with all four melodies in one SVG file.
    EXPECT_EQ(NoteRects(svg).size(), 27u + 34u + 45u + 45u);
    std::vector<std::string> titles;
    // Takes the text of each element of class title up to the next tag; the class has to be the
    // first attribute.
    const std::regex title("<text class=\"title\"[^>]*>([^<]*)</text>");
    for (auto t = std::sregex_iterator(svg.begin(), svg.end(), title); t != std::sregex_iterator();
         ++t)
        titles.push_back((*t)[1]);
    EXPECT_EQ(titles, (std::vector<std::string>{"БЭСМ-4, мелодия 1", "БЭСМ-4, мелодия 2",
                                                "БЭСМ-4, мелодия 3", "БЭСМ-4, мелодия 4"}));
    // The positions are the slots of each melody: every melody starts at 1.
    EXPECT_EQ(Count(svg, "class=\"note\" data-position=\"1\" "), 4u);
}

// show prepares its target exactly as play does: the same messages on
// stderr, the same exit codes, the usage aside.
TEST_F(VarnelShowTest, TargetsStartUpAndReportAsForPlay) {
    // Mixes numbers outside the range, valid targets, missing or malformed values and unknown
    // words, so that both successful and refused runs are compared.
    const char* const targets[] = {
        "source 0",   "source 12",       "source 1",      "source abc",
        "source",     "list 0",          "list 9",        "list -1",
        "list x",     "new --minstat 0", "new --order 2", "new --ranks 1,1,1,1,1,1,x",
        "new --loud", "besm4",           "besm4 1",       "tune",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const VarnelResult play = Varnel(std::string("play ") + target + " --midi p.mid");
        const VarnelResult show = Varnel(std::string("show ") + target + " --svg x.svg");
        EXPECT_EQ(show.exitCode, play.exitCode);
        // The expected text is made from what play has just printed, with only the usage swapped.
        // A message without a usage is compared unchanged, so no second table of messages has to
        // be kept here.
        std::string expected = play.err;
        const std::size_t usage = expected.find(PlayUsage);
        if (usage != std::string::npos)
            expected.replace(usage, PlayUsage.size(), ShowUsage);
        EXPECT_EQ(show.err, expected);
        EXPECT_EQ(show.out, "");
        // The picture exists exactly when the run succeeded.
        EXPECT_EQ(std::filesystem::exists(File("x.svg")), show.exitCode == 0);
        // Removed after each target, or a picture from an earlier success would make a later
        // refusal look as if it had written one. Removing a file that is not there is no error.
        std::filesystem::remove(File("x.svg"));
        std::filesystem::remove(File("p.mid"));
    }
    // Numbers outside the range are moved to the nearest valid one and the title shows the number
    // used: source 12 becomes 11, list 9 becomes 2, MinStat 0 becomes 1 and order 5 becomes 2.
    const std::pair<const char*, const char*> titles[] = {
        {"source 0", "Исходная мелодия 1"},
        {"source 12", "Исходная мелодия 11"},
        {"list 0", "Мелодия 1 из списка"},
        {"list 9", "Мелодия 2 из списка"},
        {"new --minstat 0 --order 5 --ranks 2,1,1,1,1,1,3",
         "Новая мелодия: последовательность 2, MinStat 1, № max 2 1 1 1 1 1 3"},
    };
    for (const auto& [target, title] : titles) {
        ASSERT_EQ(Varnel(std::string("show ") + target + " --svg t.svg").exitCode, 0) << target;
        EXPECT_NE(ReadBytes(File("t.svg")).find(std::string("<title>") + title + "</title>"),
                  std::string::npos)
            << target;
    }

    // Start-up reads the source melodies for every target, so even besm4, whose notes are built
    // in, fails without this file.
    std::filesystem::remove(File(InputFileName));
    const VarnelResult noStart = Varnel("show besm4 --png x.png");
    EXPECT_EQ(noStart.exitCode, 217);
    // Finding the text at position 0 makes this a check of the beginning only; what follows "at"
    // is left open.
    EXPECT_EQ(noStart.err.rfind("Runtime error 217 at ", 0), 0u) << noStart.err;
}

TEST_F(VarnelShowTest, BadUsage) {
    struct Case {
        std::string arguments, err;
    };
    // Apart from the bare command, each message names the mistake first and then gives the usage
    // of the command that was typed, so the last case ends with the usage of play.
    const Case cases[] = {
        {"show", ShowUsage},
        {"show source 1", "команде show нужен --svg ФАЙЛ или --png ФАЙЛ; " + ShowUsage},
        {"show source 1 --svg", "после --svg нужно имя файла; " + ShowUsage},
        {"show besm4 --png a.png --png b.png", "--png указан дважды; " + ShowUsage},
        {"show --svg x.svg besm4", "неизвестная цель «--svg»; " + ShowUsage},
        {"show besm4 --wav x.wav", "besm4 не принимает аргументов; " + ShowUsage},
        {"play besm4 --svg x.svg", "besm4 не принимает аргументов; " + PlayUsage},
    };
    const auto before = FolderContent(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = Varnel(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err + "\n");
        // Some cases name a usable file, such as a.png, before the mistake. The unchanged folder
        // shows that the whole line is checked before anything is written.
        EXPECT_EQ(FolderContent(dir.Path()), before);
    }
}

TEST_F(VarnelShowTest, APictureNeverReplacesAMelodyFileOrTheOtherPicture) {
    // A symbolic link whose target is a bare name is resolved in the link's own folder, so
    // list.svg leads to the melody list.
    ASSERT_EQ(::symlink(OutputFileName, File("list.svg").c_str()), 0);
    // A hard link has no target path to follow: orders.png and the order file are two equal names
    // of one file, so comparing paths would not tell that they are the same.
    ASSERT_EQ(::link(File(PosledFileName).c_str(), File("orders.png").c_str()), 0);
    WriteBytes(File("old.out"), "kept");
    // Gives an ordinary file a second name, for the case where both pictures would go to one file
    // without any melody file involved.
    ASSERT_EQ(::symlink("old.out", File("same.out").c_str()), 0);
    // Taken after the links are made, so that they count as part of the unchanged folder.
    const auto before = FolderContent(dir.Path());
    struct Case {
        std::string arguments, err;
    };
    const std::string melodyFile = "; выберите для экспорта другое имя";
    const std::string sameFile = " указывают на один файл; дайте каждому экспорту своё имя";
    // The messages repeat the path as typed and, for a melody file, its real name after the dash.
    // In a clash of two pictures --svg is named first even when --png was typed first. a.svg does
    // not exist yet, so a.svg and ./a.svg have to be recognised as one place without a file to
    // compare.
    const Case cases[] = {
        {"show source 1 --svg Muz72Out.TXT",
         "Muz72Out.TXT \u2014 файл мелодий Muz72Out.TXT" + melodyFile},
        {"show source 1 --png ./Muz72IN.TXT",
         "./Muz72IN.TXT \u2014 файл мелодий Muz72IN.TXT" + melodyFile},
        {"show besm4 --svg list.svg", "list.svg \u2014 файл мелодий Muz72Out.TXT" + melodyFile},
        {"show besm4 --png orders.png",
         "orders.png \u2014 файл мелодий Posledovatel.TXT" + melodyFile},
        {"show besm4 --svg ok.svg --png list.svg",
         "list.svg \u2014 файл мелодий Muz72Out.TXT" + melodyFile},
        {"show new --append --png Muz72Out.TXT",
         "Muz72Out.TXT \u2014 файл мелодий Muz72Out.TXT" + melodyFile},
        {"show besm4 --svg a.svg --png a.svg", "--svg a.svg и --png a.svg" + sameFile},
        {"show besm4 --png ./a.svg --svg a.svg", "--svg a.svg и --png ./a.svg" + sameFile},
        {"show new --append --svg old.out --png same.out",
         "--svg old.out и --png same.out" + sameFile},
        {"show besm4 --svg /dev/null --png /dev/null",
         "--svg /dev/null и --png /dev/null" + sameFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = Varnel(c.arguments);
        // A refused file gives exit code 1, while a mistake in the command line gives 2.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err + "\n");
        EXPECT_EQ(FolderContent(dir.Path()), before); // nothing written, ok.svg neither
    }
    // Each picture to a device of its own is written in place.
    EXPECT_EQ(Varnel("show besm4 --svg /dev/null --png /dev/stdout | head -c 8").out,
              "\x89PNG\r\n\x1a\n");
}

// A picture is written whole or not at all, and a new melody is appended
// only once its pictures are complete.
TEST_F(VarnelShowTest, APictureIsWrittenWholeAndThenTheMelodyAppended) {
    // Known bytes under the target names: a failed run that had cut off or replaced the old
    // picture would change the snapshot.
    WriteBytes(File("old.svg"), "the previous SVG");
    WriteBytes(File("old.png"), "the previous PNG");
    const auto before = FolderContent(dir.Path());
    struct Case {
        std::string arguments, err;
    };
    // EFBIG is the system's error for a write beyond the file size limit. The cases cover both
    // formats, over an existing picture and under a new name with --append.
    const Case cases[] = {
        {"show source 1 --svg old.svg", "old.svg: I/O error " + std::to_string(EFBIG) + "."},
        {"show besm4 --png old.png", "old.png: I/O error " + std::to_string(EFBIG) + "."},
        {"show new --append --svg new.svg", "new.svg: I/O error " + std::to_string(EFBIG) + "."},
        {"show new --append --png new.png", "new.png: I/O error " + std::to_string(EFBIG) + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The limit makes the write fail partway, as a full disk would. By default the signal
        // SIGXFSZ would end the process at that point, so the program can report the error only if
        // that signal does not kill it.
        const VarnelResult run = Varnel(c.arguments, "ulimit -f 1");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err + "\n");
        EXPECT_EQ(FolderContent(dir.Path()), before); // no temporary, nothing appended
    }
    // A folder that is not there fails before anything is written.
    const VarnelResult missing = Varnel("show new --append --svg fine.svg --png no/such/x.png");
    // fine.svg could have been written, yet the folder stays as it was: the bad PNG path stops the
    // run before the first picture and before the append.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "no/such/x.png: каталог no/such не существует.\n");
    EXPECT_EQ(FolderContent(dir.Path()), before);

    // The same old names again, now without the limit, to show that existing pictures are replaced
    // when all goes well.
    const VarnelResult done = Varnel("show new --append --svg old.svg --png old.png");
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.err, std::string(MelodyAppendedMessage) + "\n");
    EXPECT_EQ(ReadBytes(File("old.svg")).rfind("<?xml", 0), 0u);
    EXPECT_TRUE(Png(File("old.png")).Valid());
    // The list grows by 194 bytes for the one new melody, with its two earlier records still
    // counted in the size.
    EXPECT_EQ(ReadBytes(File(OutputFileName)).size(), before.at(OutputFileName).size() + 194);
    // The contents now differ, so only the number of files is compared: the pictures took over
    // existing names and no temporary file stayed behind.
    EXPECT_EQ(FolderContent(dir.Path()).size(), before.size());
}

struct WavLabels {
    std::string title, comment, software;
};

// Reads the three labels through libsndfile. A file that cannot be opened is recorded as a failure
// and gives empty labels, so the caller's comparisons still run.
WavLabels ReadWavLabels(const std::string& path) {
    // libsndfile expects the format field to be 0 when it opens a file for reading, so the
    // structure is cleared first.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    const auto text = [file](int type) {
        // A label that is not in the file comes back as a null pointer and is turned into an empty
        // string, so an empty result covers both a missing and an empty label.
        const char* value = sf_get_string(file, type);
        return std::string(value != nullptr ? value : "");
    };
    // The texts belong to the open file, so they are copied into strings before sf_close.
    WavLabels labels{text(SF_STR_TITLE), text(SF_STR_COMMENT), text(SF_STR_SOFTWARE)};
    sf_close(file);
    return labels;
}

// Collects the texts of one meta event type in file order; in the MIDI file format 0x03 is a track
// name and 0x01 is free text. An incomplete file is recorded as a failure, but the texts found in
// it are still returned.
std::vector<std::string> MidiTexts(const std::string& path, std::uint8_t type) {
    const std::string bytes = ReadBytes(path);
    const MidiFile file = ReadMidi(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(file.complete) << path;
    std::vector<std::string> texts;
    // Status 0xFF marks a meta event, whose first data byte is its type. The check for empty data
    // has to come before that byte is read.
    for (const MidiEvent& event : file.events)
        if (event.status == 0xFF && !event.data.empty() && event.data[0] == type)
            texts.push_back(MetaText(event, type));
    return texts;
}

// Exports say what they are: the title of the melody's picture, a new
// melody's settings, and the program that wrote them.
TEST_F(VarnelShowTest, ExportsCarryTheTitleTheSettingsAndTheProgram) {
    // The settings differ from the plain ones in the second rank, so the text compared below has
    // to come from these arguments.
    const VarnelResult run =
        Varnel("play new --order 2 --minstat 3 --ranks 1,2,1,1,1,1,1 --wav n.wav --midi n.mid");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string settings = "последовательность 2, MinStat 3, № max 1 2 1 1 1 1 1";
    const WavLabels wav = ReadWavLabels(File("n.wav"));
    EXPECT_EQ(wav.title, "Новая мелодия");
    EXPECT_EQ(wav.comment, settings);
    EXPECT_EQ(wav.software.rfind(Software, 0), 0u) << wav.software; // libsndfile adds its name
    // Comparing whole lists also shows that there is exactly one such text in the file.
    EXPECT_EQ(MidiTexts(File("n.mid"), 0x03), (std::vector<std::string>{"Новая мелодия"}));
    // In MIDI the settings and the program share one text, joined by a semicolon; in WAV they are
    // two separate labels.
    EXPECT_EQ(MidiTexts(File("n.mid"), 0x01),
              (std::vector<std::string>{settings + "; " + Software}));

    // These targets have no settings, so their free text is the program alone. The four BESM-4
    // melodies share one title in an export, where the picture gives each its own.
    const std::pair<const char*, const char*> cases[] = {
        {"source 3", "Исходная мелодия 3"},
        {"list 1", "Мелодия 1 из списка"},
        {"besm4", "БЭСМ-4, мелодии 1–4"},
    };
    for (const auto& [target, title] : cases) {
        SCOPED_TRACE(target);
        // Each target writes over the same t.mid, so a failed run has to stop the test here, or
        // the labels of the previous target would be read.
        ASSERT_EQ(Varnel(std::string("play ") + target + " --midi t.mid").exitCode, 0);
        EXPECT_EQ(MidiTexts(File("t.mid"), 0x03), (std::vector<std::string>{title}));
        EXPECT_EQ(MidiTexts(File("t.mid"), 0x01), (std::vector<std::string>{Software}));
    }
    ASSERT_EQ(Varnel("play source 3 --wav s.wav").exitCode, 0);
    const WavLabels source = ReadWavLabels(File("s.wav"));
    EXPECT_EQ(source.title, "Исходная мелодия 3");
    // A source melody has no settings, so the comment is empty and not filled with something else.
    EXPECT_EQ(source.comment, "");
}

} // namespace
