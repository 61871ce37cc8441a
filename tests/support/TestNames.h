// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every test of the running program has a readable name that does not depend
// on the build: parameterised tests are named by what they take, not by an
// index or by the bytes of their parameter.
void ExpectTestNamesAreWordsAndNamedParameters();
