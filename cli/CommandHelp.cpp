/*
 * Keeps the help texts of the commands in one table, beside a separate general text, and builds
 * from them the usage lines and help pages as strings for the caller to print. Recognising a
 * command, its usage line and its help page all rest on the same lookup by name, so a word counts
 * as a command exactly when it has a table entry. A word without an entry is no error here: the
 * usage line and the page just come out shorter. The texts are constant and pass through the
 * translation functions on each request, so no call has to come before another.
 */
#include "cli/CommandHelp.h"

#include <algorithm>

#include "texts/Language.h"

namespace {

// A command's words after its name, as its usage line shows them, and what
// its help says after that line.
struct CommandText {
    // Compared whole and case-sensitively by Find, and refers to a string literal, which lives as
    // long as the program.
    std::string_view name;
    // Holds neither the command's name nor a leading blank, since Usage adds both: the entry
    // "read" holds just "K".
    const char* arguments;
    const char* details;
};

// clang-format off
const CommandText Commands[] = {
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
     "                      напечатана\n"},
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
     "  --json              напечатать всё это одной строкой компактного JSON\n"},
    {"read",
     "K",
     "Печатает номер прочитанной мелодии, двоеточие и 64 ноты мелодии K из списка\n"
     "сочинённых мелодий Muz72Out.TXT. 0 читает первую мелодию, а номер за концом\n"
     "списка последнюю, каждый раз с сообщением; пустой список даёт мелодию 0 из\n"
     "64 нулей: «0: 0 0 ... 0».\n"},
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
     "  besm4               четыре мелодии БЭСМ-4 1972 года\n"},
    {"play",
     "source N | list K | new [параметры compose] | besm4 [--wav ФАЙЛ] [--midi ФАЙЛ]",
     "Играет цель на звуковом устройстве или вместо этого записывает её в указанные\n"
     "файлы: мелодия из 64 нот длится 25,6 с, мелодии БЭСМ-4 около 98 с. Ctrl+C или\n"
     "SIGTERM останавливает игру (код выхода 130 или 143). Экспорт никогда не\n"
     "заменяет ни один из трёх файлов мелодий; новая мелодия с --append добавляется\n"
     "в список, когда она сыграна или записана.\n"
     "\n"
     "цели: как у tones (varnel help tones)\n"
     "\n"
     "параметры:\n"
     "  --wav ФАЙЛ          записать её в файл WAV (44,1 кГц, 16 бит, моно)\n"
     "  --midi ФАЙЛ         записать её в стандартный файл MIDI\n"},
    {"show",
     "source N | list K | new [параметры compose] | besm4 [--svg ФАЙЛ] [--png ФАЙЛ]",
     "Рисует цель нотной лентой с её заголовком, не играя её: картинку SVG или PNG\n"
     "вдвое большего размера; одна команда может записать обе. Новая мелодия с\n"
     "--append добавляется в список, когда картинки записаны.\n"
     "\n"
     "цели: как у tones (varnel help tones)\n"
     "\n"
     "параметры:\n"
     "  --svg ФАЙЛ          записать картинку SVG\n"
     "  --png ФАЙЛ          записать картинку PNG\n"},
    {"help",
     "[КОМАНДА]",
     "Показывает справку varnel или справку КОМАНДЫ, которую показывает и\n"
     "КОМАНДА --help.\n"},
};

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
    "  play ЦЕЛЬ [--wav ФАЙЛ] [--midi ФАЙЛ]\n"
    "                      сыграть ЦЕЛЬ на звуковом устройстве или записать её\n"
    "                      в WAV или MIDI\n"
    "  show ЦЕЛЬ [--svg ФАЙЛ] [--png ФАЙЛ]\n"
    "                      нарисовать ЦЕЛЬ нотной лентой с её заголовком, в SVG\n"
    "                      или PNG\n"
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

const CommandText* Find(std::string_view command) {
    // Goes through the table in order and stops at the first equal name. "Compose", an empty word
    // or a shortened name matches nothing.
    const auto found = std::find_if(std::begin(Commands), std::end(Commands),
                                    [command](const CommandText& c) { return c.name == command; });
    // The end of the array becomes nullptr, so callers test for null and never read past the last
    // entry. A pointer that is found stays valid for the whole run, as the table is static and
    // constant.
    return found == std::end(Commands) ? nullptr : found;
}

} // namespace

// True for "help" too, which has its own entry, but false for "--help" and "--version", which
// appear only in the general text.
bool IsCommand(std::string_view word) {
    return Find(word) != nullptr;
}

// Gives one line without a line break, so it can stand inside a longer message. For "read" the %1
// is filled with "read K"; for an unknown word it is the word alone, with no blank after it.
std::string Usage(std::string_view command) {
    const CommandText* text = Find(command);
    // The parentheses around the conditional are needed: + binds tighter than != and ?:, so
    // without them the name would be joined to the pointer before the test. Only the arguments go
    // through Tr by themselves; the command's name is inserted as typed.
    return TrFormat("использование: varnel %1",
                    {std::string(command) + (text != nullptr ? " " + Tr(text->arguments) : "")});
}

// The general text goes to Tr as one string, so an edit to any of its lines changes the whole text
// that Tr receives.
std::string GeneralHelp() {
    return Tr(HelpText);
}

// The usage line has no line break, so the first of the two added here ends it and the second
// leaves a blank line before the details. An unknown command gives its usage line and that blank
// line, with nothing after them.
std::string CommandHelp(std::string_view command) {
    const CommandText* text = Find(command);
    return Usage(command) + "\n\n" + (text != nullptr ? Tr(text->details) : "");
}

// Unlike the general text, this one has no line break at its end, so it can serve as a one-line
// hint.
std::string ShortHint() {
    return Tr("использование: varnel КОМАНДА [АРГУМЕНТЫ]; см. «varnel --help»");
}
