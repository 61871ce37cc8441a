// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel explain": it composes exactly as "varnel compose" does, fails as
// it fails, and its account of the composition is the one the literal
// composer writes down as it goes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/RandomCases.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"
#include "tests/synthesis/LiteralComposer.h"

namespace {

using Json = nlohmann::ordered_json;

// Ends in a slash, so a bare file name can be appended to it.
const std::string SampleData = std::string(VARNEL_SOURCE_DIR) + "/data/";

// The message constants carry no line end, while varnel ends what it prints with one.
std::string Line(const std::string& text) {
    return text + "\n";
}

// The ordered JSON type keeps keys as they came in the text, so comparing this list checks their
// order as well as their names. The library's default type would sort them.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Reads until something is not a number. Spaces and line ends are skipped, so a whole line of
// compose output can be passed in. Text that is no number ends the list without an error.
std::vector<long long> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<long long> numbers;
    for (long long n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// Each test starts from the sample sources and orders of the data folder and an empty melody list.
// Fill is apart from SetUp because a test that deletes files has to restore them between its runs.
// Tests then overwrite just the file they vary.
class VarnelExplain : public ::testing::Test {
  protected:
    void SetUp() override { Fill(); }
    void Fill() {
        WriteBytes(InputFileName, ReadBytes(SampleData + InputFileName));
        WriteBytes(PosledFileName, ReadBytes(SampleData + PosledFileName));
        WriteBytes(OutputFileName, "");
    }
    TempWorkDir dir;
};

TEST_F(VarnelExplain, JsonIsOneCompactObjectOfTheDocumentedShape) {
    for (const char* options :
         {"", "--order 2", "--minstat 3 --ranks 1,0,2,1,5,1,1", "--minstat 12", "--minstat 0"}) {
        SCOPED_TRACE(options);
        // The same options go to compose first, and its melody and messages are what explain is
        // measured against.
        const VarnelResult composed = RunVarnel(std::string("compose ") + options);
        const VarnelResult r = RunVarnel(std::string("explain --json ") + options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, composed.err); // the MinStat message, where there is one
        // Must come before the next check: with empty output, size() - 1 wraps round to npos,
        // which is also what find returns when there is no line feed, and the comparison would
        // pass.
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1); // one line
        EXPECT_EQ(r.out.find(' '), std::string::npos); // compact
        const Json json = Json::parse(r.out);
        ASSERT_TRUE(json.is_object());
        EXPECT_EQ(Keys(json), (std::vector<std::string>{"melody", "shift", "steps", "sources"}));

        ASSERT_TRUE(json["melody"].is_array());
        EXPECT_EQ(json["melody"].get<std::vector<long long>>(), Numbers(composed.out));
        EXPECT_TRUE(json["shift"].is_number_integer());

        // The melody has 64 notes and the steps are numbered from 2, so there are 63 of them,
        // steps 2 to 64.
        ASSERT_EQ(json["steps"].size(), 63u);
        int step = 2;
        for (const Json& s : json["steps"]) {
            EXPECT_EQ(Keys(s), (std::vector<std::string>{"step", "position", "choices", "stored"}));
            EXPECT_EQ(s["step"], step++);
            EXPECT_TRUE(s["position"].is_number_integer());
            ASSERT_TRUE(s["choices"].is_array());
            EXPECT_GE(s["choices"].size(), 1u); // the sample orders name positions only
            EXPECT_LE(s["choices"].size(), 3u);
            for (const Json& c : s["choices"]) {
                EXPECT_EQ(Keys(c), (std::vector<std::string>{"order", "value", "score"}));
                EXPECT_GE(c["order"], 1);
                EXPECT_LE(c["order"], 3);
            }
            // Choices are listed in the order they were tried, each later one replacing the one
            // before, so the last is the note that was stored.
            EXPECT_EQ(s["stored"], s["choices"].back()["value"]);
        }

        ASSERT_EQ(json["sources"].size(), 11u);
        int melody = 1;
        for (const Json& s : json["sources"]) {
            EXPECT_EQ(Keys(s), (std::vector<std::string>{"melody", "longest_run", "start"}));
            EXPECT_EQ(s["melody"], melody++);
            EXPECT_GE(s["longest_run"], 1);
            EXPECT_GE(s["start"], 1);
            // The run must end inside the melody: one of 5 notes may start at 60 at the latest, as
            // 60 + 5 - 1 = 64.
            EXPECT_LE(s["start"].get<int>() + s["longest_run"].get<int>() - 1, 64);
        }
    }
}

// The longest run of equal intervals at equal positions, found the slow way:
// the longest length first, the earliest start first.
Json SourceRunsTheSlowWay(const TMelod& melody, const MelodyState& st) {
    Json sources = Json::array();
    for (int m = 1; m <= InputMelodyCount; ++m) {
        const TMelod& source = st.InputMelod[m];
        // A length of 0 also means "not found yet" and ends both loops at the first match. It
        // never stays 0, since a run of one note has no interval to compare and matches at
        // position 1.
        int length = 0, start = 0;
        for (int l = MelodyLength; l >= 1 && length == 0; --l)
            for (int p = 1; p + l - 1 <= MelodyLength && length == 0; ++p) {
                bool same = true;
                // A run of l notes has l - 1 intervals: for l = 4 from p = 10, i takes 10, 11 and
                // 12. The differences are taken in 64 bits because two extreme 32-bit notes can
                // lie further apart than 32 bits can hold.
                for (int i = p; i < p + l - 1; ++i)
                    same = same && std::int64_t{melody[i + 1]} - melody[i] ==
                                       std::int64_t{source[i + 1]} - source[i];
                if (same) {
                    length = l;
                    start = p;
                }
            }
        sources.push_back({{"melody", m}, {"longest_run", length}, {"start", start}});
    }
    return sources;
}

// What explain --json must print for the state, from the literal composer.
std::string LiteralJson(MelodyState& st) {
    literal::Explanation written;
    // Composes into st.MelodNew and fills the account at the same time, so it has to run before
    // the melody and the source runs below are read. The caller's state is changed by it.
    literal::ComposeAndWriteDown(st, written);
    Json json;
    // The arrays count positions from 1, so element 0 is left out.
    json["melody"] = std::vector<std::int32_t>(st.MelodNew.begin() + 1, st.MelodNew.end());
    json["shift"] = written.shift;
    json["steps"] = Json::array();
    for (int s = 2; s <= MelodyLength; ++s) {
        const literal::Step& step = written.steps[s];
        // Made an array from the start so that a step without choices prints [] and not null.
        Json choices = Json::array();
        for (const literal::Choice& c : step.choices)
            choices.push_back({{"order", c.order}, {"value", c.value}, {"score", c.score}});
        Json entry = {{"step", s}, {"position", step.position}, {"choices", choices}};
        // A step that stored nothing has an empty optional here, which is printed as null.
        entry["stored"] = step.stored ? Json(*step.stored) : Json(nullptr);
        json["steps"].push_back(entry);
    }
    json["sources"] = SourceRunsTheSlowWay(st.MelodNew, st);
    // Called without an indent, dump puts in no spaces or line breaks, and keys come out in the
    // order they were added above. That order is part of what is compared.
    return json.dump() + "\n";
}

// One line as the melody files hold it: 64 numbers with single spaces between them and CR LF at
// the end, taken from elements 1 to 64.
std::string MelodyLine(const TMelod& melody) {
    std::string line;
    for (int p = 1; p <= MelodyLength; ++p)
        line += std::to_string(melody[p]) + (p < MelodyLength ? " " : "\r\n");
    return line;
}

// Random sources, first orders, MinStat and ranks of steps 2..8, given to
// varnel through its files and options, as a user would.
TEST_F(VarnelExplain, JsonIsWhatTheLiteralComposerWritesDown) {
    // The seed is fixed, and one generator serves all suites in turn. Adding, removing or moving a
    // draw therefore changes the cases that follow it.
    CaseRandom rnd(0xE4B1A1Bu);
    int compared = 0;
    for (const RandomSuite& suite : {
             RandomSuite{SourceKind::Tunes, OrderKind::PermutationFromOne, 3},
             RandomSuite{SourceKind::Tunes, OrderKind::Anything, 2},
             RandomSuite{SourceKind::Tunes, OrderKind::FewPositions, 12},
             RandomSuite{SourceKind::WideIntervals, OrderKind::FewPositions, 6},
             RandomSuite{SourceKind::Extremes, OrderKind::OutsideEntries, 2},
             RandomSuite{SourceKind::Extremes, OrderKind::FewPositions, 6},
             RandomSuite{SourceKind::NearCopies, OrderKind::Repeats, 2},
             RandomSuite{SourceKind::NearCopies, OrderKind::FewPositions, 6},
             RandomSuite{SourceKind::Tunes, OrderKind::OutsideThenRankZero, 8},
         }) {
        for (int n = 0; n < suite.cases; ++n) {
            MelodyState st;
            MakeSources(rnd, st, suite.sources);
            MakeOrder(rnd, st, suite.order);
            std::string sources;
            for (int m = 1; m <= InputMelodyCount; ++m)
                sources += MelodyLine(st.InputMelod[m]);
            WriteBytes(InputFileName, sources);
            // The order file gets a second line too, here simply 1 to 64. The runs pass no
            // --order, and the expected result is built from the first line alone.
            TMelod second{};
            for (int p = 1; p <= MelodyLength; ++p)
                second[p] = p;
            WriteBytes(PosledFileName, MelodyLine(st.Posled) + MelodyLine(second));

            // The --ranks option sets steps 2 to 8 only, so the later steps keep rank 1 in the
            // literal composer's state.
            st.NomerMax.fill(1);
            std::string ranks;
            for (int s = 2; s <= 8; ++s) {
                st.NomerMax[s] = rnd.OneIn(2) ? SomeRank(rnd) : 1;
                // A rank of 0 or less right after an entry that names no
                // position, where these orders have one.
                if (suite.order == OrderKind::OutsideThenRankZero &&
                    !literal::IsPosition(st.Posled[s - 1]))
                    st.NomerMax[s] = rnd.In(-2, 0);
                // Adds the rank to the option's list, with a comma before each one but the first.
                // It comes after the override above, so the program and the literal composer get
                // the same rank.
                ranks.append(s > 2 ? "," : "").append(std::to_string(st.NomerMax[s]));
            }
            const std::int32_t minStat = SomeMinStat(rnd);
            // The program is given the raw value and must raise it itself, whereas the literal
            // composer gets it already raised. For 0 that means 1 here and a message on the error
            // stream below.
            st.MinStat = minStat < 1 ? 1 : minStat;

            const std::string args =
                "explain --json --minstat " + std::to_string(minStat) + " --ranks " + ranks;
            const VarnelResult r = RunVarnel(args);
            ASSERT_EQ(r.exitCode, 0) << args << "\n" << r.err;
            EXPECT_EQ(r.err, minStat < 1 ? Line(MinStatBelowOneMessage) : "") << args;
            // LiteralJson composes into st, so it is called once per case. The whole output is
            // compared byte for byte, and the first difference ends the test, with the arguments
            // to repeat it.
            ASSERT_EQ(r.out, LiteralJson(st)) << args;
            ++compared;
        }
    }
    // The sum of the suite sizes, 3 + 2 + 12 + 6 + 2 + 6 + 2 + 6 + 8. It has to be changed along
    // with the table.
    EXPECT_EQ(compared, 47);
}

// The order 1 2 0 3 4 ... with rank 0 at step 4: step 3 names no position and
// ranks nothing, so step 4 keeps its first choice, with the score that step
// 2 left, and stores 1.
TEST_F(VarnelExplain, AStepOutsideThePositionsLeavesTheScoreOfTheLastChoice) {
    TMelod order{};
    order[1] = 1;
    order[2] = 2;
    order[3] = 0;
    // Picks the count up again after the 0: step 4 gets position 3, and step 64 gets position 63.
    for (int s = 4; s <= MelodyLength; ++s)
        order[s] = s - 1;
    TMelod second{};
    for (int p = 1; p <= MelodyLength; ++p)
        second[p] = p;
    WriteBytes(PosledFileName, MelodyLine(order) + MelodyLine(second));
    // The list begins at step 2, so its third value, the 0, belongs to step 4.
    const VarnelResult r = RunVarnel("explain --json --ranks 1,1,0,1,1,1,1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json json = Json::parse(r.out);
    // The array begins with step 2, so step s is found at index s - 2.
    const Json& stepTwo = json["steps"][0];
    const Json& stepThree = json["steps"][1];
    const Json& stepFour = json["steps"][2];
    ASSERT_EQ(stepTwo["choices"].size(), 1u);
    const int score = stepTwo["choices"][0]["score"].get<int>();
    // With a score of at least 1, the check on step 4 can tell a score carried over from a plain
    // zero.
    ASSERT_GE(score, 1);
    EXPECT_EQ(stepThree["position"], 0);
    EXPECT_TRUE(stepThree["choices"].empty());
    EXPECT_TRUE(stepThree["stored"].is_null());
    EXPECT_EQ(stepFour["choices"],
              Json::parse("[{\"order\":2,\"value\":1,\"score\":" + std::to_string(score) + "}]"));
    EXPECT_EQ(stepFour["stored"], 1);
    // The melody is the one compose makes of the same settings.
    EXPECT_EQ(json["melody"].get<std::vector<long long>>(),
              Numbers(RunVarnel("compose --ranks 1,1,0,1,1,1,1").out));
}

TEST_F(VarnelExplain, FailsExactlyAsComposeFails) {
    struct Case {
        const char* what;
        const char* removed; // a file taken away first, or ""
        const char* options;
        int exitCode;
    };
    // The rows also fix which error wins when two are possible. With the source file gone, a bad
    // order still gives 217, the start-up failure, but a wrong number of ranks gives 2, so the
    // ranks are counted before start-up. In the second row --json is taken as the value of
    // --order.
    for (const Case& c : {
             Case{"order not a number", "", "--order x --minstat 0", 2},
             Case{"--json taken as the order", "", "--order --json", 2},
             Case{"rank after the MinStat message", "", "--minstat 0 --ranks 1,1,1,x,1,1,1", 2},
             Case{"out of range", "", "--minstat 99999999999", 2},
             Case{"order file missing", PosledFileName, "--minstat 0", 1},
             Case{"start-up first", InputFileName, "--order x", 217},
             Case{"too few ranks", InputFileName, "--ranks 1,2", 2},
         }) {
        for (const char* json : {"", " --json"}) {
            // Puts back the file that the previous pass removed. Without it a later row would fail
            // for the wrong reason.
            Fill();
            if (*c.removed != '\0')
                std::remove(c.removed);
            const VarnelResult composed = RunVarnel(std::string("compose ") + c.options);
            const VarnelResult explained = RunVarnel(std::string("explain ") + c.options + json);
            EXPECT_EQ(composed.exitCode, c.exitCode) << c.what;
            EXPECT_EQ(explained.exitCode, c.exitCode) << c.what << json;
            EXPECT_EQ(explained.err, composed.err) << c.what << json;
            EXPECT_EQ(explained.out, "") << c.what << json;
            if (c.exitCode == 217) {
                // A search from the end that is limited to position 0 is a test for a prefix, so
                // the rest of the message is left open here.
                EXPECT_EQ(explained.err.rfind("Runtime error 217 at ", 0), 0u) << c.what;
            }
        }
    }
}

TEST_F(VarnelExplain, WrongWordsGetExplainsOwnHint) {
    // An unknown option, an option without its value, and a stray word after --json given twice.
    for (const char* args : {"explain --loud", "explain --minstat", "explain --json --json x"}) {
        const VarnelResult r = RunVarnel(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": one line";
        EXPECT_NE(r.err.find("использование: varnel explain "), std::string::npos) << args;
    }
    // compose does not take --json.
    EXPECT_EQ(RunVarnel("compose --json").exitCode, 2);
}

TEST_F(VarnelExplain, AppendsAfterItsOutputAsComposeDoes) {
    // Composed without --append, so this run adds nothing to the list.
    const std::string melody = RunVarnel("compose --order 2").out;
    for (const char* args : {"explain --order 2 --append", "explain --json --order 2 --append"}) {
        // Emptied for each form of the command, so the appended melody is number 1 when it is read
        // back.
        WriteBytes(OutputFileName, "");
        const VarnelResult r = RunVarnel(args);
        EXPECT_EQ(r.exitCode, 0) << args;
        EXPECT_EQ(r.err, Line(MelodyAppendedMessage)) << args;
        EXPECT_EQ(RunVarnel("read 1").out, "1: " + melody) << args;

        // Output that cannot be written leaves the list as it was.
        const std::string list = ReadBytes(OutputFileName);
        VarnelRun full;
        // On Linux every write to /dev/full fails with "no space left on device", which is error
        // 28. The list must then stay as the run before left it, which shows that the melody is
        // appended only once the output has been written.
        full.stdoutFile = "/dev/full";
        const VarnelResult failed = RunVarnel(args, full);
        EXPECT_EQ(failed.exitCode, 1) << args;
        EXPECT_EQ(failed.err, "I/O error 28.\n") << args;
        EXPECT_EQ(ReadBytes(OutputFileName), list) << args;
    }
}

TEST_F(VarnelExplain, TableForPeopleInRussian) {
    const std::string melody = RunVarnel("compose --minstat 3").out;
    const Json json = Json::parse(RunVarnel("explain --json --minstat 3").out);
    const VarnelResult r = RunVarnel("explain --minstat 3");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 1 + 1 + 63 + 1 + 1 + 1 + 11);
    EXPECT_EQ(lines[0], "Мелодия: " + melody.substr(0, melody.size() - 1));
    EXPECT_EQ(lines[2].rfind("Шаг  Позиция  Записано  Что пробовали", 0), 0u) << lines[2];
    for (int s = 2; s <= 64; ++s) {
        const Json& step = json["steps"][s - 2];
        std::ostringstream row;
        // A stream's width holds for one output only, so it is set again before each number.
        row.width(3);
        row << s << "  ";
        row.width(7);
        row << step["position"].get<int>() << "  ";
        row.width(8);
        row << step["stored"].get<int>() << "  ";
        const std::string& line = lines[1 + s];
        EXPECT_EQ(line.rfind(row.str(), 0), 0u) << line;
        // Every choice as "order → value (score)", the fallbacks after a comma.
        std::string tried;
        for (const Json& c : step["choices"])
            tried += (tried.empty() ? "" : ", ") + std::to_string(c["order"].get<int>()) + " → " +
                     std::to_string(c["value"].get<int>()) + " (" +
                     std::to_string(c["score"].get<int>()) + ")";
        // What follows the three fixed columns must be the list of choices and nothing more.
        EXPECT_EQ(line.substr(row.str().size()), tried);
    }
    const int shift = json["shift"].get<int>();
    // Only a shift above 0 gets a sign added. A negative number brings its own minus, and 0 stands
    // bare.
    EXPECT_EQ(lines[67], "Сдвиг: " + std::string(shift > 0 ? "+" : "") + std::to_string(shift) +
                             " к каждой ноте, чтобы самая низкая стала 1");
    for (int m = 1; m <= 11; ++m)
        EXPECT_EQ(lines[68 + m].rfind("Исходная мелодия ", 0), 0u) << lines[68 + m];
}

// When every source melody is one tune, the new melody is that tune moved:
// the whole of it is a copied phrase of every source melody.
TEST_F(VarnelExplain, CallsOutACopiedPhrase) {
    TMelod tune{};
    // Notes stay within 5 to 16: p = 1 gives 5 + 7 = 12, and p = 2 gives 5 + 14 % 12 = 7.
    for (int p = 1; p <= MelodyLength; ++p)
        tune[p] = 5 + (p * 7) % 12;
    std::string sources;
    for (int m = 1; m <= InputMelodyCount; ++m)
        sources += MelodyLine(tune);
    WriteBytes(InputFileName, sources);

    const Json json = Json::parse(RunVarnel("explain --json").out);
    for (const Json& s : json["sources"]) {
        // Runs are compared by intervals, so moving the tune up or down does not break the match
        // and all 64 notes count from position 1.
        EXPECT_EQ(s["longest_run"], 64);
        EXPECT_EQ(s["start"], 1);
    }
    const std::vector<std::string> lines = Lines(RunVarnel("explain").out);
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_EQ(lines[71], "Исходная мелодия  3: копирует фразу из 64 нот исходной мелодии 3, "
                         "позиции 1–64");
    EXPECT_EQ(lines[79], "Исходная мелодия 11: копирует фразу из 64 нот исходной мелодии 11, "
                         "позиции 1–64");
}

// A plain TEST without the fixture: the help is asked for in a folder where no melody files were
// written.
TEST(VarnelExplainHelp, IsListedInTheHelp) {
    TempWorkDir dir;
    const VarnelResult r = RunVarnel("--help");
    EXPECT_NE(r.out.find("\n  explain [параметры compose] [--json]\n"), std::string::npos);
}

} // namespace
