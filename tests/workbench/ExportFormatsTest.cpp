// SPDX-License-Identifier: GPL-3.0-or-later
// The table of export formats: a row for every format, and the words that
// both front ends show made from it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "workbench/ExportFormats.h"

namespace {

struct Words {
    ExportFormat format;
    const char* filter;
    const char* caption;
    const char* ending;
};

const Words Table[] = {
    {ExportFormat::Wav, "WAV (*.wav)", "WAV ...", ".wav"},
    {ExportFormat::Midi, "MIDI (*.mid *.midi)", "MIDI ...", ".mid"},
    {ExportFormat::MusicXml, "MusicXML (*.musicxml *.xml)", "MusicXML ...", ".musicxml"},
    {ExportFormat::Abc, "ABC (*.abc)", "ABC ...", ".abc"},
    {ExportFormat::LilyPond, "LilyPond (*.ly)", "LilyPond ...", ".ly"},
    {ExportFormat::Svg, "SVG (*.svg)", "SVG ...", ".svg"},
    {ExportFormat::Png, "PNG (*.png)", "PNG ...", ".png"},
};

// In the order the dialog and the menu offer them, each format once, each
// with its own option and its writer.
TEST(ExportFormats, EveryFormatHasOneRowWithTheWordsTheFrontEndsShow) {
    ASSERT_EQ(ExportFormats().size(), std::size(Table));
    std::set<std::string> options;
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        const ExportFormatRow& row = ExportFormats()[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.format, Table[i].format);
        EXPECT_EQ(&RowOf(Table[i].format), &row);
        EXPECT_EQ(DialogFilter(row), Table[i].filter);
        EXPECT_EQ(MenuCaption(row), Table[i].caption);
        EXPECT_EQ(UsualEnding(row), Table[i].ending);
        EXPECT_NE(row.open, nullptr);
        EXPECT_EQ(std::string(row.option).rfind("--", 0), 0u);
        options.insert(row.option);
    }
    EXPECT_EQ(options.size(), std::size(Table));
}

} // namespace
