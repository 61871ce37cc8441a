// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep: every combination of the settings composed on several threads,
// equal melodies merged with their settings, the most novel first, the same
// on any number of threads and the same as composing each combination alone.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"
#include "synthesis/Composer.h"
#include "tests/support/RandomCases.h"
#include "tests/workbench/StepsFixture.h"
#include "workbench/ComposerSweep.h"
#include "workbench/MelodyFigures.h"
#include "workbench/SweepGrid.h"

namespace {

// The macro must expand to a string literal. Paths are joined to it with a "/", so it needs no
// trailing slash.
const std::string SampleDir = VARNEL_DATA_DIR_IN_SOURCE;

// The sample melodies and orders, read as the program reads them.
std::unique_ptr<MelodyState> SampleState() {
    // Only the source melodies are loaded here. The order file just gets its name and is read
    // later, by PlanSweep or ReadPosled, so a test that plans nothing leaves the orders unread.
    auto state = std::make_unique<MelodyState>();
    state->FileIn.Assign(SampleDir + "/" + InputFileName);
    LoadInputMelod(*state);
    state->FilePosled.Assign(SampleDir + "/" + PosledFileName);
    return state;
}

// Sets the thread count alone; the stop and progress callbacks keep their defaults until a test
// assigns them.
SweepControl OnThreads(int threads) {
    SweepControl control;
    control.threads = threads;
    return control;
}

// The rank texts keep their defaults, a "1" for each of the seven steps, so the grid has one block
// for each distinct order.
SweepTexts Texts(std::string orders, std::string minStats) {
    SweepTexts texts;
    texts.order = std::move(orders);
    texts.minStat = std::move(minStats);
    return texts;
}

// The first rank text belongs to step 2, so seven texts are expected.
SweepTexts Texts(std::string orders, std::string minStats, RankTexts ranks) {
    SweepTexts texts = Texts(std::move(orders), std::move(minStats));
    texts.ranks = std::move(ranks);
    return texts;
}

// The melody a combination gives when it is composed alone, on a state of
// its own that composes nothing else.
TMelod ComposedAlone(const MelodyState& sources, const SweepPlan& plan, std::uint64_t index) {
    // An index counts MinStat fastest: index = block * number of MinStats + position. With 13
    // MinStats, index 30 is block 2, position 4. The block in turn stands for one order with one
    // set of ranks.
    const SweepGrid& grid = plan.grid;
    const std::uint64_t block = index / grid.minStats.size();
    // Composing writes MelodNew into the state, so each combination gets its own copy and the
    // shared sources stay const.
    const std::unique_ptr<MelodyState> state = CopyWithoutFiles(sources);
    // The order comes from the plan, which is indexed by order number, so no file is needed here.
    state->Posled = plan.posled[grid.OrderOf(block)];
    state->MinStat = grid.minStats[index % grid.minStats.size()];
    ComposeWithRanks(*state, grid.RanksOf(block));
    return state->MelodNew;
}

// Every combination belongs to exactly one melody of the result, which is
// the melody that combination gives alone; no two melodies are equal; and
// the melodies come most novel first.
void ExpectEveryCombinationAccountedFor(const MelodyState& sources, const SweepPlan& plan,
                                        const SweepResult& result) {
    // Works in two passes. The first walks the melodies and notes which one owns each combination,
    // checking the runs on the way; the second walks all combinations and composes each one again
    // alone. That second pass is slow by design, so it suits small grids and sweeps that ran to
    // their end.
    const SweepGrid& grid = plan.grid;
    ASSERT_EQ(result.combinations, grid.Count());
    ASSERT_EQ(result.composed, grid.Count());
    EXPECT_FALSE(result.stopped);
    std::map<std::uint64_t, std::size_t> owner; // combination -> melody
    std::uint64_t counted = 0;
    std::map<TMelod, int> seen;
    for (std::size_t k = 0; k < result.melodies.size(); ++k) {
        const SweptMelody& swept = result.melodies[k];
        // The count goes up before it is compared, so the second appearance of an equal melody
        // gives 2 and fails.
        EXPECT_EQ(++seen[swept.melody], 1) << "melody " << k << " twice";
        std::uint64_t inRuns = 0;
        for (std::size_t r = 0; r < swept.runs.size(); ++r) {
            const SettingsRun& run = swept.runs[r];
            // Both limits stop the check at once: a reversed run would count nothing, and a
            // position past the last MinStat would spill into the indexes of the next block.
            ASSERT_LE(run.firstMinStat, run.lastMinStat);
            ASSERT_LT(run.lastMinStat, grid.minStats.size());
            if (r > 0) {
                const SettingsRun& before = swept.runs[r - 1];
                // Runs within a block must leave a gap, as touching ones should have been joined.
                // After 0..3 a run 5..6 passes (4 < 5), but 4..6 fails (4 < 4).
                EXPECT_TRUE(before.block < run.block || (before.block == run.block &&
                                                         before.lastMinStat + 1 < run.firstMinStat))
                    << "runs out of order or touching";
            }
            // Both ends of a run belong to it, so 0..29 stands for 30 combinations.
            for (std::uint32_t i = run.firstMinStat; i <= run.lastMinStat; ++i) {
                const std::uint64_t index = run.block * grid.minStats.size() + i;
                // emplace refuses an index that already has an owner, which is how a combination
                // claimed by two melodies, or twice by one, shows up.
                EXPECT_TRUE(owner.emplace(index, k).second) << "combination " << index << " twice";
                ++inRuns;
            }
        }
        EXPECT_EQ(inRuns, swept.combinations);
        counted += inRuns;
        // The figures are worked out afresh from the melody, so the ordering check below does not
        // rest on numbers the sweep merely reported.
        EXPECT_EQ(swept.figures.longestRun.length,
                  FiguresOf(swept.melody, sources).longestRun.length);
        if (k > 0) {
            const SweptMelody& before = result.melodies[k - 1];
            // A shorter longest run means less copied from a source, hence more novel. Equal
            // lengths are settled by the first combination, and since no two melodies share one,
            // the order leaves no ties.
            const int a = before.figures.longestRun.length, b = swept.figures.longestRun.length;
            EXPECT_TRUE(a < b ||
                        (a == b && before.FirstCombination(grid) < swept.FirstCombination(grid)))
                << "melody " << k << " out of order";
        }
    }
    EXPECT_EQ(counted, grid.Count());
    for (std::uint64_t index = 0; index < grid.Count(); ++index) {
        const auto found = owner.find(index);
        // Must be an ASSERT: the next check reads through the iterator, which is not valid when
        // the index has no owner.
        ASSERT_NE(found, owner.end()) << "combination " << index << " missing";
        EXPECT_EQ(result.melodies[found->second].melody, ComposedAlone(sources, plan, index))
            << "combination " << index;
    }
}

// The parts of two results that must be equal: the melodies in their order,
// their settings and figures.
void ExpectSameResults(const SweepResult& a, const SweepResult& b) {
    // Stops here on different sizes, because the loop indexes both lists by the same k.
    ASSERT_EQ(a.melodies.size(), b.melodies.size());
    for (std::size_t k = 0; k < a.melodies.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a.melodies[k].melody, b.melodies[k].melody);
        EXPECT_EQ(a.melodies[k].runs, b.melodies[k].runs);
        EXPECT_EQ(a.melodies[k].combinations, b.melodies[k].combinations);
        EXPECT_EQ(a.melodies[k].figures.longestRun.start, b.melodies[k].figures.longestRun.start);
    }
}

