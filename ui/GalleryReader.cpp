// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalleryReader.h"

#include <QMetaObject>
#include <algorithm>
#include <memory>

GalleryReader::GalleryReader(std::string listName, QObject& receiver, ShowPiece show)
    : follower_(std::move(listName)), receiver_(receiver), show_(std::move(show)) {
    thread_ = std::thread([this] { Run(); });
}

GalleryReader::~GalleryReader() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int GalleryReader::Ask() {
    int ask;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ask = ++asked_;
    }
    wake_.notify_one();
    return ask;
}

void GalleryReader::Run() {
    for (;;) {
        int ask;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || taken_ != asked_; });
            if (ending_)
                return;
            ask = taken_ = asked_;
        }
        // Pieces grow, so that a long list is read in few opens while its
        // first rows come at once.
        std::size_t bytes = FirstPieceBytes;
        for (;;) {
            auto piece = std::make_shared<ListFollower::Piece>(follower_.Next(bytes));
            const bool whole = piece->whole;
            // Queued to the receiver: dropped should it be gone by then.
            QMetaObject::invokeMethod(
                &receiver_, [this, piece, ask] { show_(std::move(*piece), ask); },
                Qt::QueuedConnection);
            bool askedAgain;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (ending_)
                    return;
                // Asked again meanwhile: this read goes on to the new end.
                askedAgain = taken_ != asked_;
                if (askedAgain)
                    ask = taken_ = asked_;
            }
            if (whole && !askedAgain)
                break;
            bytes = whole ? FirstPieceBytes : std::min(bytes * 4, LargestPieceBytes);
        }
    }
}
