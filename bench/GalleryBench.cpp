// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery of composed melodies on long lists, in process on Qt's
// offscreen platform, side by side with varnel in one run:
//   - at 5,000,000 melodies (970 MB): from the gallery's opening (what
//     Ctrl+G does) to its first rows painted (aim: within 150 ms), and to
//     the whole count shown, against "varnel read 5000000" of the same list
//     (aim: within 2 times); the program's memory with the gallery open
//     against the list's size (aim: at most the size plus 60 MB);
//   - at 1,000,000 melodies, "varnel compose --append" 5 times a second
//     with the gallery open and without it: each append's time (aim: at
//     most 3 times), and how long the window takes to answer (a call
//     queued to it from another thread every 10 ms, as a window manager's
//     ping is answered) at the 95th percentile (aim: within 50 ms).
// The exit code is 1 when an aim is missed.
//
// usage: bench_gallery [MELODIES [APPEND_MELODIES [APPENDS]]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryWindow.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// A list of count melodies as the program appends them.
void WriteList(const std::string& path, long long count) {
    std::string block;
    for (int k = 0; k < 1000; ++k) {
        block += "\r\n";
        for (int p = 1; p <= 64; ++p) {
            char field[8];
            std::snprintf(field, sizeof field, "%3d", 1 + (k * 7 + p * 5) % 40);
            block += field;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (long long done = 0; done < count; done += 1000)
        out.write(block.data(), static_cast<std::streamsize>(
                                    block.size() / 1000 * std::min<long long>(1000, count - done)));
}

// Runs varnel with the arguments and waits for it; its time in ms.
double RunVarnel(const std::vector<std::string>& args) {
    std::vector<std::string> all = {VARNEL_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("varnel");
        std::exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = MsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "varnel %s failed\n", args.front().c_str());
        std::exit(2);
    }
    return ms;
}

long long ResidentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field));
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0
                          : values[std::min(values.size() - 1,
                                            static_cast<std::size_t>(share * values.size()))];
}

// Notes when the rows were first painted with a melody among them.
class FirstPaint : public QObject {
  public:
    FirstPaint(GalleryWindow& gallery) : gallery_(gallery) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted && gallery_.Model()->rowCount() > 0) {
            const bool handled = watched->event(event);
            painted = true;
            at = Clock::now();
            return handled;
        }
        return false;
    }
    bool painted = false;
    Clock::time_point at;

  private:
    GalleryWindow& gallery_;
};

struct Opening {
    double firstPaintMs = 0;
    double wholeMs = 0;
    std::vector<double> answerMs; // while the list was read
};

