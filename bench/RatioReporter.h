// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console report, plus the real time of each run kept by name so that a
// benchmark's main can print how two of them compare.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                timeNs_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "label: A / B = ratio" where both runs were reported.
    void PrintRatio(const std::string& label, const std::string& a, const std::string& b) const {
        auto ia = timeNs_.find(a), ib = timeNs_.find(b);
        if (ia == timeNs_.end() || ib == timeNs_.end() || ib->second <= 0)
            return;
        std::printf("%s: %.2f\n", label.c_str(), ia->second / ib->second);
    }

  private:
    std::map<std::string, double> timeNs_;
};
