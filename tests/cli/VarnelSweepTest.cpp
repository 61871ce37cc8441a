// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel sweep" run as a user runs it: its CSV, JSON and picture, its
// errors, what --append adds, its progress line on a terminal, and Ctrl+C.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"
#include "tests/support/TerminalRun.h"

namespace {

using Json = nlohmann::ordered_json;
// The path ends in a slash, so a bare file name can be appended to it.
const std::string SampleData = std::string(VARNEL_SOURCE_DIR) + "/data/";

// A CSV line split at its commas, a quoted field kept whole.
std::vector<std::string> Fields(const std::string& line) {
    // Starting with one empty field keeps fields.back() valid from the first character on. An
    // empty line therefore gives one empty field, and a trailing comma gives an empty last one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        // A quote only flips the state and is dropped from the field: 1,"a,b",2 gives the three
        // fields 1, a,b and 2.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Reading stops at the first word that is not a number and what follows is ignored without an
// error: "5 7 x 9" gives 5 and 7. Callers that need a full melody must check the count.
std::vector<long long> NumbersIn(const std::string& text) {
    std::istringstream in(text);
    std::vector<long long> numbers;
    for (long long n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// One CSV line after its header. The members are grouped by type, not in column order, and Rows
// fills them by position, so a member moved here must be moved there too.
struct Row {
    long long rank, combinations, run, source, start, range, lowest, highest, distinct;
    // The two shares stay as text so that their digits can be looked for in the raw JSON as well
    // as compared as numbers.
    std::string settings, steps, leaps;
    std::vector<long long> notes;
};

// Parses the whole CSV output and checks its shape on the way. The checks are EXPECT, since a
// function that returns a value cannot use ASSERT; each one that guards an index is followed by
// its own way out.
std::vector<Row> Rows(const std::string& csv) {
    std::vector<std::string> lines = Lines(csv);
    EXPECT_FALSE(lines.empty());
    if (lines.empty())
        return {};
    EXPECT_EQ(lines[0], "rank,combinations,settings,longest_copied_run,source,start,range,lowest,"
                        "highest,steps,leaps,distinct_notes,notes");
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        EXPECT_EQ(f.size(), 13u) << lines[i];
        // A line of the wrong width has already failed the test; skipping it keeps the indexes up
        // to f[12] in range.
        if (f.size() != 13)
            continue;
        // The columns are taken out of order to suit Row: f[11], the distinct notes, comes before
        // the texts f[2], f[9] and f[10]. std::stoll throws on a field that does not begin with a
        // number, which fails the test.
        rows.push_back({std::stoll(f[0]), std::stoll(f[1]), std::stoll(f[3]), std::stoll(f[4]),
                        std::stoll(f[5]), std::stoll(f[6]), std::stoll(f[7]), std::stoll(f[8]),
                        std::stoll(f[11]), f[2], f[9], f[10], NumbersIn(f[12])});
    }
    return rows;
}

// The compose options of a row's first settings, "order 1, MinStat 3..5,
// ranks 1 2 1 1 1 1 1": the order, the first MinStat and the ranks.
std::string ComposeOptionsOf(const std::string& settings) {
    // With the example above, the extraction leaves order as "1,", minStat as "3..5," and the
    // stream just before the first rank; word only swallows the labels.
    std::istringstream in(settings);
    std::string word, order, minStat, rank, ranks;
    in >> word >> order >> word >> minStat >> word;
    // Drops the comma that came with the word: "1," becomes "1".
    order.pop_back();
    // Cuts at the first dot or comma, so both "3..5," and "3," become "3". Any value of the range
    // would do, as all of them gave the same melody; the first is the simplest to take.
    minStat = minStat.substr(0, minStat.find_first_of(".,"));
    for (int i = 0; i < 7 && in >> rank; ++i) {
        // Only the seventh rank can have a semicolon attached, when further settings follow it:
        // "1;" becomes "1". Without one, find gives npos and the word stays whole.
        if (i == 6)
            rank = rank.substr(0, rank.find(';'));
        ranks += (i > 0 ? "," : "") + rank;
    }
    // The example ends as --order 1 --minstat 3 --ranks 1,2,1,1,1,1,1, which both compose and
    // explain accept.
    return "--order " + order + " --minstat " + minStat + " --ranks " + ranks;
}

std::string ListRecordOf(const std::vector<long long>& notes) {
    return ListRecord(notes);
}

// Each test starts from the sample source melodies and orders and from an empty list, so whatever
// the list holds afterwards was put there by the test or by its runs.
class VarnelSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(InputFileName, ReadBytes(SampleData + InputFileName));
        WriteBytes(PosledFileName, ReadBytes(SampleData + PosledFileName));
        WriteBytes(OutputFileName, "");
    }
    // Built before SetUp writes its files by bare name, and kept until the test has ended.
    TempWorkDir dir;
};

TEST_F(VarnelSweep, WritesEachDistinctMelodyOnceWithTheSettingsThatGaveIt) {
    const VarnelResult r =
        RunVarnel("sweep --order 1,2 --minstat 1..12 --ranks 1..2,1..2,1,1,1,1,1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Row> rows = Rows(r.out);
    // More than four rows make the first, middle and last row, picked further down, three
    // different ones: with five they are 0, 2 and 4.
    ASSERT_GT(rows.size(), 4u);
    // Each combination must be counted in exactly one row, so the sum over the rows has to come
    // back to the size of the grid.
    long long combinations = 0;
    std::map<std::vector<long long>, int> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.rank);
        EXPECT_EQ(row.rank, static_cast<long long>(i + 1));
        ASSERT_EQ(row.notes.size(), 64u);
        // The map counts how often these notes have come up; a second row with the same notes
        // would make it 2.
        EXPECT_EQ(++seen[row.notes], 1) << "a melody twice";
        EXPECT_EQ(*std::min_element(row.notes.begin(), row.notes.end()), 1);
        EXPECT_EQ(row.lowest, 1);
        EXPECT_EQ(row.highest, *std::max_element(row.notes.begin(), row.notes.end()));
        EXPECT_EQ(row.range, row.highest - row.lowest);
        EXPECT_GE(row.run, 1);
        // Positions count from 1 and a run may not pass the end of the melody: a run of 64 can
        // only start at 1, as 1 + 64 - 1 = 64.
        EXPECT_LE(row.start + row.run - 1, 64);
        EXPECT_TRUE(row.source >= 1 && row.source <= 11);
        // A shorter copied run counts as more novel, so the runs may stay equal or grow down the
        // rows, but not shrink.
        if (i > 0) {
            EXPECT_LE(rows[i - 1].run, row.run) << "not the most novel first";
        }
        combinations += row.combinations;
    }
    // Two orders, twelve MinStat values and 2 x 2 choices of ranks: 96.
    EXPECT_EQ(combinations, 2 * 12 * 4);
    // Each row's first settings compose its melody, and explain gives its run.
    for (const std::size_t i : {std::size_t{0}, rows.size() / 2, rows.size() - 1}) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.settings);
        const VarnelResult composed = RunVarnel("compose " + ComposeOptionsOf(row.settings));
        ASSERT_EQ(composed.exitCode, 0) << composed.err;
        EXPECT_EQ(NumbersIn(composed.out), row.notes);
        const VarnelResult explained =
            RunVarnel("explain --json " + ComposeOptionsOf(row.settings));
        ASSERT_EQ(explained.exitCode, 0) << explained.err;
        // explain reports a longest run for each source melody; the row holds the longest over all
        // of them.
        long long longest = 0;
        const Json explanation = Json::parse(explained.out);
        for (const Json& source : explanation["sources"])
            longest = std::max<long long>(longest, source["longest_run"].get<long long>());
        EXPECT_EQ(longest, row.run);
    }
    EXPECT_EQ(ReadBytes(OutputFileName), "") << "nothing appended without --append";
}

