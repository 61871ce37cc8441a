// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

// Every text the user sees is written in Russian, the program's own language,
// and shown through Tr: in English when the environment asks for English,
// as written otherwise. One rule for both front ends, decided once at start.

enum class Language { Russian, English };

// getenv's shape, so that the rule can be tried on any environment.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// LANGUAGE, when set and not empty, is a list of preferences separated by
// colons, read as gettext reads it: its first entry that names a language of
// ours decides, English ("en", "en_GB", ...) or Russian ("ru", and C or
// POSIX, which name the programs' own texts); an entry of another language is
// passed over, and a list of none of ours gives Russian. So "de:en" is
// English and "de" Russian. Otherwise the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides: English when it names English
// ("en_US.UTF-8", "en@quot"), Russian for any other value, C and POSIX
// included, and when none is set. Unlike gettext, LANGUAGE counts under the
// C locale as well, so that LANGUAGE=en always gives English.
Language LanguageOfEnvironment(const EnvironmentLookup& lookup);

// The program's language: the rule above on the process's environment,
// decided on the first call.
Language ProgramLanguage();

// russian as the user sees it in language: itself in Russian, its English
// entry in English, and itself where it has no entry (a test makes sure that
// every text has one).
std::string TrIn(Language language, std::string_view russian);
std::string Tr(std::string_view russian);

// Tr of a text with %1..%9 in it, each then replaced by its argument, so that
// the English can put the numbers where its word order wants them.
std::string TrFormat(std::string_view russian, std::initializer_list<std::string> args);
std::string TrFormatIn(Language language, std::string_view russian,
                       std::initializer_list<std::string> args);

// The translated entries of a catalogue in gettext's .po format, msgid to
// msgstr; throws std::logic_error on a line that is not of that format.
std::map<std::string, std::string, std::less<>> ParseCatalogue(std::string_view po);

// The entries of English.po: Russian text to English text.
const std::map<std::string, std::string, std::less<>>& EnglishEntries();
