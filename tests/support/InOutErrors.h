// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "melody_data/EInOutError.h"

// The input/output error that calling routine throws; none when it returns.
std::optional<EInOutError> InOutErrorOf(const std::function<void()>& routine);

// Whether calling routine throws an input/output error of this code and,
// where one is given, this message.
testing::AssertionResult ThrowsInOutError(const std::function<void()>& routine, int code,
                                          const std::optional<std::string>& message = {});