TEST_F(VarnelSweep, TheJsonHoldsTheSameMelodiesAsTheCsv) {
    // Single values and ranges are mixed on purpose: 2,4..6 is four values, and the ranks vary in
    // two places, by three values and by two, which makes 48 combinations with the two orders.
    const std::string options = "--order 1..2 --minstat 2,4..6 --ranks 1,1..3,1,1,1,1,0..1";
    const VarnelResult csv = RunVarnel("sweep " + options);
    const VarnelResult json = RunVarnel("sweep --json " + options);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The first line break found is also the last character, so there is exactly one and it ends
    // the output.
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line";
    EXPECT_EQ(json.out.find(' '), std::string::npos) << "compact";
    const Json document = Json::parse(json.out);
    EXPECT_EQ(document["combinations"], 2 * 4 * 3 * 2);
    EXPECT_EQ(document["composed"], 2 * 4 * 3 * 2);
    EXPECT_EQ(document["stopped"], false);
    const std::vector<Row> rows = Rows(csv.out);
    ASSERT_EQ(document["melodies"].size(), rows.size());
    std::vector<std::string> keys;
    for (const auto& [key, value] : document["melodies"][0].items())
        keys.push_back(key);
    // The order of the keys can be compared because Json is the ordered variant; the plain
    // nlohmann type would sort them by name.
    EXPECT_EQ(keys, (std::vector<std::string>{"rank", "combinations", "settings",
                                              "longest_copied_run", "range", "lowest", "highest",
                                              "steps", "leaps", "distinct_notes", "notes"}));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& melody = document["melodies"][i];
        EXPECT_EQ(melody["rank"], rows[i].rank);
        EXPECT_EQ(melody["notes"].get<std::vector<long long>>(), rows[i].notes);
        EXPECT_EQ(melody["combinations"], rows[i].combinations);
        EXPECT_EQ(melody["longest_copied_run"]["length"], rows[i].run);
        EXPECT_EQ(melody["longest_copied_run"]["source"], rows[i].source);
        EXPECT_EQ(melody["longest_copied_run"]["start"], rows[i].start);
        EXPECT_EQ(melody["range"], rows[i].range);
        EXPECT_EQ(melody["distinct_notes"], rows[i].distinct);
        EXPECT_DOUBLE_EQ(melody["steps"].get<double>(), std::stod(rows[i].steps));
        EXPECT_DOUBLE_EQ(melody["leaps"].get<double>(), std::stod(rows[i].leaps));
        // Parsing loses trailing zeros, so the raw text is searched for the very digits the CSV
        // printed.
        EXPECT_NE(json.out.find("\"steps\":" + rows[i].steps + ",\"leaps\":" + rows[i].leaps),
                  std::string::npos)
            << "three decimals";
        // Both ends of a MinStat range count: [3,5] stands for three combinations and [1,1] for
        // one. Summed over the settings, they must give the row's own count.
        long long inSettings = 0;
        for (const Json& settings : melody["settings"]) {
            EXPECT_EQ(settings["ranks"].size(), 7u);
            for (const Json& range : settings["minstat"])
                inSettings += range[1].get<long long>() - range[0].get<long long>() + 1;
        }
        EXPECT_EQ(inSettings, rows[i].combinations);
    }
}

