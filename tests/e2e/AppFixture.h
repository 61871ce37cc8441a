#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "MuzTypeUnit.h"
#include "Playback.h"
#include "ToneRecorder.h"

// Sends every request of the play commands to one list that outlives the
// outputs, which last one command each. A hook may run on every note, to act
// while a melody is playing.
class SharedRecorder : public ToneOutput {
  public:
    SharedRecorder(std::vector<ToneRecorder::Request>& requests, std::function<void()>* onTone)
        : requests_(requests), onTone_(onTone) {}
    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override {
        requests_.push_back({frequencyHz, durationMs, false});
        if (onTone_ != nullptr && *onTone_)
            (*onTone_)();
    }
    void Rest(std::uint32_t durationMs) override { requests_.push_back({0, durationMs, true}); }

  private:
    std::vector<ToneRecorder::Request>& requests_;
    std::function<void()>* onTone_;
};

// A working folder of the program's three files in a fresh directory, made
// the current one for the test. The source melodies climb through notes
// 1..25 and the two orders are 1..64 and 64..1, so every start-up succeeds.
class WorkFolder {
  public:
    explicit WorkFolder(bool withInputFile = true) : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnel-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
        if (withInputFile) {
            std::ofstream in(InputFileName);
            for (int m = 1; m <= InputMelodyCount; ++m) {
                for (int p = 1; p <= MelodyLength; ++p)
                    in << ' ' << 1 + (m + p) % 25;
                in << "\r\n";
            }
        }
        std::ofstream posled(PosledFileName);
        for (int p = 1; p <= MelodyLength; ++p)
            posled << ' ' << p;
        posled << "\r\n";
        for (int p = MelodyLength; p >= 1; --p)
            posled << ' ' << p;
        posled << "\r\n";
        std::ofstream out(OutputFileName);
    }
    ~WorkFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Every top-level widget of class T that exists now, shown or hidden.
template <class T> std::vector<T*> WindowsOf() {
    std::vector<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<T*>(widget))
            found.push_back(window);
    return found;
}

template <class T> std::vector<T*> VisibleWindowsOf() {
    std::vector<T*> found;
    for (T* window : WindowsOf<T>())
        if (window->isVisible())
            found.push_back(window);
    return found;
}

// A control stands where it was designed: of its kind, at its place, of its
// height; a label may widen where its font needs more room, a button never.
inline void ExpectPlacedAsDesigned(const QWidget* control, const char* kind,
                                   const QRect& geometry) {
    EXPECT_TRUE(control->inherits(kind));
    EXPECT_EQ(control->pos(), geometry.topLeft());
    EXPECT_EQ(control->height(), geometry.height());
    if (kind == std::string("QPushButton")) {
        EXPECT_EQ(control->width(), geometry.width());
    } else {
        EXPECT_GE(control->width(), geometry.width());
    }
}
