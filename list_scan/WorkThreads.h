// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>

// Runs work on up to `threads` threads at once, this one among them, and no
// more than there are tasks for; returns once every one has returned. Where
// no more threads can be had, the ones running take the rest: work takes
// its tasks from a shared counter until there are none left.
void RunOnThreads(int threads, std::size_t tasks, const std::function<void()>& work);