// Compares a merged, threaded sweep with composing alone, on a grid where MinStat both needs
// correcting and goes past the point where it stops mattering.
TEST(ComposerSweep, GivesForEachCombinationTheMelodyItGivesAloneOnTheSampleFiles) {
    const std::unique_ptr<MelodyState> sources = SampleState();
    std::vector<std::string> messages;
    const SweepPlan plan =
        PlanSweep(*sources, Texts("1,2", "0..13", {"1..3", "1..2", "1", "1", "1", "0..1", "1"}),
                  [&](const std::string& text) { messages.push_back(text); });
    // The range 0..13 holds one value below 1, and its correction is announced once.
    EXPECT_EQ(messages, std::vector<std::string>{MinStatBelowOneMessage});
    // Two orders, 13 MinStats and 3 * 2 * 2 = 12 rank sets make 312. The range 0..13 has 14
    // values, but 0 becomes 1 and falls together with the 1 already there.
    ASSERT_EQ(plan.grid.Count(), 2u * 13 * 12);
    const SweepResult result = ComposeSweep(*sources, plan, OnThreads(3));
    ExpectEveryCombinationAccountedFor(*sources, plan, result);
    // MinStat 12 and 13 (the last two values) always give the same melody:
    // no score reaches 12.
    for (const SweptMelody& swept : result.melodies)
        for (const SettingsRun& run : swept.runs) {
            // Runs hold positions, not values: position 11 is MinStat 12 and position 12 is
            // MinStat 13. A run that starts at 12 would mean that 13 gave a melody of its own, and
            // one that reaches 11 must go on to 12.
            EXPECT_NE(run.firstMinStat, 12u) << "MinStat 13 apart from 12";
            if (run.firstMinStat <= 11 && run.lastMinStat >= 11) {
                EXPECT_EQ(run.lastMinStat, 12u) << "MinStat 12 apart from 13";
            }
        }
    // Follows from the merging of 12 with 13, which already gives fewer melodies than
    // combinations.
    EXPECT_LT(result.melodies.size(), plan.grid.Count()) << "nothing merged";
}

