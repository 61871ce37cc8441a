// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/WorkThreads.h"

#include <system_error>
#include <thread>
#include <vector>

void RunOnThreads(int threads, std::size_t tasks, const std::function<void()>& work) {
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads && static_cast<std::size_t>(t) < tasks; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the others take the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}
