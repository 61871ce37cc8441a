// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "melody_data/UserMessages.h"
#include "texts/Language.h"

namespace {

struct EnvironmentCase {
    std::map<std::string, std::string> variables;
    Language expected;
};

const EnvironmentCase EnvironmentCases[] = {
    {{}, Language::Russian},
    {{{"LANGUAGE", "en_US:ru"}}, Language::English},
    {{{"LANGUAGE", ""}, {"LANG", "en_GB.UTF-8"}}, Language::English},
    {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
    {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
    {{{"LANG", "POSIX"}}, Language::Russian},
    {{{"LANG", "C"}}, Language::Russian},
    {{{"LANG", "C.UTF-8"}}, Language::Russian},
    // LANGUAGE is a list of preferences: the first language of ours decides.
    {{{"LANGUAGE", "de:en"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
    {{{"LANGUAGE", "pt_BR:fr:en_GB"}}, Language::English},
    {{{"LANGUAGE", "de:ru:en"}}, Language::Russian},
    {{{"LANGUAGE", "uk:ru_RU.UTF-8:en"}}, Language::Russian},
    {{{"LANGUAGE", "de:C:en"}}, Language::Russian},
    {{{"LANGUAGE", "eng:en"}}, Language::English},
    // A list of none of ours gives the texts as written, whatever LANG says.
    {{{"LANGUAGE", "de"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
    {{{"LANGUAGE", "de:fr"}, {"LC_ALL", "en_US.UTF-8"}}, Language::Russian},
    {{{"LANGUAGE", "::"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
    // LANGUAGE counts under the C locale too.
    {{{"LANGUAGE", "en"}, {"LC_ALL", "C"}}, Language::English},
    {{{"LANGUAGE", "en_US:ru"}, {"LANG", "C.UTF-8"}}, Language::English},
    {{{"LANGUAGE", "ru"}, {"LC_ALL", "en_US.UTF-8"}}, Language::Russian},
    {{{"LC_ALL", "en_GB"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
    {{{"LC_ALL", ""}, {"LC_MESSAGES", "en"}}, Language::English},
    {{{"LANG", "en_US.UTF-8"}}, Language::English},
    {{{"LANG", "en@quot"}}, Language::English},
    {{{"LANG", "ru_RU.UTF-8"}}, Language::Russian},
    // Only the language itself counts, not a name that starts like it.
    {{{"LANG", "eng"}}, Language::Russian},
    {{{"LANG", "el_GR.UTF-8"}}, Language::Russian},
    // Empty entries are passed over.
    {{{"LANGUAGE", ":en"}}, Language::English},
    {{{"LANGUAGE", "::ru:"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
};

std::string Describe(const std::map<std::string, std::string>& variables) {
    std::string text;
    for (const auto& [name, value] : variables)
        text += name + "='" + value + "' ";
    return text.empty() ? "(none set)" : text;
}

TEST(LanguageRule, LanguageListThenTheFirstSetVariableDecides) {
    for (const EnvironmentCase& c : EnvironmentCases) {
        SCOPED_TRACE(Describe(c.variables));
        const Language language = LanguageOfEnvironment([&c](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(language, c.expected);
    }
}

std::set<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder("%[1-9]");
    std::set<std::string> found;
    for (auto i = std::sregex_iterator(text.begin(), text.end(), placeholder);
         i != std::sregex_iterator(); ++i)
        found.insert(i->str());
    return found;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 128)
            return false;
    return true;
}

bool HasCyrillic(const std::string& text) {
    // Every Cyrillic letter starts with the UTF-8 lead byte 0xD0 or 0xD1.
    return text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
}

TEST(EnglishEntries, AreEnglishAndKeepTheirPlaceholders) {
    const auto& entries = EnglishEntries();
    EXPECT_GE(entries.size(), 60u);
    for (const auto& [russian, english] : entries) {
        SCOPED_TRACE(russian);
        EXPECT_FALSE(IsAscii(russian));
        EXPECT_FALSE(HasCyrillic(english)) << english;
        EXPECT_NE(english, russian);
        EXPECT_EQ(Placeholders(english), Placeholders(russian)) << english;
    }
}

TEST(EnglishEntries, EveryMessageHasOne) {
    for (const char* message :
         {MinStatBelowOneMessage, SourceBelowOneMessage, SourceAboveElevenMessage,
          NoSuchMelodyFirstReadMessage, NoSuchMelodyLastReadMessage, WrongNumberMessage,
          MelodyAppendedMessage}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(EnglishEntries().count(message), 1u);
        EXPECT_NE(TrIn(Language::English, message), message);
        EXPECT_EQ(TrIn(Language::Russian, message), message);
    }
}

// What English typography finds wrong in text: Russian guillemets, which
// English writes as “…”, a blank before a colon, semicolon, question or
// exclamation mark, as French and Russian set them, or curly quotes out of
// pairs. Empty when nothing is.
std::string TypographyFault(const std::string& text) {
    for (const char* guillemet : {"«", "»"})
        if (text.find(guillemet) != std::string::npos)
            return std::string("a guillemet ") + guillemet;
    static const std::regex spaced(" [:;?!]");
    std::smatch blank;
    if (std::regex_search(text, blank, spaced))
        return "a blank before '" + blank.str().substr(1) + "'";
    static const std::regex quote("“|”");
    bool open = false;
    for (auto i = std::sregex_iterator(text.begin(), text.end(), quote);
         i != std::sregex_iterator(); ++i) {
        const bool opening = i->str() == "“";
        if (opening == open)
            return opening ? "“ inside a quotation" : "” without its “";
        open = opening;
    }
    return open ? "“ without its ”" : "";
}

TEST(EnglishTypography, FindsWhatEnglishSetsOtherwise) {
    const std::pair<std::string, std::string> cases[] = {
        {"Source melodies:", ""},
        {"Windows: README.md, section “The windows”; samples:", ""},
        {"You entered MinStat < 1; MinStat = 1 is used", ""},
        {"usage: varnel COMMAND [ARGS]; try 'varnel --help'", ""},
        {"Source melodies :", "a blank before ':'"},
        {"You entered MinStat < 1 ; MinStat = 1 is used", "a blank before ';'"},
        {"Play ?", "a blank before '?'"},
        {"Stop !", "a blank before '!'"},
        {"section «The windows»", "a guillemet «"},
        {"section The windows»", "a guillemet »"},
        {"section “The windows", "“ without its ”"},
        {"section The windows”", "” without its “"},
        {"“one “two”", "“ inside a quotation"},
    };
    for (const auto& [text, fault] : cases)
        EXPECT_EQ(TypographyFault(text), fault) << text;
}

// The English texts are set as English sets them, whatever the Russian ones
// they stand for do.
TEST(EnglishEntries, FollowEnglishTypography) {
    for (const auto& [russian, english] : EnglishEntries())
        EXPECT_EQ(TypographyFault(english), "") << english;
}

// A literal's text as the compiler makes it of its escapes: \n, \t, \",
// \\ and \uXXXX (written out as UTF-8).
std::string Unescaped(const std::string& written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\' || i + 1 == written.size()) {
            text += written[i];
            continue;
        }
        const char escaped = written[++i];
        if (escaped == 'u' && i + 4 < written.size()) {
            const auto code =
                static_cast<unsigned>(std::stoul(written.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (code < 0x80) {
                text += static_cast<char>(code);
            } else if (code < 0x800) {
                text += static_cast<char>(0xC0 | code >> 6);
                text += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | code >> 12);
                text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                text += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else {
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
    }
    return text;
}

// The string literals of a C++ source as the compiler joins and reads them:
// literals that stand next to each other, with only blanks and line breaks
// between them, are one text, and escapes are undone. Those in comments and
// character literals are left out.
std::vector<std::string> StringLiterals(const std::string& source) {
    std::vector<std::string> literals;
    std::size_t at = 0;
    // The end of a quoted run that starts at at, past its closing quote.
    const auto endOfQuoted = [&source](std::size_t from, char quote) {
        for (std::size_t i = from + 1; i < source.size(); ++i) {
            if (source[i] == '\\')
                ++i;
            else if (source[i] == quote)
                return i + 1;
        }
        return source.size();
    };
    while (at < source.size()) {
        if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
        } else if (source.compare(at, 2, "/*") == 0) {
            at = source.find("*/", at);
            at = at == std::string::npos ? at : at + 2;
        } else if (source[at] == '\'') {
            at = endOfQuoted(at, '\'');
        } else if (source[at] == '"') {
            std::string written;
            for (;;) {
                const std::size_t end = endOfQuoted(at, '"');
                written += source.substr(at + 1, end - at - 2);
                const std::size_t next = source.find_first_not_of(" \t\r\n", end);
                at = end;
                if (next == std::string::npos || source[next] != '"')
                    break;
                at = next;
            }
            literals.push_back(Unescaped(written));
        } else {
            ++at;
        }
    }
    return literals;
}

TEST(StringLiterals, JoinsNeighboursAndUndoesEscapes) {
    const std::string source = "auto a = \"один\\n\"\n"
                               "         \"два \\u2192 \\\"3\\\"\"; // \"нет\"\n"
                               "auto b = '\"'; /* \"нет\" */ f(\"x\", \"y\");\n";
    EXPECT_EQ(StringLiterals(source),
              (std::vector<std::string>{"один\nдва \u2192 \"3\"", "x", "y"}));
}

// Every Russian text anywhere in the programs' code is a text the user sees,
// and every one has an English entry: a text added without its English fails
// here, wherever it is added.
TEST(EnglishEntries, EveryRussianTextOfTheProgramsHasOne) {
    int texts = 0;
    std::set<std::string> files;
    for (const char* folder :
         {"app", "cli", "melody_data", "pianoroll", "sound", "synthesis", "ui", "workbench"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(VARNEL_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                files.insert(entry.path().string());
    ASSERT_GE(files.size(), 50u);
    for (const std::string& file : files) {
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        std::stringstream content;
        content << in.rdbuf();
        for (const std::string& text : StringLiterals(content.str())) {
            if (!HasCyrillic(text))
                continue;
            ++texts;
            EXPECT_EQ(EnglishEntries().count(text), 1u) << file << ": " << text;
        }
    }
    EXPECT_GE(texts, 60);
}

TEST(Catalogue, ReadsEntriesAsGettextWritesThem) {
    const auto entries = ParseCatalogue("# a comment\n"
                                        "msgid \"\"\n"
                                        "msgstr \"\"\n"
                                        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                        "\n"
                                        "msgid \"Шаг\"\n"
                                        "msgstr \"Step\"\n"
                                        "msgid \"\"\n"
                                        "\"Длинный \"\n"
                                        "\"текст\"\n"
                                        "msgstr \"A long \"\n"
                                        "\"text\"\n"
                                        "msgid \"Кавычки \\\"и\\\" строки\\n\"\n"
                                        "msgstr \"Quotes \\\"and\\\" lines\\n\"\n"
                                        "msgid \"Без перевода\"\n"
                                        "msgstr \"\"\n");
    const std::map<std::string, std::string, std::less<>> expected = {
        {"Шаг", "Step"},
        {"Длинный текст", "A long text"},
        {"Кавычки \"и\" строки\n", "Quotes \"and\" lines\n"},
    };
    EXPECT_EQ(entries, expected);
}

TEST(Catalogue, RefusesWhatIsNotACatalogue) {
    for (const char* po : {"msgstr \"x\"\n", "\"x\"\n", "msgid \"a\"\nmsgstr x\n",
                           "msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n"}) {
        SCOPED_TRACE(po);
        EXPECT_THROW(ParseCatalogue(po), std::logic_error);
    }
}

TEST(Translation, PutsTheNumbersWhereEachLanguageWantsThem) {
    struct Case {
        Language language;
        const char* text;
        std::initializer_list<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {Language::Russian,
         "Шаг %1: %2, оценка %3",
         {"5", "контекст из 3 нот", "4 из 11"},
         "Шаг 5: контекст из 3 нот, оценка 4 из 11"},
        {Language::English,
         "Шаг %1: %2, оценка %3",
         {"5", "context of 3 notes", "4 of 11"},
         "Step 5: context of 3 notes, score 4 of 11"},
        {Language::English,
         "Позиция %1: нота %2, %3, %4 Гц, %5 мс",
         {"7", "13", "A4", "440", "400"},
         "Position 7: note 13, A4, 440 Hz, 400 ms"},
        {Language::Russian, "Мелодия %1 из списка", {"12"}, "Мелодия 12 из списка"},
        {Language::English, "Мелодия %1 из списка", {"12"}, "Melody 12 of the list"},
        // An argument is put in as it stands, a % in it included.
        {Language::English, "Мелодия: %1", {"%2 50%"}, "Melody: %2 50%"},
        // A text without an entry stays as it is.
        {Language::English, "нет такого текста %1", {"1"}, "нет такого текста 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrFormatIn(c.language, c.text, c.args), c.expected);
}

// explain's table has columns 3, 7 and 8 characters wide under headings just
// as wide; the English headings keep those widths.
TEST(Translation, ExplainHeadingsKeepTheColumnWidths) {
    const std::string english = TrIn(
        Language::English,
        "Шаг  Позиция  Записано  Что пробовали: порядок контекста \u2192 значение (оценка из 11)");
    ASSERT_GE(english.size(), 24u);
    const std::string columns = english.substr(0, 24);
    EXPECT_EQ(columns.substr(3, 2), "  ");
    EXPECT_EQ(columns.substr(12, 2), "  ");
    EXPECT_EQ(columns.substr(22, 2), "  ");
    for (std::size_t end : {2u, 11u, 21u})
        EXPECT_NE(columns[end], ' ') << "a heading ends at its column's right edge";
    EXPECT_NE(english[24], ' ');
}

} // namespace
