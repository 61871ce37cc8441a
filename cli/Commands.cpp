// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Commands.h"

#include <algorithm>

#include "cli/CommandHelp.h"
#include "cli/ExportTargets.h"

// The handlers, each in the file of its command.
int RunRead(const Args& args);
// These declarations stand outside the unnamed namespace on purpose: inside it they would name
// other functions, local to this file. A handler defined with different parameter types shows up
// only when the program is linked.
int RunCompose(const Args& args);
// The row of explain lists the same value options as compose. Its --json takes no value and so
// must not be in that list, or the splitting would take the next word for its value.
int RunExplain(const Args& args);
// The target "new" accepts the composer's settings, which is why the row of tones names
// ComposerSettingOptions although its other targets have no use for them.
int RunTones(const Args& args);
// The rows of play and show fill all the optional columns. Their arguments and details therefore
// leave the file options out; Usage and CommandHelp append them, and writing them in the row too
// would show them twice.
int RunPlay(const Args& args);
// Takes the same targets as play but has its own set of formats, ShowWrites, so the two rows need
// separate functions for usage, help and value options.
int RunShow(const Args& args);
// The --write of import is not one of the export formats. Its usage and description are written
// out in the row, and both file columns are null.
int RunImport(const Args& args);
// The --svg of sweep is written out in its row as well, so a change to the table of export formats
// does not alter the help shown for it.
int RunSweep(const Args& args);
// Must agree with what the handler parses: an option that takes a value but is absent from this
// list would keep "--track=2" as one word, while "--track 2" would still arrive as two.
std::vector<std::string> ImportOptionsWithValue();
// The settings' options alone would not do for sweep: its --append takes a number, while the
// --append of compose stands by itself, and --svg takes a file.
std::vector<std::string> SweepOptionsWithValue();