TEST(ComposerSweep, GivesForEachCombinationTheMelodyItGivesAloneOnRandomSources) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        CaseRandom random(seed * 7919);
        MelodyState sources;
        // Twelve seeds modulo 4 use each of the four source kinds three times.
        MakeSources(random, sources,
                    static_cast<SourceKind>(seed % 4)); // tunes, wide, extremes, near copies
        // The grid is filled in by hand, without PlanSweep, so no file is read. It gives 2 orders
        // * 24 rank sets * 9 MinStats = 432 combinations. The MinStats have gaps, so code that
        // takes a position for a value would be caught.
        SweepPlan plan;
        plan.grid.orders = {1, 2};
        plan.grid.minStats = {1, 2, 3, 4, 5, 7, 11, 12, 40};
        plan.grid.ranks = {{{1, 2}, {-1, 1, 9}, {1}, {1, 3}, {1}, {1}, {0, 1}}};
        for (int order : {1, 2}) {
            MakeOrder(random, sources, static_cast<OrderKind>((seed + order) % 6));
            // Both orders are made in the same field of sources, so each has to be copied into the
            // plan before the next one overwrites it.
            plan.posled[order] = sources.Posled;
        }
        const SweepResult result = ComposeSweep(sources, plan, OnThreads(2));
        ExpectEveryCombinationAccountedFor(sources, plan, result);
    }
}

TEST(ComposerSweep, IsTheSameOnAnyNumberOfThreads) {
    const std::unique_ptr<MelodyState> sources = SampleState();
    const SweepPlan plan =
        PlanSweep(*sources, Texts("1,2", "1..12", {"1..3", "1..3", "1..2", "1", "1", "1", "1"}),
                  [](const std::string&) {});
    const SweepResult one = ComposeSweep(*sources, plan, OnThreads(1));
    // With few melodies, equal results would say little about how the threads' partial results are
    // merged and sorted.
    ASSERT_GT(one.melodies.size(), 10u);
    // The single-threaded result is the reference. The counts include odd ones, which split the
    // 432 combinations unevenly, and 0, which has to be accepted as well.
    for (int threads : {2, 3, 7, 16, 0}) {
        SCOPED_TRACE(threads);
        ExpectSameResults(one, ComposeSweep(*sources, plan, OnThreads(threads)));
    }
}

