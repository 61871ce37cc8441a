// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pianoroll/RollSvg.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

// The attributes of every element named tag, in document order.
std::vector<std::map<std::string, std::string>> Elements(const std::string& svg,
                                                         const std::string& tag) {
    std::vector<std::map<std::string, std::string>> found;
    // Matches opening and self-closing tags, not closing ones. The tag must be followed by
    // whitespace, a slash or the closing bracket, so a longer name that merely begins with tag is
    // not taken. Attribute names may hold letters, colons and hyphens, and values must stand in
    // double quotes.
    const std::regex element("<" + tag + "((?:\\s+[A-Za-z:-]+=\"[^\"]*\")*)\\s*/?>");
    const std::regex attribute("([A-Za-z:-]+)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(svg.begin(), svg.end(), element);
         e != std::sregex_iterator(); ++e) {
        // Needs a named string: sregex_iterator keeps iterators into the text it searches, and a
        // temporary would be gone after the first step.
        const std::string attributes = (*e)[1];
        std::map<std::string, std::string> values;
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a)
            values[(*a)[1]] = (*a)[2];
        found.push_back(values);
    }
    return found;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Moves on by one character, not by the length of part, so overlapping matches would count as
    // well.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Lets xmllint parse the text from a temporary file, which the folder object keeps alive until the
// command has ended. Any non-zero status gives false, so a machine without xmllint fails the tests
// that call this.
bool IsWellFormedXml(const std::string& text) {
    const TempFolder folder;
    WriteBytes(folder.File("picture.svg"), text);
    const std::string command = "xmllint --noout '" + folder.File("picture.svg") + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

TimedMelody Sample(const std::string& title) {
    return {
        title, "", {{1, 13, 440, 0, 400}, {2, 15, 494, 400, 800}, {64, 60, 6624, 1600, 400}}, 2000};
}

TEST(RollSvgTest, EveryBarIsOneNoteRectWithItsPositionAndNote) {
    const std::string svg = RollSvg(LayOutRoll(Sample("Исходная мелодия 2")));
    // rfind with position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_TRUE(IsWellFormedXml(svg)) << svg;
    EXPECT_EQ(Count(svg, "class=\"note\""), 3u);
    std::vector<std::pair<std::string, std::string>> notes;
    // at() throws for a rect without a class, so this loop also requires one on every rect.
    for (const auto& rect : Elements(svg, "rect"))
        if (rect.at("class") == "note")
            notes.emplace_back(rect.at("data-position"), rect.at("data-note"));
    EXPECT_EQ(notes, (std::vector<std::pair<std::string, std::string>>{
                         {"1", "13"}, {"2", "15"}, {"64", "60"}}));
    // The long bar, as the layout places it.
    const auto rects = Elements(svg, "rect");
    // count comes first because at() would throw for a rect that has no data-position.
    const auto second = std::find_if(rects.begin(), rects.end(), [](const auto& r) {
        return r.count("data-position") && r.at("data-position") == "2";
    });
    ASSERT_NE(second, rects.end());
    // Compared as strings, so the number format is checked too: 64, with no decimals.
    EXPECT_EQ(second->at("x"), "64");
    EXPECT_EQ(second->at("width"), "47");
    EXPECT_EQ(second->at("height"), "8");
}

TEST(RollSvgTest, TheDocumentHasTheSizeAndTitleOfThePicture) {
    const RollPicture picture = LayOutRoll(Sample("Новая мелодия"));
    const std::string svg = RollSvg(picture);
    const auto root = Elements(svg, "svg");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].at("width"), "168");
    // 60 - 13 + 1 = 48 rows of 10, plus 32 above and 8 below.
    EXPECT_EQ(root[0].at("height"), "520"); // rows 13 to 60
    EXPECT_EQ(root[0].at("viewBox"), "0 0 168 520");
    EXPECT_NE(svg.find("<title>Новая мелодия</title>"), std::string::npos);
    EXPECT_NE(svg.find(">Новая мелодия</text>"), std::string::npos);
    EXPECT_NE(svg.find(">G#8</text>"), std::string::npos);
    EXPECT_EQ(Count(svg, "class=\"title\""), 1u);
    EXPECT_EQ(Count(svg, "class=\"background\""), 1u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(RollSvgTest, TextIsEscaped) {
    // Control characters become U+FFFD (EF BF BD in UTF-8), while tab and newline stay. The
    // literals are split because a hex escape swallows every hex digit after it: "\x07esc" would
    // read the e as part of the number.
    const std::pair<std::string, std::string> cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"Мелодия № 5", "Мелодия № 5"},
        {"tab\tline\nend", "tab\tline\nend"},
        {std::string("bell\x07") + "esc\x1b" + "del\x7f", "bell\xEF\xBF\xBD"
                                                          "esc\xEF\xBF\xBD"
                                                          "del\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeXml(text), escaped) << text;

    // The input counts as plain text, never as markup, so an &amp; already in the title is escaped
    // again to &amp;amp;.
    const std::string svg = RollSvg(LayOutRoll(Sample("<a href=\"x\">&amp;\x01</a>")));
    EXPECT_TRUE(IsWellFormedXml(svg)) << svg;
    EXPECT_NE(
        svg.find("<title>&lt;a href=&quot;x&quot;&gt;&amp;amp;\xEF\xBF\xBD&lt;/a&gt;</title>"),
        std::string::npos);
    EXPECT_EQ(Count(svg, "<a "), 0u);
}

} // namespace