// taskset pins the second run to processor 0. The outputs are compared byte for byte, so neither
// the order of the rows nor the settings named in them may depend on how many processors share the
// work.
TEST_F(VarnelSweep, IsTheSameOnOneProcessorAsOnAll) {
    const std::string options = "sweep --order 1,2 --minstat 1..12 --ranks 1..3,1..2,1,1,1,1,1";
    const VarnelResult all = RunVarnel(options);
    const VarnelResult one =
        RunProgram("/usr/bin/taskset", std::string("-c 0 ") + VARNEL_PATH + " " + options);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, all.out);
}

TEST_F(VarnelSweep, ReportsWhatItCannotDo) {
    struct Case {
        const char* what;
        std::string arguments;
        int exitCode;
        std::string err; // the first line of stderr
    };
    const std::string usage =
        "usage: varnel sweep [--order LIST] [--minstat LIST] [--ranks R2,R3,R4,R5,R6,R7,R8] "
        "[--json] [--svg FILE] [--append N]";
    // Exit code 2 is for words the command cannot use, 1 for a file it cannot write. The case of
    // too many combinations asks for 1,000,000 x 20 x 20 = 400,000,000, four times the limit. The
    // empty item is the nothing between two commas, quoted as an empty pair inside the quotes.
    const Case cases[] = {
        {"an unknown word", "sweep --ordr 1", 2, "unknown argument '--ordr'; " + usage},
        {"a missing value", "sweep --minstat", 2, "--minstat needs a value; " + usage},
        {"six ranks", "sweep --ranks 1,1,1,1,1,1", 2,
         "--ranks takes exactly 7 items separated by commas, each a number or a range A..B, "
         "e.g. --ranks 1..3,1..3,1,1,1,1,1"},
        {"a backward range", "sweep --minstat 5..2", 2,
         "the range 5..2 runs backwards; write the smaller end first; try 'varnel --help'"},
        {"too many combinations", "sweep --minstat 1..1000000 --ranks 1..20,1..20,1,1,1,1,1", 2,
         "the sweep has more than 100000000 combinations; give fewer values; try 'varnel "
         "--help'"},
        {"an order that is no number", "sweep --order 1,two", 2,
         "''two'' is not a valid integer value"},
        {"an empty item", "sweep --minstat 1,,3", 2, "'''' is not a valid integer value"},
        {"a count that is no number", "sweep --append many", 2,
         "''many'' is not a valid integer value"},
        {"a negative count", "sweep --append -1", 2,
         "--append takes the number of melodies to append, 0 or more; " + usage},
        {"no picture's file", "sweep --svg", 2, "--svg needs a file name; " + usage},
        {"the picture over the list", "sweep --svg Muz72Out.TXT", 1,
         "Muz72Out.TXT is the melody file Muz72Out.TXT; choose another name for the export"},
        {"a picture in no folder", "sweep --svg nowhere/s.svg", 1,
         "nowhere/s.svg: the folder nowhere does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In English, as the table is written.
        const VarnelResult r = RunVarnel(c.arguments, {.setUp = "export LANG=en_US.UTF-8"});
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Each of these errors has to be found before a row is printed, and before the list is
        // touched.
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = Lines(r.err);
        // Stops here on an empty stderr, since the next check reads its first line.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.err);
        EXPECT_EQ(ReadBytes(OutputFileName), "");
    }
}

// A sweep that cannot be planned points to the help in the language of the
// run, as every usage error without a usage line of its own does.
TEST_F(VarnelSweep, PointsToTheHelpInTheLanguageOfTheRun) {
    const VarnelResult r = RunVarnel("sweep --minstat 5..2");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // The whole of stderr is compared, so the message must also be the only line.
    EXPECT_EQ(r.err, "диапазон 5..2 идёт назад; напишите сначала меньший конец; см. «varnel "
                     "--help»\n");
}

TEST_F(VarnelSweep, FailsToStartWithoutTheSourceMelodiesAndWithoutTheOrders) {
    // The orders go first and stay away for the second run. With both files missing the start-up
    // failure, code 217, wins over the report of the missing orders.
    std::filesystem::remove(PosledFileName);
    VarnelResult r = RunVarnel("sweep");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Posledovatel.TXT: The specified file was not found.\n");
    std::filesystem::remove(InputFileName);
    r = RunVarnel("sweep");
    EXPECT_EQ(r.exitCode, 217);
    EXPECT_EQ(r.out, "");
}

TEST_F(VarnelSweep, CorrectsAMinStatBelowOneOnceAndGoesOn) {
    // The values -2, -1 and 0 all become 1, which the range already holds. Five values thus leave
    // two combinations, and three corrections give a single message.
    const VarnelResult r = RunVarnel("sweep --minstat -2..2");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, std::string(MinStatBelowOneMessage) + "\n");
    long long combinations = 0;
    for (const Row& row : Rows(r.out))
        combinations += row.combinations;
    EXPECT_EQ(combinations, 2) << "MinStat 1 and 2";
}

