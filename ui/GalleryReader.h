// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "melody_data/ListFollower.h"

// Reads the list for the gallery on a thread of its own, so that the window
// answers while a long list is read or waits for its lock: each piece read
// (ListFollower) is handed to `show` on the thread of `receiver`, the first
// one small so that the first rows show at once. Asking again while a read
// is under way reads on from there to the list's new end.
class GalleryReader {
  public:
    using ShowPiece = std::function<void(ListFollower::Piece&& piece, int asked)>;
    GalleryReader(std::string listName, QObject& receiver, ShowPiece show);
    ~GalleryReader();
    GalleryReader(const GalleryReader&) = delete;
    GalleryReader& operator=(const GalleryReader&) = delete;

    // Reads the list to its end; returns the number of this ask, which the
    // pieces read for it (and for none before it) carry.
    int Ask();

    // How large the first piece of a read is, and the largest after it.
    static constexpr std::size_t FirstPieceBytes = 64 * 1024;
    static constexpr std::size_t LargestPieceBytes = 32 * 1024 * 1024;

  private:
    void Run();

    ListFollower follower_;
    QObject& receiver_;
    ShowPiece show_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int asked_ = 0; // the asks so far
    int taken_ = 0; // the asks the thread has taken up
    bool ending_ = false;
    std::thread thread_;
};
