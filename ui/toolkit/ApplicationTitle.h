// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The title of the program's message boxes: the program file's name without
// its directory, e.g. "varnelkompozitor".
QString ApplicationTitle();
