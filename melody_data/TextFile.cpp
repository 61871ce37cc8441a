// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/TextFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "list_scan/ListStretches.h"
#include "list_scan/PlainGroupParse.h"
#include "melody_data/EInOutError.h"
#include "melody_data/FileSizeLimit.h"
#include "melody_data/HeldFileWait.h"
#include "melody_data/IntegerText.h"
#include "melody_data/Processors.h"

namespace {

constexpr int MaxTokenLength = 32;

bool IsSeparator(unsigned char c) {
    return c <= 32;
}

// 0 for a regular file, which is then read and written blocking as usual;
// otherwise the error it is refused with. A FIFO, a socket or a device could
// block a read or never reach an end, so only a regular file is taken.
int CheckRegularFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return ENXIO;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

} // namespace

TextFile::~TextFile() {
    Abandon();
}

void TextFile::Assign(std::string name) {
    name_ = std::move(name);
}

void TextFile::Fail(int err, bool heldByAnotherInstance) {
    EInOutError error = EInOutError::FromErrno(err, name_);
    if (heldByAnotherInstance)
        error.ForHeldFile();
    throw error;
}

void TextFile::OpenDescriptor(int flags) {
    if (IsOpen())
        Abandon();
    const int kind = (flags & O_ACCMODE) == O_RDONLY ? LOCK_SH : LOCK_EX;
    const LockedAtName locked =
        OpenLockedAtName(name_, flags, kind, HeldFileDeadline(), CheckRegularFile);
    if (locked.inOpen)
        throw EInOutError::OpenFailure(locked.err, name_);
    // The length a failed append cuts the file back to: read only under the
    // lock, so that it includes every record another instance has finished.
    struct stat info {};
    int err = locked.err;
    if (err == 0 && ::fstat(locked.fd, &info) != 0)
        err = errno;
    if (err != 0) {
        if (locked.fd >= 0)
            ::close(locked.fd);
        Fail(err, locked.held);
    }
    fd_ = locked.fd;
    lengthAtOpen_ = info.st_size;
    stamp_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
              static_cast<std::int64_t>(info.st_size),
              static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void TextFile::Reset() {
    OpenDescriptor(O_RDONLY);
    writing_ = false;
    if (!buffer_)
        buffer_ = AllocatePageAligned(ReadBufferSize);
    pos_ = end_ = 0;
    bufferAt_ = 0;
    sawEnd_ = false;
}

void TextFile::ReadFrom(std::int64_t offset) {
    if (::lseek(fd_, offset, SEEK_SET) != offset)
        Fail(errno);
    pos_ = end_ = 0;
    bufferAt_ = offset;
    sawEnd_ = false;
}

std::int64_t TextFile::ReadPlainGroups(std::int32_t* out, std::int64_t maxGroups, int groupSize,
                                       std::int64_t& lastGroupAt) {
    if (pos_ == end_ && !Fill())
        return 0;
    std::size_t at = 0;
    const std::int64_t groups =
        ParsePlainGroups(buffer_.get(), pos_, end_, maxGroups, groupSize, out, &at);
    if (groups > 0)
        lastGroupAt = bufferAt_ + static_cast<std::int64_t>(at);
    return groups;
}

std::vector<ParsedPart> TextFile::ParseParts(const std::vector<std::int64_t>& bounds, int threads) {
    if (TextFileTestSeams().read)
        return {};
    return ::ParseParts(fd_, bounds, threads);
}

std::string TextFile::BytesAt(std::int64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, size - done,
                                  offset + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(errno);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void TextFile::Append() {
    ReportFileSizeLimitAsWriteError();
    OpenDescriptor(O_WRONLY | O_APPEND);
    writing_ = true;
    pending_.clear();
}

bool TextFile::Fill() {
    if (sawEnd_)
        return false;
    const auto& read = TextFileTestSeams().read;
    bufferAt_ += static_cast<std::int64_t>(end_);
    ssize_t n;
    do {
        n = read ? read(fd_, buffer_.get(), ReadBufferSize)
                 : ::read(fd_, buffer_.get(), ReadBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        Fail(errno);
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    if (n == 0) {
        sawEnd_ = true;
        return false;
    }
    return true;
}

bool TextFile::StopAtEndOfFileByte() {
    end_ = pos_;
    sawEnd_ = true;
    return true;
}

std::int32_t TextFile::ReadInteger() {
    for (;;) {
        if (Eof())
            return 0;
        if (!IsSeparator(buffer_[pos_]))
            break;
        ++pos_;
    }

    char token[MaxTokenLength];
    int length = 0;
    while (length < MaxTokenLength && !Eof() && !IsSeparator(buffer_[pos_]))
        token[length++] = static_cast<char>(buffer_[pos_++]);

    // Most tokens are a few plain digits; take those directly.
    if (length <= 9) {
        std::int32_t value = 0;
        int i = 0;
        for (; i < length && token[i] >= '0' && token[i] <= '9'; ++i)
            value = value * 10 + (token[i] - '0');
        if (i == length)
            return value;
    }
    std::optional<std::int32_t> value = ParseIntegerToken(std::string_view(token, length));
    if (!value)
        throw EInOutError::InvalidNumericInput().OnFile(name_);
    return *value;
}

void TextFile::ReadIntegers(std::int32_t* first, int count) {
    for (int i = 0; i < count; ++i)
        first[i] = ReadInteger();
}

std::int64_t TextFile::SkipPlainGroups(std::int64_t maxGroups, int groupSize) {
    return ScanPlainGroups(groupScanner_, buffer_.get(), pos_, end_, maxGroups, groupSize);
}

std::int64_t TextFile::FastForwardGroups(std::int64_t maxGroups, int groupSize) {
    // Only a file not yet read from, and not while a test stands in for the
    // reads: its reads come one after another, at the file's position.
    if (!IsOpen() || writing_ || end_ != 0 || sawEnd_ || TextFileTestSeams().read ||
        maxGroups < 2 || groupSize < 1 || lengthAtOpen_ < fastForward_.fromBytes)
        return 0;
    int threads = fastForward_.threads;
    if (threads <= 0)
        threads = std::min(ProcessorsToRunOn(), MaxFastForwardThreads);
    // One thread gains nothing over reading from the start.
    if (threads < 2 && fastForward_.threads <= 0)
        return 0;
    // A list as appended takes three bytes an integer: far past the group
    // asked for, counting would be in vain. (A list spaced out more is
    // counted less far, and read the rest of the way.)
    constexpr std::int64_t BytesAnInteger = 4;
    std::int64_t length = lengthAtOpen_;
    if (maxGroups < length / (BytesAnInteger * groupSize))
        length = maxGroups * BytesAnInteger * groupSize;
    const std::vector<std::int64_t> bounds =
        StretchBounds(length, threads, fastForward_.lastStretch);
    const std::vector<StretchCount> counts = CountStretches(fd_, bounds, groupScanner_, threads);

    // Reading takes up again after the digits that go on from the stretch
    // before into the one it starts in, at a separator of a plain stretch
    // that holds the rest of the group it takes up in and the whole group
    // after it: that one is the first to be stored, so it must not fail, or
    // the group before a failing one would not have been stored. The latest
    // such place before the group asked for. tokens: those that start
    // before stretch i.
    std::int64_t tokens = 0;
    std::int64_t resumeAt = -1, resumeTokens = 0;
    for (std::size_t i = 0; i < counts.size() && counts[i].plain; ++i) {
        const StretchCount& count = counts[i];
        // The digits at the stretch's start go on from the stretch before
        // when it ends in a digit: one token, which must not be too long.
        const bool goesOn = i > 0 && counts[i - 1].trailingDigits > 0 && count.leadingDigits > 0;
        if (goesOn && counts[i - 1].trailingDigits + count.leadingDigits > 9)
            break;
        const std::int64_t starting = count.tokens - (goesOn ? 1 : 0);
        const std::int64_t groups = (tokens + groupSize - 1) / groupSize;
        const std::int64_t toNextGroup = groups * groupSize - tokens;
        if (i > 0 && starting > toNextGroup + groupSize && groups >= 1 && groups < maxGroups) {
            resumeAt = bounds[i] + (goesOn ? count.leadingDigits : 0);
            resumeTokens = tokens;
        }
        tokens += starting;
    }
    if (resumeAt < 0 || ::lseek(fd_, resumeAt, SEEK_SET) != resumeAt)
        return 0;
    pos_ = end_ = 0;
    bufferAt_ = resumeAt;
    // To the start of the next group: the integers before it are all in the
    // plain stretch, so reading them neither fails nor reaches the end.
    const std::int64_t groups = (resumeTokens + groupSize - 1) / groupSize;
    for (std::int64_t t = resumeTokens; t < groups * groupSize; ++t)
        (void)ReadInteger();
    return groups;
}

void TextFile::Readln() {
    while (!Eof()) {
        const unsigned char* from = buffer_.get() + pos_;
        const void* lf = std::memchr(from, '\n', end_ - pos_);
        std::size_t line =
            lf != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - from) + 1
                : end_ - pos_;
        // The skip ends at a byte 26 before the line break as at the end of the file.
        if (const void* stop = std::memchr(from, EndOfFileByte, line)) {
            pos_ += static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - from);
            StopAtEndOfFileByte();
            return;
        }
        pos_ += line;
        if (lf != nullptr)
            return;
    }
}

void TextFile::WriteInteger(std::int32_t value, int width) {
    std::string digits = IntToStr(value);
    if (static_cast<int>(digits.size()) < width)
        pending_.append(static_cast<std::size_t>(width) - digits.size(), ' ');
    pending_ += digits;
}

void TextFile::Writeln() {
    pending_ += "\r\n";
}

void TextFile::Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Take back whatever part of the record did reach the file.
            int err = n < 0 ? errno : EIO;
            if (done > 0) {
                // The error reported is the write's, whatever this gives.
                [[maybe_unused]] const int truncated = ::ftruncate(fd_, lengthAtOpen_);
            }
            Fail(err);
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

void TextFile::Close() {
    if (!IsOpen())
        return;
    if (writing_)
        Flush();
    int fd = fd_;
    fd_ = -1;
    pending_.clear();
    if (::close(fd) != 0)
        Fail(errno);
}

void TextFile::Abandon() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
}