TEST(ComposerSweep, MergesEqualMelodiesAndKeepsTheirSettingsAsRuns) {
    const std::unique_ptr<MelodyState> sources = SampleState();
    // Every order number but 1 is the second order; MinStat 12 and more
    // decide every note from single positions.
    const SweepPlan plan =
        PlanSweep(*sources, Texts("2,3,7..9", "12..40,100"), [](const std::string&) {});
    // The text names five order numbers, 2, 3, 7, 8 and 9, which all become 2 and are kept once.
    EXPECT_EQ(plan.grid.orders, std::vector<std::int32_t>{2});
    // 12..40 is 29 values and 100 is one more; with one order and one rank set that makes 30.
    ASSERT_EQ(plan.grid.Count(), 30u);
    const SweepResult result = ComposeSweep(*sources, plan, OnThreads(4));
    ASSERT_EQ(result.melodies.size(), 1u);
    const SweptMelody& swept = result.melodies.front();
    EXPECT_EQ(swept.combinations, 30u);
    ASSERT_EQ(swept.runs.size(), 1u);
    // Block 0, positions 0 to 29. The jump from 40 to 100 does not split the run, since positions
    // are consecutive even where values are not; only the text below shows the gap.
    EXPECT_EQ(swept.runs.front(), (SettingsRun{0, 0, 29}));
    EXPECT_EQ(SettingsText(plan.grid, swept), "order 2, MinStat 12..40,100, ranks 1 1 1 1 1 1 1");
    const RunSettings settings = SettingsOf(plan.grid, swept.runs.front());
    EXPECT_EQ(settings.order, 2);
    EXPECT_EQ(settings.minStats.size(), 30u);
    EXPECT_EQ(settings.minStats.back(), 100);
    ExpectEveryCombinationAccountedFor(*sources, plan, result);
}

TEST(ComposerSweep, OrdersTheMostNovelFirstAndTiesByTheirFirstSettings) {
    // Source 1 climbs by one; the others are flat. Rank 1 at step 2 follows
    // the ten flat sources, and higher ranks take source 1's climb or 100.
    MelodyState sources;
    for (int m = 1; m <= InputMelodyCount; ++m)
        for (int p = 1; p <= MelodyLength; ++p)
            sources.InputMelod[m][p] = m == 1 ? p : 10;
    // Built by hand for a grid of three combinations that differ only in the rank at step 2. The
    // order is the identity, entry s being s.
    SweepPlan plan;
    plan.grid.orders = {1};
    plan.grid.minStats = {1};
    plan.grid.ranks = {{{1, 2, 3}, {1}, {1}, {1}, {1}, {1}, {1}}};
    for (int s = 1; s <= MelodyLength; ++s)
        plan.posled[1][s] = s;
    const SweepResult result = ComposeSweep(sources, plan, OnThreads(2));
    ExpectEveryCombinationAccountedFor(sources, plan, result);
    ASSERT_GE(result.melodies.size(), 2u);
    // The helper has already compared neighbouring melodies, so this states the same order in
    // plain sight, between the first and the last.
    EXPECT_LE(result.melodies.front().figures.longestRun.length,
              result.melodies.back().figures.longestRun.length);
}

// A stopped sweep still returns a consistent result: what was composed is merged and counted, and
// only the rest is absent.
TEST(ComposerSweep, StopsWhenAskedWithWhatIsDone) {
    const std::unique_ptr<MelodyState> sources = SampleState();
    // 2 orders * 12 MinStats * 500 rank sets make 12000 combinations, enough work for the stop to
    // arrive before the end. A much smaller grid could finish first and fail the test.
    const SweepPlan plan =
        PlanSweep(*sources, Texts("1,2", "1..12", {"1..5", "1..5", "1..5", "1..4", "1", "1", "1"}),
                  [](const std::string&) {});
    int asked = 0;
    SweepControl control = OnThreads(2);
    control.progressInterval = std::chrono::milliseconds(1);
    // The first question is answered no and the second yes, so the sweep is under way when it is
    // told to stop.
    control.stopRequested = [&asked] { return ++asked >= 2; };
    const SweepResult result = ComposeSweep(*sources, plan, control);
    EXPECT_TRUE(result.stopped);
    EXPECT_LT(result.composed, result.combinations);
    std::uint64_t counted = 0;
    for (const SweptMelody& swept : result.melodies)
        counted += swept.combinations;
    // Each combination composed before the stop must be found in some melody's count, none lost in
    // the merge.
    EXPECT_EQ(counted, result.composed);
}

