// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a list whose reads are cut short, interrupted or fail, through the
// read seam: a list's melodies, its end and its errors come out as from a
// plain read, and a failed read is reported exactly when reading first needs
// a byte of the block it would have given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "melody_data/HeldFileWait.h"
#include "melody_data/TextFile.h"
#include "tests/melody_data/GroupScannerNames.h"
#include "tests/melody_data/ReadBackModel.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

constexpr std::size_t Line = 2 + 3 * MelodyLength; // CR LF and 64 fields of width 3
constexpr std::size_t Buffer = TextFile::ReadBufferSize;
constexpr int Melodies = static_cast<int>(3 * Buffer / Line) + 40; // ends in the fourth read

std::string PlainList() {
    std::string bytes;
    for (int k = 1; k <= Melodies; ++k) {
        bytes += "\r\n";
        for (int p = 1; p <= MelodyLength; ++p) {
            std::string digits = std::to_string(1 + (k * 7 + p * 5) % 99);
            bytes += std::string(3 - digits.size(), ' ') + digits;
        }
    }
    return bytes;
}

// How the seam treats the reads, counted from 1 on each open.
struct ReadPlan {
    std::size_t at_most = Buffer; // bytes one read gives at most
    bool interrupt = false;       // every read is first cut off by a signal
    int failing = 0;              // this read fails with EIO (0: none)
};

class PlannedReads {
  public:
    explicit PlannedReads(ReadPlan plan) {
        TextFileTestSeams().read = [this, plan](int fd, void* to, std::size_t count) -> ssize_t {
            if (plan.interrupt && !interrupted_) {
                interrupted_ = true;
                errno = EINTR;
                return -1;
            }
            interrupted_ = false;
            if (++reads_ == plan.failing) {
                errno = EIO;
                return -1;
            }
            return ::read(fd, to, std::min(count, plan.at_most));
        };
    }
    ~PlannedReads() { TextFileTestSeams().read = nullptr; }
    PlannedReads(const PlannedReads&) = delete;
    PlannedReads& operator=(const PlannedReads&) = delete;

    void Restart() { reads_ = 0, interrupted_ = false; }

  private:
    int reads_ = 0;
    bool interrupted_ = false;
};

// The melodies around each read's edge, the last, and one past it.
std::vector<int> AskedMelodies() {
    std::vector<int> asked = {-1, 1, Melodies, Melodies + 1};
    for (std::size_t edge = Buffer; edge < Melodies * Line; edge += Buffer)
        for (int n = static_cast<int>(edge / Line) - 1; n <= static_cast<int>(edge / Line) + 2; ++n)
            asked.push_back(n);
    return asked;
}

class ReadFailures : public testing::TestWithParam<GroupScanner> {
  protected:
    void SetUp() override {
        if (!CanRunGroupScanner(GetParam()))
            GTEST_SKIP() << "this processor cannot run " << GroupScannerName(GetParam());
        WriteBytes(OutputFileName, PlainList());
        before_.fill(-7);
    }

    ReadBackOutcome Plain(int asked) { return ReadIntegerByInteger(asked, before_); }

    // The routine and the integer-by-integer model, each on its own reads.
    std::pair<ReadBackOutcome, ReadBackOutcome> UnderPlan(const ReadPlan& plan, int asked) {
        PlannedReads reads(plan);
        ReadBackOutcome routine = ReadWithTheRoutine(asked, before_, GetParam());
        reads.Restart();
        ReadBackOutcome model = ReadIntegerByInteger(asked, before_);
        return {routine, model};
    }

    TempWorkDir dir_;
    TMelod before_{};
};

TEST_P(ReadFailures, ShortAndInterruptedReadsChangeNothing) {
    const ReadPlan plans[] = {{Buffer, true, 0}, {1000, false, 0}, {193, true, 0}, {1, false, 0}};
    for (const ReadPlan& plan : plans) {
        for (int asked : AskedMelodies()) {
            if (plan.at_most == 1 && asked > 3)
                continue; // byte by byte only at the start: it is slow
            const ReadBackOutcome plain = Plain(asked);
            auto [routine, model] = UnderPlan(plan, asked);
            EXPECT_TRUE(routine == plain)
                << "at most " << plan.at_most << " bytes a read, melody " << asked << ": nomer "
                << routine.nomer << ", error " << routine.errorCode;
            EXPECT_TRUE(model == plain)
                << "model, at most " << plan.at_most << ", melody " << asked;
        }
    }
}

// Read k fails: a melody whose bytes, and the byte after them that ends its
// last note, all come before block k reads as without the failure; any
// other stops with the read's error, at the same note as the model.
TEST_P(ReadFailures, AFailedReadIsReportedWhereItsBlockIsNeeded) {
    const int eioCode = EInOutError::FromErrno(EIO, OutputFileName).Code();
    const std::size_t length = static_cast<std::size_t>(Melodies) * Line;
    const int reads = static_cast<int>((length + Buffer - 1) / Buffer) + 1; // the last gives 0
    for (int failing = 1; failing <= reads; ++failing) {
        for (bool interrupt : {false, true}) {
            for (int asked : AskedMelodies()) {
                // The byte that ends the melody's last note, and the reads
                // it takes to see it: past the last byte, the one that gives 0.
                const std::size_t needed =
                    asked < 1 || asked > Melodies ? length : static_cast<std::size_t>(asked) * Line;
                const int readsNeeded =
                    needed < length ? static_cast<int>(needed / Buffer) + 1 : reads;
                const bool fails = failing <= readsNeeded;
                auto [routine, model] = UnderPlan({Buffer, interrupt, failing}, asked);
                const std::string where = "read " + std::to_string(failing) + " fails" +
                                          (interrupt ? " after a signal" : "") + ", melody " +
                                          std::to_string(asked);
                EXPECT_EQ(routine.errorCode, fails ? eioCode : 0) << where;
                EXPECT_TRUE(routine == model)
                    << where << ": nomer " << routine.nomer << " against " << model.nomer
                    << ", first notes " << routine.melody[1] << " against " << model.melody[1];
                if (!fails) {
                    EXPECT_TRUE(routine == Plain(asked)) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, ReadFailures,
                         testing::Values(GroupScanner::Portable, GroupScanner::Avx2),
                         [](const testing::TestParamInfo<GroupScanner>& info) {
                             return std::string(GroupScannerName(info.param));
                         });

} // namespace
