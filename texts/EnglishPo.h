// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text of texts/English.po as it stands in the source tree.
extern const char* const EnglishPoText;