TEST(ComposerSweep, TellsItsProgressOnTheCallingThread) {
    const std::unique_ptr<MelodyState> sources = SampleState();
    const SweepPlan plan =
        PlanSweep(*sources, Texts("1,2", "1..6", {"1..3", "1..3", "1", "1", "1", "1", "1"}),
                  [](const std::string&) {});
    std::vector<std::uint64_t> done;
    const std::thread::id caller = std::this_thread::get_id();
    SweepControl control = OnThreads(2);
    control.progressInterval = std::chrono::milliseconds(1);
    // The callback fills done without a lock, which is sound only because it runs on the calling
    // thread, as the first check demands. Progress may repeat a number but may not go back.
    control.progress = [&](std::uint64_t now, std::uint64_t total) {
        EXPECT_TRUE(std::this_thread::get_id() == caller);
        EXPECT_EQ(total, plan.grid.Count());
        EXPECT_LE(now, total);
        if (!done.empty()) {
            EXPECT_GE(now, done.back());
        }
        done.push_back(now);
    };
    const SweepResult result = ComposeSweep(*sources, plan, control);
    EXPECT_EQ(result.composed, plan.grid.Count());
}

// One set of texts with the grid expected from it. Of the ranks only those of step 2 are compared.
struct PlanCase {
    const char* what;
    SweepTexts texts;
    std::vector<std::int32_t> orders, minStats, step2;
};

