// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The number of allocations made so far through the global allocation
// functions, which CountingAllocator.cpp replaces in the program that links it.
long AllocationCount();
