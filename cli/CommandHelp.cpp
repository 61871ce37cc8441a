// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandHelp.h"

#include <algorithm>

#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "texts/Language.h"
#include "workbench/ExportFormats.h"

namespace {

// clang-format off
const char* const HelpText =
    "использование: varnel КОМАНДА [АРГУМЕНТЫ]\n"
    "\n"
    "Работает с Muz72IN.TXT, Posledovatel.TXT и Muz72Out.TXT текущего каталога.\n"
    "\n"
    "команды:\n"
    "  compose [--order N] [--minstat N] [--ranks R2,R3,R4,R5,R6,R7,R8] [--append]\n"
    "                      сочинить новую мелодию из 64 нот и напечатать её;\n"
    "                      --append добавляет её в список сочинённых мелодий\n"
    "  explain [параметры compose] [--json]\n"
    "                      сочинить, как compose, и показать, почему выбрана каждая\n"
    "                      нота: выборы каждого шага, сдвиг и самый длинный отрезок,\n"
    "                      общий с каждой исходной мелодией; --json печатает это\n"
    "                      одной строкой компактного JSON\n"
    "  read K              напечатать мелодию K из списка сочинённых мелодий\n"
    "  tones ЦЕЛЬ          напечатать запросы тонов ЦЕЛИ, по «ЧАСТОТА ДЛИТ» в строке\n"
    "  play ЦЕЛЬ [--wav ФАЙЛ] [--midi ФАЙЛ] [--tempered]\n"
    "       [--musicxml ФАЙЛ] [--abc ФАЙЛ] [--ly ФАЙЛ]\n"
    "                      сыграть ЦЕЛЬ на звуковом устройстве или записать её\n"
    "                      в WAV, MIDI (настроенный на ноты программы изгибами\n"
    "                      высоты; --tempered: простые клавиши) или партитурой\n"
    "                      MusicXML, ABC или LilyPond\n"
    "  show ЦЕЛЬ [--svg ФАЙЛ] [--png ФАЙЛ] [--musicxml ФАЙЛ] [--abc ФАЙЛ] [--ly ФАЙЛ]\n"
    "                      нарисовать ЦЕЛЬ нотной лентой с её заголовком, в SVG\n"
    "                      или PNG, или записать её партитурой\n"
    "  import ФАЙЛ [--track N] [--channel N] [--part ID] [--voice ID] [--tune X]\n"
    "       [--from N] [--repeat] [--as-written] [--rests] [ФАЙЛ ...]\n"
    "       [--row N | --write ФАЙЛ] [--json]\n"
    "                      взять исходную мелодию из файла MIDI, MusicXML (и .mxl)\n"
    "                      или ABC и сообщить о ней; --row N записывает её\n"
    "                      исходной мелодией N в Muz72IN.TXT, --write ФАЙЛ\n"
    "                      создаёт новый файл из 11 мелодий\n"
    "  sweep [--order СПИСОК] [--minstat СПИСОК] [--ranks R2,...,R8] [--json] [--svg ФАЙЛ]\n"
    "        [--append N]  сочинить все сочетания параметров (СПИСОК из чисел и\n"
    "                      диапазонов A..B через запятую, ранг число или диапазон)\n"
    "                      и напечатать каждую различную мелодию один раз, самые\n"
    "                      новые первыми, в CSV или JSON; --svg рисует их, --append\n"
    "                      добавляет N самых новых в список сочинённых мелодий\n"
    "  help [КОМАНДА]      показать эту справку или справку КОМАНДЫ (так же\n"
    "                      КОМАНДА --help)\n"
    "\n"
    "цели:\n"
    "  source N            исходная мелодия N (1..11)\n"
    "  list K              мелодия K из списка сочинённых мелодий\n"
    "  new [параметры compose]  новая сочинённая мелодия\n"
    "  besm4               четыре мелодии БЭСМ-4 1972 года\n"
    "\n"
    "  --help              показать эту справку\n"
    "  --version           показать версию\n"
    "\n"
    "коды выхода: 0 готово, 1 ошибка файла, 2 неверный вызов или число,\n"
    "             217 не удался запуск, 130 (143) play остановлена Ctrl+C (SIGTERM)\n";
// clang-format on

} // namespace

// Builds the line from the command's row: the name, its translated arguments, then its file
// options. For "help" that is "help [КОМАНДА]" after the program's name. A name without a row is
// shown alone, with no error.
std::string Usage(std::string_view command) {
    const Command* text = FindCommand(command);
    // Piece by piece: at -O3 GCC 12 takes " " + a text for an overlapping
    // copy (-Wrestrict).
    std::string usage(command);
    if (text != nullptr)
        usage.append(" ").append(Tr(text->arguments));
    // No blank is added here, because UsageWordsOf begins each of its bracketed groups with one.
    if (text != nullptr && text->fileUsage != nullptr)
        usage.append(text->fileUsage());
    return TrFormat("использование: varnel %1", {usage});
}