// Calls queued to `answering` every 10 ms from a thread of its own while it
// lives, and how long each waited for the event loop.
class Pinger {
  public:
    Pinger(QObject& answering, std::vector<double>& answers)
        : thread_([this, &answering, &answers] {
              while (!done_) {
                  const auto sent = Clock::now();
                  QMetaObject::invokeMethod(
                      &answering,
                      [this, &answers, sent] {
                          const std::lock_guard<std::mutex> lock(mutex_);
                          answers.push_back(MsSince(sent));
                      },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~Pinger() {
        done_ = true;
        thread_.join();
        QCoreApplication::processEvents();
    }

  private:
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::thread thread_;
};

// Opens the gallery and runs the event loop until it has read the list whole.
Opening OpenGallery(QWidget& opener, MelodyState& state) {
    Opening opening;
    const auto start = Clock::now();
    Pinger pinger(opener, opening.answerMs);
    GalleryWindow* gallery = GalleryWindow::Open(&opener, state);
    FirstPaint first(*gallery);
    gallery->List()->viewport()->installEventFilter(&first);
    while (gallery->Reading() || !first.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    opening.wholeMs = MsSince(start);
    opening.firstPaintMs = std::chrono::duration<double, std::milli>(first.at - start).count();
    gallery->List()->viewport()->removeEventFilter(&first);
    return opening;
}

void CloseGallery() {
    delete GalleryWindow::Current();
    QCoreApplication::processEvents();
}

struct AppendRun {
    std::vector<double> appendMs;
    std::vector<double> answerMs;
};

// appends appends of varnel, 5 a second, while the event loop runs; the
// delays of calls queued to `answering` every 10 ms meanwhile.
AppendRun AppendWhileRunning(QObject& answering, int appends) {
    AppendRun run;
    std::atomic<bool> done{false};
    std::mutex answers;
    std::thread appender([&] {
        auto next = Clock::now();
        for (int i = 0; i < appends; ++i) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(200);
            run.appendMs.push_back(RunVarnel({"compose", "--append"}));
        }
        done = true;
    });
    std::thread pinger([&] {
        while (!done) {
            const auto sent = Clock::now();
            QMetaObject::invokeMethod(
                &answering,
                [&, sent] {
                    const std::lock_guard<std::mutex> lock(answers);
                    run.answerMs.push_back(MsSince(sent));
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    appender.join();
    pinger.join();
    QCoreApplication::processEvents();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const long long melodies = argc > 1 ? std::atoll(argv[1]) : 5000000;
    const long long appendMelodies = argc > 2 ? std::atoll(argv[2]) : 1000000;
    const int appends = argc > 3 ? std::atoi(argv[3]) : 25;
    QApplication app(argc, argv);

    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("varnel-gallery-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    for (const char* name : {InputFileName, PosledFileName})
        std::filesystem::copy_file(std::filesystem::path(VARNEL_DATA_DIR_IN_SOURCE) / name,
                                   work / name);
    std::filesystem::current_path(work);
    MelodyState state;
    StartUp(state);
    QWidget opener;
    opener.show();
    bool missed = false;

    // The long list: the gallery's opening against varnel read, in turns.
    WriteList(OutputFileName, melodies);
    const double listMb = static_cast<double>(std::filesystem::file_size(OutputFileName)) / 1e6;
    RunVarnel({"read", std::to_string(melodies)}); // into the page cache
    std::vector<double> reads, firsts, wholes, answersWhileRead;
    double residentMb = 0, peakMb = 0;
    for (int round = 0; round < 3; ++round) {
        reads.push_back(RunVarnel({"read", std::to_string(melodies)}));
        const Opening opening = OpenGallery(opener, state);
        firsts.push_back(opening.firstPaintMs);
        wholes.push_back(opening.wholeMs);
        answersWhileRead.insert(answersWhileRead.end(), opening.answerMs.begin(),
                                opening.answerMs.end());
        if (GalleryWindow::Current()->Model()->rowCount() != melodies) {
            std::fprintf(stderr, "the gallery shows %d melodies\n",
                         GalleryWindow::Current()->Model()->rowCount());
            return 2;
        }
        residentMb = std::max(residentMb, ResidentKb("VmRSS:") / 1e3);
        CloseGallery();
    }
    peakMb = ResidentKb("VmHWM:") / 1e3;
    const double read = Median(reads), first = Median(firsts), whole = Median(wholes);
    std::printf("list of %lld melodies (%.0f MB), 3 rounds, medians\n", melodies, listMb);
    std::printf("  varnel read %lld          %8.1f ms\n", melodies, read);
    std::printf("  gallery: first rows painted   %8.1f ms  (aim at most 150)\n", first);
    std::printf(
        "  gallery: whole count shown    %8.1f ms  ratio to varnel read %.2f  (aim at most 2); "
        "the rounds %.1f, %.1f and %.1f ms\n",
        whole, whole / read, wholes[0], wholes[1], wholes[2]);
    std::printf(
        "  memory with the gallery open  %8.0f MB  list + %.0f MB  (aim at most list + 60); "
        "high-water %.0f MB\n",
        residentMb, residentMb - listMb, peakMb);
    if (!answersWhileRead.empty())
        std::printf("  window's answer while the list is read, 95th percentile %.1f ms, slowest "
                    "%.1f ms\n",
                    Percentile(answersWhileRead, 0.95),
                    *std::max_element(answersWhileRead.begin(), answersWhileRead.end()));
    missed = missed || first > 150 || whole > 2 * read || residentMb > listMb + 60;

    // Appends to a list of a million, without the gallery and with it, in turns.
    WriteList(OutputFileName, appendMelodies);
    RunVarnel({"read", std::to_string(appendMelodies)});
    std::vector<double> without, with, answers;
    for (int round = 0; round < 2; ++round) {
        const AppendRun alone = AppendWhileRunning(opener, appends);
        without.insert(without.end(), alone.appendMs.begin(), alone.appendMs.end());
        OpenGallery(opener, state);
        const AppendRun beside = AppendWhileRunning(*GalleryWindow::Current(), appends);
        with.insert(with.end(), beside.appendMs.begin(), beside.appendMs.end());
        answers.insert(answers.end(), beside.answerMs.begin(), beside.answerMs.end());
        CloseGallery();
    }
    const double appendWithout = Median(without), appendWith = Median(with);
    const double worstWith = *std::max_element(with.begin(), with.end());
    const double answer95 = Percentile(answers, 0.95);
    std::printf("list of %lld melodies, %zu appends each way, 5 a second\n", appendMelodies,
                with.size());
    std::printf("  append without the gallery  %8.1f ms (median)\n", appendWithout);
    std::printf(
        "  append with the gallery     %8.1f ms (median), slowest %.1f ms; ratio %.2f  (aim at "
        "most 3)\n",
        appendWith, worstWith, appendWith / appendWithout);
    std::printf("  window's answer, 95th percentile %.1f ms, slowest %.1f ms  (aim at most 50)\n",
                answer95, *std::max_element(answers.begin(), answers.end()));
    missed = missed || appendWith > 3 * appendWithout || answer95 > 50;

    std::filesystem::current_path("/");
    std::filesystem::remove_all(work);
    return missed ? 1 : 0;
}
