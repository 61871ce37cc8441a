// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/ListFollower.h"

#include <algorithm>
#include <vector>

#include "melody_data/MelodySizes.h"
#include "melody_data/Processors.h"

namespace {

// Plain groups are taken this many at a time.
constexpr std::int64_t GroupsAtATime = 256;

} // namespace

ListFollower::ListFollower(std::string name) {
    file_.Assign(std::move(name));
}

// Clearing head_ matters as much as the counters: Next refills it only while it is shorter than
// CheckedBytes, so old bytes left here would be compared with the new file. stamp_ may stay stale,
// since CanGoOn reads it only once known_ is set.
void ListFollower::Forget() {
    known_ = false;
    whole_ = false;
    readTo_ = resumeAt_ = groupsBefore_ = melodies_ = 0;
    head_.clear();
    beforeEnd_.clear();
}

// Needs the file open, as it compares bytes kept from the last piece with those there now. The
// stamp is tested first, so a replaced or shortened list is turned down without reading.
bool ListFollower::CanGoOn(const TextFile::Stamp& stamp) {
    if (!known_ || stamp.device != stamp_.device || stamp.inode != stamp_.inode ||
        stamp.length < readTo_)
        return false;
    // Read whole, and as long as then: the same unless written since.
    if (whole_ && stamp.length == readTo_ && stamp.modifiedNs != stamp_.modifiedNs)
        return false;
    // For a list shorter than CheckedBytes, head_ holds just what was there, so growth alone does
    // not make this differ.
    if (file_.BytesAt(0, head_.size()) != head_)
        return false;
    const std::int64_t checkedFrom = readTo_ - static_cast<std::int64_t>(beforeEnd_.size());
    return file_.BytesAt(checkedFrom, beforeEnd_.size()) == beforeEnd_;
}

// Every return of -1 comes before the first change to piece, so Next can fill the same piece by
// its usual loop.
std::int64_t ListFollower::ReadInParts(Piece& piece, const TextFile::Stamp& stamp,
                                       std::size_t maxBytes) {
    const int threads = settings_.threads > 0 ? settings_.threads : ProcessorsToRunOn();
    const std::int64_t from = resumeAt_;
    const std::int64_t to = from + static_cast<std::int64_t>(maxBytes);
    if (threads < 2 || maxBytes < settings_.fromBytes || settings_.partBytes < 1 ||
        to + settings_.keptToTheEnd > stamp.length)
        return -1;
    std::vector<std::int64_t> bounds;
    // The last part may be short: with parts of 1 MiB, a piece of 2.5 MiB from 0 gives the bounds
    // 0, 1, 2 and 2.5 MiB.
    for (std::int64_t at = from; at < to; at += settings_.partBytes)
        bounds.push_back(at);
    bounds.push_back(to);
    const std::vector<ParsedPart> parts = file_.ParseParts(bounds, threads);
    if (parts.empty())
        return -1;
    std::size_t tokens = 0;
    for (const ParsedPart& part : parts) {
        if (!part.plain)
            return -1;
        tokens += part.values.size();
    }
    const std::size_t groups = tokens / MelodyLength;
    if (groups == 0)
        return -1;
    // The piece ends after the last token of its last whole group: the
    // tokens after it begin the next piece's first group.
    std::size_t back = tokens % MelodyLength + 1;
    // Walks back over the parts to the back-th token from the end. With parts of 195 and 5 tokens
    // there are 3 groups and back is 9; the last part is too small, which leaves back at 4, and
    // the fourth token from the end of the first part is token 192, the end of group 3. back never
    // exceeds MelodyLength, so no earlier ends are needed.
    std::int64_t end = -1;
    for (std::size_t i = parts.size(); i-- > 0 && end < 0;) {
        const ParsedPart& part = parts[i];
        if (part.values.size() >= back)
            end = part.lastEnds[part.lastEnds.size() - back];
        else
            back -= part.values.size();
    }
    piece.melodies.Reserve(groups);
    // Cuts off the tokens of the unfinished group: in that example 192 are taken from the first
    // part and none from the second.
    std::size_t left = groups * MelodyLength;
    for (const ParsedPart& part : parts) {
        const std::size_t take = std::min(part.values.size(), left);
        piece.melodies.AppendNotes(part.values.data(), take);
        left -= take;
    }
    return end;
}

