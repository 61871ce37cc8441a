// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the writes between a test and the processes it starts, whose outcome
// the other end's read tells: GCC's warn_unused_result, which the fortified
// write and read carry, takes no (void) cast, but a value handed on is used.
template <typename T> inline void IgnoreResult(T) {}