// Tr is called at each request and not when HelpText is set up, so the text follows the language
// in force at that moment.
std::string GeneralHelp() {
    return Tr(HelpText);
}

std::string CommandHelp(std::string_view command) {
    const Command* text = FindCommand(command);
    // An unknown name still gives a usage line and a blank line, so the result ends with a line
    // break here too.
    if (text == nullptr)
        return Usage(command) + "\n\n";
    // The file options come last because the details of play and show end with the heading of the
    // options, under which these entries continue.
    return Usage(command) + "\n\n" + Tr(text->details) +
           (text->fileOptions != nullptr ? text->fileOptions() : "");
}

namespace {

// Where the help's descriptions begin, after the two blanks and the words of
// an option.
constexpr std::size_t DescriptionColumn = 22;

// Columns are counted in characters, since size() would count bytes: "ФАЙЛ" is 4 characters but 8
// bytes, and padding by bytes would set its description 4 columns too far left.
std::size_t CharactersOf(std::string_view text) {
    // UTF-8: every byte but the continuation bytes starts a character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // The top two bits of a continuation byte are 10. For "Ф", bytes D0 A4, the mask gives C0,
        // which counts, and then 80, which does not.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// "  --midi FILE         write it ...": the option's words, then its
// description from the column on, each further line of it indented to the
// column; words too long for the column stand on a line of their own.
std::string OptionEntry(const std::string& words, const std::string& description) {
    std::string entry = "  " + words;
    const std::size_t width = CharactersOf(entry);
    // At least two blanks must part the words from the description. "  --midi ФАЙЛ" is 13 wide and
    // gets 9 blanks to reach column 22; a width of 20 still fits with exactly two, while 21 moves
    // the description to the next line.
    if (width + 2 > DescriptionColumn)
        entry.append("\n").append(DescriptionColumn, ' ');
    else
        entry.append(DescriptionColumn - width, ' ');
    // Going byte by byte does not harm UTF-8 text, as no byte of a multibyte character equals a
    // line break. The description should not end with a line break: that would leave a line of 22
    // blanks, and the entry's own break is added below.
    for (const char c : description)
        entry.append(c == '\n' ? "\n" + std::string(DescriptionColumn, ' ') : std::string(1, c));
    return entry + '\n';
}

std::string WithFile(const ExportFormatRow& row) {
    return std::string(row.option) + ' ' + Tr("ФАЙЛ");
}

// Entries follow the order of the table of export formats. A format's flag gets an entry of its
// own directly after it, and flagHelp is read only where a flag exists.
std::string EntriesOf(ExportKind kind) {
    std::string lines;
    for (const ExportFormatRow& row : ExportFormats()) {
        if (row.kind != kind)
            continue;
        lines += OptionEntry(WithFile(row), Tr(row.help));
        if (row.flag != nullptr)
            lines += OptionEntry(row.flag, Tr(row.flagHelp));
    }
    return lines;
}

} // namespace

std::string PlayFileOptions() {
    std::string lines;
    // The order of PlayWrites sets the order of the groups; within a group the table's order
    // holds.
    for (const ExportKind kind : PlayWrites)
        lines += EntriesOf(kind);
    return lines;
}

std::string ShowFileOptions() {
    std::string scores;
    // The score options share one entry, joined by commas. With --musicxml, --abc and --ly the
    // words are 40 wide including the indent, so OptionEntry puts their description on the next
    // line.
    for (const ExportFormatRow& row : ExportFormats())
        if (row.kind == ExportKind::Score)
            scores.append(scores.empty() ? "" : ", ").append(WithFile(row));
    return EntriesOf(ExportKind::Picture) +
           OptionEntry(scores, Tr("записать её партитурой, как у play (varnel help play)"));
}

namespace {

// A flag stands in brackets of its own, as in " [--midi ФАЙЛ] [--tempered]". The leading blank of
// each group lets Usage append the result directly to the arguments.
std::string UsageWordsOf(std::span<const ExportKind> kinds) {
    std::string words;
    for (const ExportOption& option : OptionsOf(kinds)) {
        words.append(" [").append(option.name).append(" ").append(Tr("ФАЙЛ")).append("]");
        // OptionsOf yields only the option's name and format, so the flag is looked up in the
        // format's row; null means the format has none.
        if (const char* flag = RowOf(option.format).flag; flag != nullptr)
            words.append(" [").append(flag).append("]");
    }
    return words;
}

} // namespace

std::string PlayFileUsage() {
    return UsageWordsOf(PlayWrites);
}

std::string ShowFileUsage() {
    return UsageWordsOf(ShowWrites);
}

// Unlike the help texts, this hint has no line break at its end.
std::string ShortHint() {
    return Tr("использование: varnel КОМАНДА [АРГУМЕНТЫ]; см. «varnel --help»");
}
