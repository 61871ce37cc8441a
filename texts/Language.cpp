// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Language.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "texts/EnglishPo.h"

namespace {

// The language a locale name or a LANGUAGE entry names: what stands before
// its territory, codeset or modifier ("en" of "en_US.UTF-8", "C" of "C.UTF-8").
std::string_view LanguagePart(std::string_view value) {
    return value.substr(0, value.find_first_of("_.@"));
}

bool NamesEnglish(std::string_view value) {
    return LanguagePart(value) == "en";
}

// A language the programs speak: English from English.po, or Russian, their
// own, which C and POSIX name too. Any other is none of theirs.
std::optional<Language> SpokenLanguage(std::string_view value) {
    const std::string_view language = LanguagePart(value);
    if (language == "en")
        return Language::English;
    if (language == "ru" || language == "C" || language == "POSIX")
        return Language::Russian;
    return std::nullopt;
}

// One quoted string of a .po line, its escapes undone.
std::string Unquote(std::string_view line, std::string_view keyword) {
    std::string_view rest = line.substr(keyword.size());
    const std::size_t open = rest.find('"');
    const std::size_t close = rest.rfind('"');
    if (open == std::string_view::npos || close <= open)
        throw std::logic_error("English.po: a line without its quoted text: " + std::string(line));
    rest = rest.substr(open + 1, close - open - 1);
    std::string text;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '\\' || i + 1 == rest.size()) {
            text += rest[i];
            continue;
        }
        const char escaped = rest[++i];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    return text;
}

} // namespace

// English.po is a gettext catalogue: msgid/msgstr pairs whose strings may go
// on over following lines that hold only a quoted string; lines starting
// with '#' and blank lines are comments. The header entry (empty msgid) is
// left out, and so is an entry not yet translated (empty msgstr).
std::map<std::string, std::string, std::less<>> ParseCatalogue(std::string_view po) {
    std::map<std::string, std::string, std::less<>> entries;
    std::string id;
    std::string text;
    enum class Field { None, Id, Text } field = Field::None;
    const auto finishEntry = [&] {
        if (field == Field::Text && !id.empty() && !text.empty())
            entries.emplace(id, text);
        field = Field::None;
    };
    while (!po.empty()) {
        const std::size_t end = po.find('\n');
        std::string_view line = po.substr(0, end);
        po = end == std::string_view::npos ? std::string_view() : po.substr(end + 1);
        if (line.starts_with("msgid ")) {
            if (field == Field::Id)
                throw std::logic_error("English.po: msgid without msgstr: " + std::string(line));
            finishEntry();
            id = Unquote(line, "msgid");
            field = Field::Id;
        } else if (line.starts_with("msgstr ")) {
            if (field != Field::Id)
                throw std::logic_error("English.po: msgstr without msgid: " + std::string(line));
            text = Unquote(line, "msgstr");
            field = Field::Text;
        } else if (line.starts_with('"')) {
            if (field == Field::None)
                throw std::logic_error("English.po: a string outside an entry: " +
                                       std::string(line));
            (field == Field::Id ? id : text) += Unquote(line, "");
        }
    }
    if (field == Field::Id)
        throw std::logic_error("English.po: msgid without msgstr at the end");
    finishEntry();
    return entries;
}

Language LanguageOfEnvironment(const EnvironmentLookup& lookup) {
    if (const char* preferences = lookup("LANGUAGE"); preferences != nullptr && *preferences) {
        std::string_view rest(preferences);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (entry.empty())
                continue;
            if (const std::optional<Language> spoken = SpokenLanguage(entry))
                return *spoken;
        }
        // As gettext does, a list that names no language of ours leaves the
        // texts as they are written.
        return Language::Russian;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        if (value == nullptr || *value == '\0')
            continue;
        return NamesEnglish(value) ? Language::English : Language::Russian;
    }
    return Language::Russian;
}

Language ProgramLanguage() {
    static const Language language =
        LanguageOfEnvironment([](const char* name) { return std::getenv(name); });
    return language;
}

const std::map<std::string, std::string, std::less<>>& EnglishEntries() {
    static const auto entries = ParseCatalogue(EnglishPoText);
    return entries;
}

std::string TrIn(Language language, std::string_view russian) {
    if (language == Language::English) {
        const auto& entries = EnglishEntries();
        if (const auto found = entries.find(russian); found != entries.end())
            return found->second;
    }
    return std::string(russian);
}

std::string Tr(std::string_view russian) {
    return TrIn(ProgramLanguage(), russian);
}

std::string TrFormatIn(Language language, std::string_view russian,
                       std::initializer_list<std::string> args) {
    const std::string pattern = TrIn(language, russian);
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < args.size()) {
            text += *(args.begin() + (next - '1'));
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string TrFormat(std::string_view russian, std::initializer_list<std::string> args) {
    return TrFormatIn(ProgramLanguage(), russian, args);
}