namespace {

// The composer's settings of a new melody, and the file options of the
// formats the command writes.
std::vector<std::string> TargetOptionsWithValue(std::span<const ExportKind> kinds) {
    // Starting from the parser's own table keeps the splitting in step with it: a setting added
    // there can be given as "--option=value" to play and show without a change here.
    std::vector<std::string> options = ComposerSettingOptions();
    // Only the option's name is taken. A format's flag, such as --tempered, has no value, and
    // listing it would make SplitOptionValues copy the word after it unexamined.
    for (const ExportOption& option : OptionsOf(kinds))
        options.push_back(option.name);
    return options;
}

// Binds the set of formats, because the table's column holds a pointer to a function without
// parameters. PlayFileUsage and PlayFileOptions read the same PlayWrites, so what the help shows
// and what is split stay together.
std::vector<std::string> PlayOptionsWithValue() {
    return TargetOptionsWithValue(PlayWrites);
}

// ShowWrites is also what the usage line of show is made from, so a kind added to it appears there
// and is split here at once.
std::vector<std::string> ShowOptionsWithValue() {
    return TargetOptionsWithValue(ShowWrites);
}

// clang-format off
const Command Table[] = {
    {"compose",
     "[--order N] [--minstat N] [--ranks R2,R3,R4,R5,R6,R7,R8] [--append]",
     "Сочиняет новую мелодию из 64 нот по 11 исходным мелодиям Muz72IN.TXT в\n"
     "выбранной последовательности Posledovatel.TXT и печатает её ноты одной строкой.\n"
     "\n"
     "параметры:\n"
     "  --order N           последовательность: 1 первая из Posledovatel.TXT, любое\n"
     "                      другое число вторая (по умолчанию 1)\n"
     "  --minstat N         наименьшее число исходных мелодий, которые должны\n"
     "                      совпасть, чтобы более длинный контекст решил ноту; число\n"
     "                      меньше 1 заменяется на 1 с сообщением (по умолчанию 1)\n"
     "  --ranks R2,R3,R4,R5,R6,R7,R8\n"
     "                      № max на шагах 2\u20138 последовательности: 1 лучшая по\n"
     "                      оценке нота, 2 следующая и так далее (по умолчанию 1)\n"
     "  --append            добавить мелодию в конец Muz72Out.TXT, когда она\n"
     "                      напечатана\n",
     RunCompose, nullptr, nullptr, ComposerSettingOptions},
    {"explain",
     "[--order N] [--minstat N] [--ranks R2,R3,R4,R5,R6,R7,R8] [--append] [--json]",
     "Сочиняет точно так же, как compose, с теми же параметрами, сообщениями и\n"
     "мелодией, и показывает, почему выбрана каждая нота: для каждого из шагов 2\u201364\n"
     "позицию, которую он решает, записанное значение и каждый испробованный выбор\n"
     "в виде «порядок \u2192 значение (оценка)»; сдвиг, после которого самая низкая нота\n"
     "равна 1; и для каждой исходной мелодии самый длинный отрезок позиций, на\n"
     "котором новая мелодия движется её интервалами.\n"
     "\n"
     "параметры:\n"
     "  --order N, --minstat N, --ranks R2,...,R8, --append\n"
     "                      как у compose (varnel help compose)\n"
     "  --json              напечатать всё это одной строкой компактного JSON\n",
     RunExplain, nullptr, nullptr, ComposerSettingOptions},
    {"read",
     "K",
     "Печатает номер прочитанной мелодии, двоеточие и 64 ноты мелодии K из списка\n"
     "сочинённых мелодий Muz72Out.TXT. 0 читает первую мелодию, а номер за концом\n"
     "списка последнюю, каждый раз с сообщением; пустой список даёт мелодию 0 из\n"
     "64 нулей: «0: 0 0 ... 0».\n",
     RunRead},
    {"tones",
     "source N | list K | new [параметры compose] | besm4",
     "Печатает запросы тонов цели, по одному «ЧАСТОТА ДЛИТ» в строке (герцы,\n"
     "миллисекунды); беззвучная пауза — «0 ДЛИТ», а пауза после каждой мелодии\n"
     "БЭСМ-4 — «10 2000».\n"
     "\n"
     "цели:\n"
     "  source N            исходная мелодия N (1..11)\n"
     "  list K              мелодия K из списка сочинённых мелодий\n"
     "  new [параметры compose]  новая сочинённая мелодия (varnel help compose);\n"
     "                      с --append она добавляется в список, когда её тоны\n"
     "                      напечатаны\n"
     "  besm4               четыре мелодии БЭСМ-4 1972 года\n",
     RunTones, nullptr, nullptr, ComposerSettingOptions},
    {"play",
     "source N | list K | new [параметры compose] | besm4",
     "Играет цель на звуковом устройстве или вместо этого записывает её в указанные\n"
     "файлы: мелодия из 64 нот длится 25,6 с, мелодии БЭСМ-4 около 98 с. Ctrl+C или\n"
     "SIGTERM останавливает игру (код выхода 130 или 143). Экспорт никогда не\n"
     "заменяет ни один из трёх файлов мелодий; новая мелодия с --append добавляется\n"
     "в список, когда она сыграна или записана.\n"
     "\n"
     "цели: как у tones (varnel help tones)\n"
     "\n"
     "параметры:\n",
     RunPlay, PlayFileOptions, PlayFileUsage, PlayOptionsWithValue},
    {"show",
     "source N | list K | new [параметры compose] | besm4",
     "Рисует цель нотной лентой с её заголовком, не играя её: картинку SVG или PNG\n"
     "вдвое большего размера; одна команда может записать обе. Новая мелодия с\n"
     "--append добавляется в список, когда картинки записаны.\n"
     "\n"
     "цели: как у tones (varnel help tones)\n"
     "\n"
     "параметры:\n",
     RunShow, ShowFileOptions, ShowFileUsage, ShowOptionsWithValue},
    {"import",
     "ФАЙЛ [--track N] [--channel N] [--part ID] [--voice ID] [--tune X] [--from N] "
     "[--repeat] [--as-written] [--rests] [ФАЙЛ ...] [--row N | --write ФАЙЛ] [--json]",
     "Берёт исходную мелодию из стандартного файла MIDI (типа 0 или 1), MusicXML\n"
     "(.musicxml, .xml, сжатого .mxl) или ABC и сообщает: файл, взятую линию, ноты\n"
     "прочитанные и отброшенные, паузы, транспозицию, первую ноту и 64 ноты. Из\n"
     "линий файла берётся напев, как его узнаёт музыкант: по доле аккордов, высоте,\n"
     "плотности и имени линии; ударные никогда. Повторы, вольты и переходы (D.C.,\n"
     "D.S., Fine, Coda) играются по порядку. В каждый момент начала нот берётся самая\n"
     "высокая, если над ней не звучит более высокая нота линии: одна позиция на\n"
     "начало, так что длительности и паузы позиций не занимают. Мелодия сдвигается\n"
     "на целые октавы в ноты 1..60. Параметры мелодии ставятся после ФАЙЛА, к\n"
     "которому относятся.\n"
     "\n"
     "параметры:\n"
     "  --track N, --channel N  дорожка или канал файла MIDI\n"
     "  --part ID, --voice ID   партия MusicXML или голос MusicXML и ABC\n"
     "  --tune X            мелодия X: файла ABC (по умолчанию первая)\n"
     "  --from N            первая взятая нота (по умолчанию 1)\n"
     "  --repeat            повторять мелодию короче 64 нот с этой ноты\n"
     "  --as-written        брать ноты как написаны, без повторов и переходов\n"
     "  --rests             оставлять каждую паузу тихой позицией (нотой 61)\n"
     "  --row N             записать её исходной мелодией N (1..11) в Muz72IN.TXT\n"
     "  --write ФАЙЛ        записать новый файл из 11 мелодий (11 ФАЙЛОВ)\n"
     "  --json              напечатать отчёт одной строкой JSON\n",
     RunImport, nullptr, nullptr, ImportOptionsWithValue},
    {"sweep",
     "[--order СПИСОК] [--minstat СПИСОК] [--ranks R2,R3,R4,R5,R6,R7,R8] [--json] [--svg ФАЙЛ] "
     "[--append N]",
     "Сочиняет все сочетания данных последовательностей, значений MinStat и рангов\n"
     "на всех процессорах, доступных программе, и печатает каждую различную мелодию\n"
     "один раз, самые новые первыми: с настройками, которые её дали, 64 нотами,\n"
     "самым длинным отрезком, скопированным из исходной мелодии, диапазоном, долей\n"
     "шагов и скачков и числом различных нот. СПИСОК — числа и диапазоны A..B через\n"
     "запятую. Ctrl+C останавливает перебор: сделанное записывается, список не\n"
     "меняется (код выхода 130 или 143).\n"
     "\n"
     "параметры:\n"
     "  --order СПИСОК      последовательности (по умолчанию 1)\n"
     "  --minstat СПИСОК    значения MinStat (по умолчанию 1)\n"
     "  --ranks R2,...,R8   ранги шагов 2\u20138, каждый число или диапазон\n"
     "  --json              напечатать JSON вместо CSV\n"
     "  --svg ФАЙЛ          нарисовать мелодии сеткой маленьких нотных лент\n"
     "  --append N          добавить N самых новых мелодий в Muz72Out.TXT\n",
     RunSweep, nullptr, nullptr, SweepOptionsWithValue},
    {"help",
     "[КОМАНДА]",
     "Показывает справку varnel или справку КОМАНДЫ, которую показывает и\n"
     "КОМАНДА --help.\n",
     nullptr},
};
// clang-format on

} // namespace

// The span takes its length from the array, so a new row needs no count changed. It refers to the
// static table without copying it, and callers may keep it for the whole run.
std::span<const Command> AllCommands() {
    return Table;
}

// The name must match exactly, case included; "comp" does not find "compose". The row of help is
// found like the others, but its run is null, so a caller must test run before calling it.
const Command* FindCommand(std::string_view name) {
    const auto found = std::find_if(std::begin(Table), std::end(Table),
                                    [name](const Command& c) { return c.name == name; });
    // The end of the array is no row and must not be read, so it becomes null; Usage and
    // CommandHelp test for that. A pointer to a found row stays valid for the whole run, as the
    // table is static.
    return found == std::end(Table) ? nullptr : found;
}
