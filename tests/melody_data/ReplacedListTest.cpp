// SPDX-License-Identifier: GPL-3.0-or-later
// A list replaced under its name while a routine opens it, as an editor or a
// sync tool saves a file (a new file renamed over the old one): the routine
// works on the file the name leads to once it holds the lock, so an append
// that says it is done is in the list that everyone sees.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "melody_data/MelodyFiles.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/melody_data/OtherInstance.h"
#include "tests/melody_data/RoutineOutcome.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

const std::string OldList = ListRecord(MelodyFrom(10)) + ListRecord(MelodyFrom(11));
const std::string NewList = ListRecord(MelodyFrom(20));
const std::string NotFound = "error 2 'The specified file was not found' on Muz72Out.TXT";

enum class When { WhileItWaitsForTheLock, BetweenItsOpenAndItsLock };
enum class Change { ReplacedByARename, Removed };

struct ReplacedCase {
    const char* name;
    bool append; // an append, or a read of melody 1
    When when;
    Change change;
    std::string outcome;
    std::string listAfter; // empty: no list at the name
    TMelod melodyRead{};   // for a read
};

void PrintTo(const ReplacedCase& c, std::ostream* os) {
    *os << c.name;
}

// The change another program makes to the list.
void ChangeTheList(Change change) {
    if (change == Change::Removed) {
        ASSERT_EQ(std::remove(OutputFileName), 0);
        return;
    }
    WriteBytes("Muz72Out.TXT.saved", NewList);
    ASSERT_EQ(std::rename("Muz72Out.TXT.saved", OutputFileName), 0);
}

class ReplacedList : public ::testing::TestWithParam<ReplacedCase> {
  protected:
    TempWorkDir dir;
};

TEST_P(ReplacedList, TheRoutineWorksOnTheFileAtTheName) {
    const ReplacedCase& c = GetParam();
    WriteBytes(OutputFileName, OldList);
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    state.MelodNew = MelodyFrom(30);
    state.NomerMelOutput = 1;

    FakeLockClock clock;
    // An instance of an earlier version holds the list in the routine's way
    // until the list has been changed.
    OtherInstance other(OutputFileName);
    bool changed = false;
    const auto changeOnce = [&] {
        if (changed)
            return;
        changed = true;
        ChangeTheList(c.change);
        other.LetGo();
    };
    if (c.when == When::WhileItWaitsForTheLock) {
        ASSERT_TRUE(other.Lock(c.append ? LOCK_SH : LOCK_EX));
        clock.onPause = [&](std::chrono::milliseconds) { changeOnce(); };
    }
    BeforeLockStep step([&] {
        if (c.when == When::BetweenItsOpenAndItsLock)
            changeOnce();
    });

    const std::string outcome = OutcomeOf([&] {
        if (c.append)
            AppendMelodNew(state);
        else
            ReadOutputMelod(state, [](const std::string&) {});
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ReadBytes(OutputFileName), c.listAfter);
    EXPECT_EQ(::access(OutputFileName, F_OK) == 0, !c.listAfter.empty());
    if (!c.append && c.outcome == "done") {
        EXPECT_EQ(state.OutputMelod, c.melodyRead);
    }
    EXPECT_FALSE(state.FileOut.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplacedList,
    ::testing::Values(
        ReplacedCase{"append_replaced_while_waiting", true, When::WhileItWaitsForTheLock,
                     Change::ReplacedByARename, "done", NewList + ListRecord(MelodyFrom(30))},
        ReplacedCase{"append_replaced_before_its_lock", true, When::BetweenItsOpenAndItsLock,
                     Change::ReplacedByARename, "done", NewList + ListRecord(MelodyFrom(30))},
        ReplacedCase{"append_removed_while_waiting", true, When::WhileItWaitsForTheLock,
                     Change::Removed, NotFound, ""},
        ReplacedCase{"append_removed_before_its_lock", true, When::BetweenItsOpenAndItsLock,
                     Change::Removed, NotFound, ""},
        ReplacedCase{"read_replaced_while_waiting", false, When::WhileItWaitsForTheLock,
                     Change::ReplacedByARename, "done", NewList, MelodyFrom(20)},
        ReplacedCase{"read_replaced_before_its_lock", false, When::BetweenItsOpenAndItsLock,
                     Change::ReplacedByARename, "done", NewList, MelodyFrom(20)}),
    [](const ::testing::TestParamInfo<ReplacedCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