// An error met while reading melodies is caught inside and keeps those already read; one from
// opening the file or from the checks reaches the outer catch, which gives an empty piece.
ListFollower::Piece ListFollower::Next(std::size_t maxBytes) {
    Piece piece;
    try {
        file_.Reset();
        UseOpenFile(file_, [&] {
            const TextFile::Stamp stamp = file_.OpenedStamp();
            piece.listLength = stamp.length;
            if (CanGoOn(stamp)) {
                if (whole_ && stamp.length == readTo_) {
                    piece.unchanged = piece.whole = true;
                    piece.from = melodies_;
                    return;
                }
            } else {
                Forget();
                piece.fromStart = true;
                // Every melody takes two bytes a note at least.
                piece.melodies.Reserve(std::min(maxBytes, static_cast<std::size_t>(stamp.length)) /
                                       (2 * MelodyLength));
            }
            // After a whole piece that brought the count to 10, groupsBefore_ is 9, so the tenth
            // melody is given again and replaces the caller's copy.
            piece.from = groupsBefore_;
            if (resumeAt_ > 0)
                file_.ReadFrom(resumeAt_);
            const std::int64_t start = file_.ReadOffset();
            std::int64_t lastGroupAt = start;
            const std::int64_t partsEnd = ReadInParts(piece, stamp, maxBytes);
            std::vector<std::int32_t> values(static_cast<std::size_t>(GroupsAtATime) *
                                             MelodyLength);
            TMelod melody{};
            bool stopped = false;
            try {
                while (partsEnd < 0 && !file_.Eof()) {
                    const std::int64_t left =
                        static_cast<std::int64_t>(maxBytes) - (file_.ReadOffset() - start);
                    // The size test lets one melody through even when maxBytes is 0 or smaller
                    // than a melody; without it the follower would never advance.
                    if (piece.melodies.Size() > 0 && left <= 0)
                        break;
                    // A melody takes two bytes a note at least.
                    const std::int64_t most =
                        std::clamp<std::int64_t>(left / (2 * MelodyLength), 1, GroupsAtATime);
                    // With 4096 bytes left this asks for 32 groups, with 65536 for 256. Notes
                    // wider than two bytes can carry the piece past maxBytes.
                    const std::int64_t groups =
                        file_.ReadPlainGroups(values.data(), most, MelodyLength, lastGroupAt);
                    for (std::int64_t g = 0; g < groups; ++g)
                        piece.melodies.Append(values.data() + g * MelodyLength);
                    if (groups > 0)
                        continue;
                    // Noted before the read, because a whole piece must resume at the start of its
                    // last group, not after it.
                    lastGroupAt = file_.ReadOffset();
                    file_.ReadIntegers(&melody[1], MelodyLength);
                    piece.melodies.Append(melody);
                }
            } catch (const EInOutError& error) {
                piece.error = error;
                stopped = true;
            }
            const std::int64_t read = static_cast<std::int64_t>(piece.melodies.Size());
            melodies_ = groupsBefore_ + read;
            // A piece read in parts ends short of the list's end by keptToTheEnd or more, so it is
            // never whole.
            piece.whole = partsEnd < 0 && (stopped || file_.Eof());
            // After an error the next call starts from the beginning, as the place reached cannot
            // be built on.
            known_ = !stopped;
            whole_ = piece.whole;
            stamp_ = stamp;
            if (piece.whole) {
                // The last melody may yet be made another by bytes added
                // after it: reading goes on from where it began.
                readTo_ = stamp.length;
                // A piece that added no melody keeps the earlier resumeAt_ and groupsBefore_,
                // which still match each other.
                if (read > 0) {
                    resumeAt_ = lastGroupAt;
                    groupsBefore_ = melodies_ - 1;
                }
            } else {
                readTo_ = resumeAt_ = partsEnd >= 0 ? partsEnd : file_.ReadOffset();
                groupsBefore_ = melodies_;
            }
            if (head_.size() < CheckedBytes)
                head_ = file_.BytesAt(0, CheckedBytes);
            // With readTo_ at 10000 the bytes from 5904 on are kept; at 1000, all of them from 0.
            const std::int64_t checkedFrom =
                std::max<std::int64_t>(0, readTo_ - static_cast<std::int64_t>(CheckedBytes));
            beforeEnd_ =
                file_.BytesAt(checkedFrom, static_cast<std::size_t>(readTo_ - checkedFrom));
        });
    } catch (const EInOutError& error) {
        Forget();
        piece = Piece{};
        piece.whole = piece.fromStart = true;
        piece.error = error;
    }
    return piece;
}