TEST(SweepPlan, ConvertsNumbersRangesAndListsAsTheBoxesDo) {
    // Lists come out sorted and without repeats, so "3..5,1,4" gives 1, 3, 4, 5. Orders 0..5
    // shrink to 1 and 2, as every number but 1 means 2, and MinStat -3..2 becomes 1, 2 once the
    // values below 1 are raised. Ranks are not raised: -2 stays.
    const PlanCase cases[] = {
        {"the defaults", SweepTexts{}, {1}, {1}, {1}},
        {"ranges and lists, repeats once",
         Texts("1,1", "3..5,1,4", {"-2..1", "1", "1", "1", "1", "1", "1"}),
         {1},
         {1, 3, 4, 5},
         {-2, -1, 0, 1}},
        {"hexadecimal and signs",
         Texts("$2", "+2..0x3", {"x5", "1", "1", "1", "1", "1", "1"}),
         {2},
         {2, 3},
         {5}},
        {"a range of orders", Texts("0..5", "1"), {1, 2}, {1}, {1}},
        {"MinStat below 1 is 1", Texts("1", "-3..2"), {1}, {1, 2}, {1}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state for each case, since the loop below overwrites its order number and order.
        const std::unique_ptr<MelodyState> state = SampleState();
        const SweepPlan plan = PlanSweep(*state, c.texts, [](const std::string&) {});
        EXPECT_EQ(plan.grid.orders, c.orders);
        EXPECT_EQ(plan.grid.minStats, c.minStats);
        EXPECT_EQ(plan.grid.ranks[0], c.step2);
        // The plan's orders must equal what the program reads for the same number, so the sweep
        // and a single composition work from the same order.
        for (const std::int32_t order : plan.grid.orders) {
            state->NomerPosled = order;
            ReadPosled(*state);
            EXPECT_EQ(plan.posled[order], state->Posled) << "order " << order;
        }
    }
}

TEST(SweepPlan, RefusesWhatItCannotConvert) {
    // convertError holds only the start of the message; the common ending is added at the
    // comparison.
    struct Case {
        const char* what;
        SweepTexts texts;
        const char* convertError; // or nullptr for a SweepTextError
    };
    // The quoted part shows where a text is cut: "1...3" splits at the first two dots and leaves
    // ".3", while "1.." leaves an empty end. The last three cases hold valid numbers but an
    // unusable range or size; 2000 * 10^5, for one, is 200 million combinations.
    const Case cases[] = {
        {"an order that is no number", Texts("one", "1"), "''one'' is not"},
        {"an empty MinStat", Texts("1", ""), "'''' is not"},
        {"a range without its end", Texts("1", "1.."), "'''' is not"},
        {"three dots", Texts("1", "1...3"), "''.3'' is not"},
        {"a list in a rank", Texts("1", "1", {"1;2", "1", "1", "1", "1", "1", "1"}),
         "''1;2'' is not"},
        {"a backward range", Texts("1", "5..2"), nullptr},
        {"too many combinations",
         Texts("1", "1..2000", {"1..10", "1..10", "1..10", "1..10", "1..10", "1", "1"}), nullptr},
        {"a range beyond counting", Texts("1", "1..2147483647"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<MelodyState> state = SampleState();
        if (c.convertError != nullptr) {
            try {
                PlanSweep(*state, c.texts, [](const std::string&) {});
                // Reached only if PlanSweep returns, as a case that throws goes straight to the
                // handler.
                ADD_FAILURE() << "converted";
            } catch (const EConvertError& error) {
                EXPECT_EQ(std::string(error.what()),
                          std::string(c.convertError) + " a valid integer value");
            }
        } else {
            EXPECT_THROW(PlanSweep(*state, c.texts, [](const std::string&) {}), SweepTextError);
        }
    }
}

TEST(SweepPlan, ReadsTheOrderFileOnlyForTheOrdersAsked) {
    // Declared before the state, so the relative file name is resolved in this folder and the
    // folder outlives the state that uses it.
    TempWorkDir dir;
    auto state = std::make_unique<MelodyState>();
    state->FilePosled.Assign(PosledFileName);
    // The default texts ask for order 1, and the file is not there yet, so planning has to fail on
    // reading it.
    EXPECT_THROW(PlanSweep(*state, SweepTexts{}, [](const std::string&) {}), EInOutError);
    // An order file of one line: order 2 reads as zeros.
    WriteBytes(PosledFileName, Numbers(1, 64));
    const SweepPlan plan = PlanSweep(*state, Texts("1,2", "1"), [](const std::string&) {});
    // The 64 numbers of the single line are all order 1, whose last entry is 64.
    EXPECT_EQ(plan.posled[1][64], 64);
    EXPECT_EQ(plan.posled[2][1], 0);
}

TEST(SweepValues, ReadAsRangesAndLists) {
    const std::vector<std::int32_t> values = {1, 2, 3, 5, 7, 8, 10, 11, 12, 13};
    struct Case {
        // Positions in values, both included. Two neighbours are listed, as in "7,8", and three or
        // more become a range, as in "10..12".
        std::size_t first, last;
        const char* text;
    };
    for (const Case c :
         {Case{0, 0, "1"}, Case{0, 1, "1,2"}, Case{0, 2, "1..3"}, Case{0, 9, "1..3,5,7,8,10..13"},
          Case{3, 4, "5,7"}, Case{6, 8, "10..12"}}) {
        EXPECT_EQ(ValuesText(values, c.first, c.last), c.text);
    }
}

TEST(MelodyFigures, TellTheLongestCopiedRunTheRangeTheMovesAndTheNotes) {
    MelodyState sources;
    for (int m = 1; m <= InputMelodyCount; ++m)
        sources.InputMelod[m] = MelodyOf([m](int p) { return m * 100 + (p % 2) * m; });
    // Source 3 moves by 3 up and down; source 5 by 5. The melody moves by 3
    // for positions 1..9, then by 5 for positions 20..31.
    const TMelod melody = MelodyOf([](int p) {
        if (p <= 9)
            return 10 + (p % 2) * 3;
        if (p >= 20 && p <= 31)
            return 20 + (p % 2) * 5;
        return p; // climbs by 1
    });
    // Runs are matched by moves, not by notes: source 5 plays 500 and 505 where the melody plays
    // 20 and 25, yet they agree.
    const MelodyFigures figures = FiguresOf(melody, sources);
    EXPECT_EQ(figures.longestRun.melody, 5);
    EXPECT_EQ(figures.longestRun.start, 20);
    // Twelve notes at positions 20 to 31, joined by eleven moves. Source 3 comes close with ten,
    // because the drop from 13 to 10 after position 9 is a move of its own too.
    EXPECT_EQ(figures.longestRun.length, 12);
    EXPECT_EQ(figures.lowest, 10);
    EXPECT_EQ(figures.highest, 64);
    // The distance from lowest to highest, 64 - 10, not the number of notes between them.
    EXPECT_EQ(figures.Range(), 54);
    // Steps: positions 9..19 and 31..64 climb by one (42 moves); leaps: the
    // moves by 3 and 5 and the two jumps between the parts (21 moves).
    EXPECT_EQ(figures.steps, 42);
    // 8 moves within positions 1..9, the drop from 13 to 10, 11 moves within 20..31 and the jump
    // from 25 to 32 make 21. With the 42 steps that accounts for all 63 moves.
    EXPECT_EQ(figures.leaps, 21);
    // 10 and 13, 10..19, 20 and 25, 32..64.
    EXPECT_EQ(figures.distinctNotes, 45);

    // Equally long runs: the lowest source number's.
    const TMelod flat = MelodyOf([](int) { return 7; });
    // Source m opens with 10 + m equal notes and then climbs, so the flat melody shares most with
    // source 11: 21 notes.
    MelodyState flatSources;
    for (int m = 1; m <= InputMelodyCount; ++m)
        flatSources.InputMelod[m] = MelodyOf([m](int p) { return p <= 10 + m ? 3 : p; });
    const MelodyFigures same = FiguresOf(flat, flatSources);
    EXPECT_EQ(same.longestRun.melody, 11);
    EXPECT_EQ(same.longestRun.length, 21);
    // A repeated note is neither a step nor a leap, so a flat melody has none of either.
    EXPECT_EQ(same.steps, 0);
    EXPECT_EQ(same.leaps, 0);
    EXPECT_EQ(same.distinctNotes, 1);
    // Now every source opens with 15 equal notes and then moves by more than nothing, so all of
    // them tie at 15 and the first must win.
    for (int m = 1; m <= InputMelodyCount; ++m)
        flatSources.InputMelod[m] = MelodyOf([m](int p) { return p <= 15 ? m : 3 * p; });
    const SourceRun tie = FiguresOf(flat, flatSources).longestRun;
    EXPECT_EQ(tie.melody, 1);
    EXPECT_EQ(tie.length, 15);
    EXPECT_EQ(tie.start, 1);
}

TEST(MelodyFigures, ReadAsTexts) {
    // The share is out of the 63 moves between 64 notes, with three decimals: 33 / 63 is 0.524.
    EXPECT_EQ(ShareOfMoves(0), "0.000");
    EXPECT_EQ(ShareOfMoves(33), "0.524");
    EXPECT_EQ(ShareOfMoves(1), "0.016");
    EXPECT_EQ(ShareOfMoves(63), "1.000");
    // The fields are melody, length and start, so {3, 12, 17} ends at 17 + 12 - 1 = 28. Twelve
    // notes read as a copied phrase, five or two as an upper limit, and a single note as nothing
    // in common, since it holds no interval.
    EXPECT_EQ(LongestRunText(SourceRun{3, 12, 17}),
              "копирует фразу из 12 нот исходной мелодии 3, позиции 17–28");
    EXPECT_EQ(LongestRunText(SourceRun{4, 5, 2}),
              "не больше 5 нот подряд из исходной мелодии 4, позиции 2–6");
    EXPECT_EQ(LongestRunText(SourceRun{4, 2, 2}),
              "не больше 2 нот подряд из исходной мелодии 4, позиции 2–3");
    EXPECT_EQ(LongestRunText(SourceRun{1, 1, 1}),
              "ни одного общего интервала с исходными мелодиями");
    MelodyFigures figures;
    struct Case {
        std::int32_t lowest, highest;
        const char* text;
    };
    // The cases cover the Russian plural forms: 21 takes the singular, 23 the form for a few, and
    // 0, 5 and 11 the form for many, 11 despite its last digit. Note 1 is A3; when the highest is
    // 100 the names are left out.
    for (const Case c :
         {Case{1, 24, "диапазон 23 полутона (A3–G#5)"}, Case{1, 22, "диапазон 21 полутон (A3–F#5)"},
          Case{1, 12, "диапазон 11 полутонов (A3–G#4)"}, Case{1, 6, "диапазон 5 полутонов (A3–D4)"},
          Case{1, 1, "диапазон 0 полутонов (A3–A3)"}, Case{1, 100, "диапазон 99 полутонов"}}) {
        figures.lowest = c.lowest;
        figures.highest = c.highest;
        EXPECT_EQ(RangeText(figures), c.text);
    }
}

} // namespace