TEST_F(VarnelSweep, AppendsTheMostNovelWithAConfirmationEach) {
    // A record already in the list shows that appending keeps it. It also shifts the numbering:
    // the new melodies become 2, 3 and 4, so "read 3" below must give rows[1].
    const std::string before = ListRecord(MelodyFrom(3));
    WriteBytes(OutputFileName, before);
    const std::string options = "--order 1,2 --minstat 1..4 --ranks 1..2,1,1,1,1,1,1";
    const VarnelResult r = RunVarnel("sweep --append 3 " + options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Row> rows = Rows(r.out);
    // With at least four melodies, --append 3 has to leave one out, and the test can tell "the
    // first three" from "all".
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(r.err, std::string(MelodyAppendedMessage) + "\n" + MelodyAppendedMessage + "\n" +
                         MelodyAppendedMessage + "\n");
    // Compared as bytes, so the records must follow the old one in the order of the rows, with
    // nothing in between.
    EXPECT_EQ(ReadBytes(OutputFileName), before + ListRecordOf(rows[0].notes) +
                                             ListRecordOf(rows[1].notes) +
                                             ListRecordOf(rows[2].notes));
    // The melodies read back as varnel read gives them.
    const VarnelResult read = RunVarnel("read 3");
    // Piece by piece: at -O3 GCC 12 takes " " + a number for an overlapping
    // copy (-Wrestrict).
    std::string line = "3:";
    for (long long n : rows[1].notes)
        line.append(" ").append(std::to_string(n));
    EXPECT_EQ(read.out, line.append("\n"));

    // More than there are: all of them; none: nothing.
    WriteBytes(OutputFileName, "");
    const VarnelResult all = RunVarnel("sweep --append 1000 " + options);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    // One confirmation for each melody appended, not for each one asked for: the count is capped
    // at the rows there are.
    EXPECT_EQ(Lines(all.err).size(), rows.size());
    std::string every;
    for (const Row& row : rows)
        every += ListRecordOf(row.notes);
    EXPECT_EQ(ReadBytes(OutputFileName), every);
    WriteBytes(OutputFileName, "");
    const VarnelResult none = RunVarnel("sweep --append 0 " + options);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(ReadBytes(OutputFileName), "");
}

TEST_F(VarnelSweep, AFailedAppendLeavesTheListAsItWas) {
    // Five records and room for 1024 bytes: the sixth does not fit.
    std::string before;
    // At 194 bytes a record these take 970 bytes; a sixth would bring the list to 1164.
    for (int k = 1; k <= 5; ++k)
        before += ListRecord(MelodyFrom(k));
    WriteBytes(OutputFileName, before);
    const VarnelResult r = RunVarnel("sweep --append 1", {.setUp = "ulimit -f 2"});
    EXPECT_EQ(r.exitCode, 1);
    // 27 is EFBIG on Linux, the error of a write past the file-size limit.
    EXPECT_EQ(r.err, "Muz72Out.TXT: I/O error 27.\n");
    EXPECT_EQ(Rows(r.out).size(), 1u) << "the output comes first";
    // A record that fits only in part must not stay behind, or the list would end in a broken
    // melody.
    EXPECT_EQ(ReadBytes(OutputFileName), before);
    // Without the list the append fails and makes no list.
    std::filesystem::remove(OutputFileName);
    const VarnelResult missing = RunVarnel("sweep --append 1 --svg s.svg");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Muz72Out.TXT: The specified file was not found.\n");
    EXPECT_FALSE(ReadBytes("s.svg").empty()) << "the picture is written before the append";
    // Appending needs an existing list; a failed attempt must not create an empty one.
    EXPECT_FALSE(std::filesystem::exists(OutputFileName));
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(VarnelSweep, DrawsEveryDistinctMelodyTheMostNovelFirst) {
    const VarnelResult r = RunVarnel("sweep --minstat 1..6 --ranks 1..3,1,1,1,1,1,1 --svg s.svg");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Row> rows = Rows(r.out);
    ASSERT_FALSE(rows.empty());
    const std::string svg = ReadBytes("s.svg");
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    // Only notes 1 to 60 are drawn as bars. A composed melody can go higher, and such notes must
    // not be expected in the picture.
    std::size_t bars = 0;
    for (const Row& row : rows)
        bars += std::count_if(row.notes.begin(), row.notes.end(),
                              [](long long n) { return n >= 1 && n <= 60; });
    EXPECT_EQ(Count(svg, "class=\"note\""), bars);
    EXPECT_NE(svg.find("<title>Перебор настроек: разных мелодий " + std::to_string(rows.size()) +
                       ", комбинаций 18</title>"),
              std::string::npos);
    // Each cell names its rank first, in the rows' order.
    std::size_t at = 0;
    for (const Row& row : rows) {
        // The ">" before the number keeps rank 1 from matching the end of "11. ". Each search
        // begins where the last one hit, so a rank drawn too early is not found.
        const std::size_t found =
            svg.find(std::string(">").append(std::to_string(row.rank)).append(". "), at);
        ASSERT_NE(found, std::string::npos) << "rank " << row.rank;
        at = found;
    }
    // No temporary is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind(".varnel-export-", 0), std::string::npos);
}

// A sweep of 250,000 combinations on one processor, started by fork so that
// the test holds its process: about a quarter of a minute, so that it is
// still running when the signal comes, however busy the machine is.
const char* const LongSweep[] = {
    VARNEL_PATH, "sweep", "--order",  "1,2",
    "--minstat", "1..10", "--ranks",  "1..5,1..5,1..5,1..5,1..5,1..4,1",
    "--svg",     "s.svg", "--append", "5",
    nullptr};

// Meant for a child process between fork and exec: the mask set for the calling thread survives
// exec, while the test's own process keeps all its processors.
void OnOneProcessor() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    ::sched_setaffinity(0, sizeof one, &one);
}

// Whether process pid catches SIGINT (its SigCgt mask in /proc has the bit).
bool CatchesSigint(pid_t pid) {
    // If the process is gone the file does not open, the loop reads nothing and the answer is
    // false.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The mask is hexadecimal with signal n at bit n - 1. SIGINT is 2, so the bit looked at is 1:
    // a mask of 2 says yes, a mask of 4 no.
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// The unfinished export is recognised by the start of its name; rfind from position 0 matches only
// there.
bool TemporaryExists() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind(".varnel-export-", 0) == 0)
            return true;
    return false;
}

