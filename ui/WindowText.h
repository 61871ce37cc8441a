// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A caption or message of the windows as the user sees it: the Russian text
// the code writes, in the program's language.
QString Text(const char* russian);