TEST_F(VarnelSweep, CtrlCStopsItWithWhatIsDoneWrittenAndTheListAsItWas) {
    // Both files are opened before the fork so that the child inherits the descriptors; the parent
    // closes its own copies afterwards.
    const int out = ::open("out.csv", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child sets SIGINT back to its default because a signal that is ignored stays ignored
    // across exec. Should exec fail, _exit leaves at once without running the test program's own
    // clean-up a second time.
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        OnOneProcessor();
        ::signal(SIGINT, SIG_DFL);
        ::execv(VARNEL_PATH, const_cast<char**>(LongSweep));
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    // varnel catches the signals just before its picture is made and the
    // sweep begins (the picture is an unnamed file until it is complete).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A SIGINT sent before the handler is in place would simply kill the process, so the loop
    // polls until it is there. The deadline keeps a program that never gets so far from hanging
    // the test.
    while (!CatchesSigint(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(CatchesSigint(pid)) << "the sweep did not begin";
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The process must end by itself after the signal, not be killed by it; 130 is the shell's 128
    // + 2 for SIGINT.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);

    const std::vector<std::string> errLines = Lines(ReadBytes("err.txt"));
    // stderr is a file here, so no progress line may be mixed in with the report.
    ASSERT_EQ(errLines.size(), 1u) << ReadBytes("err.txt");
    const std::string prefix = "перебор остановлен: сочинено ";
    ASSERT_EQ(errLines[0].rfind(prefix, 0), 0u) << errLines[0];
    // std::stoll stops at the space after the number, so the rest of the sentence does no harm.
    const long long composed = std::stoll(errLines[0].substr(prefix.size()));
    // The ranks give 5 x 5 x 5 x 5 x 5 x 4 = 12,500 choices, times two orders and ten MinStat
    // values. Reaching the full number would mean that the signal came too late to test anything.
    EXPECT_LT(composed, 250000);
    EXPECT_NE(errLines[0].find(" из 250000 комбинаций"), std::string::npos);
    long long inRows = 0;
    for (const Row& row : Rows(ReadBytes("out.csv")))
        inRows += row.combinations;
    EXPECT_EQ(inRows, composed) << "what is done is written";
    // The title gives the number composed, not the number planned, so the picture agrees with the
    // rows.
    EXPECT_NE(ReadBytes("s.svg").find("комбинаций " + std::to_string(composed) + "</title>"),
              std::string::npos);
    // The command line asked for five melodies to be appended; being stopped cancels that.
    EXPECT_EQ(ReadBytes(OutputFileName), "") << "nothing appended";
    EXPECT_FALSE(TemporaryExists());
}

TEST_F(VarnelSweep, ShowsItsProgressOnATerminalAndTakesTheLineAwayAtTheEnd) {
    // The rows go to a file, which leaves the terminal with nothing but the progress line.
    const int out = ::open("out.csv", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    // 2 x 10 x 5 x 5 x 5 x 4 = 10,000 combinations, the total the line has to show.
    const TerminalResult run = RunOnTerminal({VARNEL_PATH, "sweep", "--order", "1,2", "--minstat",
                                              "1..10", "--ranks", "1..5,1..5,1..5,1..4,1,1,1"},
                                             {.inChild = [out] {
                                                 ::dup2(out, STDOUT_FILENO);
                                                 OnOneProcessor();
                                             }});
    ::close(out);
    const std::string& seen = run.seen;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(seen.find("\rперебор: "), std::string::npos) << seen;
    EXPECT_NE(seen.find(" из 10000 комбинаций ("), std::string::npos);
    EXPECT_EQ(seen.find('\n'), std::string::npos) << "the line is written over in place";
    ASSERT_GE(seen.size(), 4u);
    // These four characters return to the start of the line and erase to its end.
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\x1b[K") << "the line is taken away";
    EXPECT_FALSE(Rows(ReadBytes("out.csv")).empty());
}

// The manual's picture of a sweep is what varnel draws; the command is the
// one scripts/update-screenshots.sh runs.
TEST_F(VarnelSweep, ThePictureInTheManualIsCurrent) {
    const VarnelResult r =
        RunVarnel("sweep --order 1,2 --ranks 1..2,1..2,1,1,1,1,1 --svg sweep-example.svg");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A plain comparison inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both
    // pictures in full.
    EXPECT_TRUE(ReadBytes("sweep-example.svg") ==
                ReadBytes(std::string(VARNEL_SOURCE_DIR) + "/docs/sweep-example.svg"))
        << "docs/sweep-example.svg is out of date; scripts/update-screenshots.sh draws it again";
}

TEST_F(VarnelSweep, SpeaksEnglishUnderAnEnglishEnvironment) {
    // MinStat 0 is corrected to 1 and falls together with the 1 already in the range, so a single
    // combination is left. One run thus shows the correction, the confirmation and the picture's
    // texts in English.
    const VarnelResult r =
        RunVarnel("sweep --minstat 0..1 --append 1 --svg s.svg", {.setUp = "export LANGUAGE=en"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "You entered MinStat < 1; MinStat = 1 is used\n"
                     "The composed melody has been added to the end of the list\n");
    const std::string svg = ReadBytes("s.svg");
    EXPECT_NE(svg.find("<title>Sweep of settings: 1 distinct melodies, 1 combinations</title>"),
              std::string::npos)
        << svg.substr(0, 400);
    // Order and ranks were not given, so this also pins their defaults: order 1 and seven ranks of
    // 1.
    EXPECT_NE(svg.find("order 1, MinStat 1, ranks 1 1 1 1 1 1 1"), std::string::npos);
}

} // namespace
