// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/SourceFileWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/HeldFileWait.h"
#include "melody_data/IntegerText.h"
#include "melody_data/TextFile.h"

namespace {

// Rewrites the file of source melodies, one row or all of them. Both entry points hold an existing
// file through HeldFile, build the whole new text in memory along with the integers it must read
// back as, and pass both to Replace. Replace writes a temporary, checks it by reading it back and
// renames it into place, so a failure before the rename leaves the old file as it was.
// WriteSourceRow keeps the text around its row, which is why TokensOf records where each integer
// stands.
constexpr int SourceIntegers = InputMelodyCount * MelodyLength;
constexpr unsigned char EndOfFileByte = 26;
constexpr std::size_t MaxTokenLength = 32;

// A token of the file as the reader takes it: where it stands and its value.
struct Token {
    std::size_t start = 0;
    std::size_t end = 0;
    std::int32_t value = 0;
};

// The integers of text by the reader's token rules, at most `most`; end is
// where reading stops (the end, or a byte 26). A token that does not convert
// fails as the reader fails.
std::vector<Token> TokensOf(const std::string& text, const std::string& name, std::size_t& end) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    end = text.size();
    while (pos < text.size() && tokens.size() < SourceIntegers) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte == EndOfFileByte) {
            end = pos;
            break;
        }
        if (byte <= 32) {
            ++pos;
            continue;
        }
        Token token{pos, pos, 0};
        // A token also ends after 32 bytes, and the next one starts at the very next byte: 40
        // characters without a separator are taken as 32 and then 8. A byte 26 ends the token too,
        // and the outer loop then stops at it.
        while (token.end < text.size() && token.end - token.start < MaxTokenLength) {
            const auto c = static_cast<unsigned char>(text[token.end]);
            if (c <= 32)
                break;
            ++token.end;
        }
        const std::optional<std::int32_t> value =
            ParseIntegerToken(std::string_view(text).substr(token.start, token.end - token.start));
        if (!value)
            throw EInOutError::InvalidNumericInput().OnFile(name);
        token.value = *value;
        tokens.push_back(token);
        pos = token.end;
    }
    return tokens;
}

// Keeps the slash, so that a file name can be appended directly; a bare name gives an empty
// folder, meaning the current directory.
std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file being replaced, held locked from before it is read until the new
// one has taken its place.
class HeldFile {
  public:
    HeldFile(const std::string& path, bool mustExist) : path_(path) {
        // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the type checks
        // below then refuse it. They also catch a directory, which opens for reading without an
        // error.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) {
            // When the file may be missing, fd_ stays -1, Exists() is false and nothing is locked.
            if (errno != ENOENT || mustExist)
                throw EInOutError::OpenFailure(errno, path);
            return;
        }
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            Fail(errno);
        if (S_ISDIR(info.st_mode))
            Fail(EISDIR);
        if (!S_ISREG(info.st_mode))
            Fail(ENXIO);
        mode_ = info.st_mode & 0777;
        const int err = LockWhenFree(fd_, LOCK_EX, HeldFileDeadline());
        if (err != 0) {
            EInOutError error = EInOutError::FromErrno(err, path);
            if (err == EWOULDBLOCK)
                error.ForHeldFile();
            Close();
            throw error;
        }
    }
    ~HeldFile() { Close(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool Exists() const { return fd_ >= 0; }
    mode_t Mode() const { return mode_; }
    // Reads from the descriptor's current position to the end, so a second call would return an
    // empty string.
    std::string Content() {
        std::string text;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                Fail(errno);
            if (n == 0)
                return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    // Closes before throwing because a constructor that throws gets no destructor call, and the
    // descriptor would stay open.
    [[noreturn]] void Fail(int err) {
        Close();
        throw EInOutError::FromErrno(err, path_);
    }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    std::string path_;
    int fd_ = -1;
    mode_t mode_ = 0;
};

mode_t NewFileMode() {
    // umask reports the current mask only by setting a new one, so the old mask is put back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes text to a temporary beside path, reads it back with TextFile, and
// renames it over path when it gives `expected`.
void Replace(const std::string& path, const std::string& text, mode_t mode,
             const std::vector<std::int32_t>& expected) {
    // A link is followed, so that the file it names is replaced and the link stays.
    std::string destination = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        destination = real;
        std::free(real);
    }
    // The temporary goes in the destination's own folder because rename cannot move a file to
    // another file system.
    std::string temporary = FolderOf(destination) + ".varnel-import-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw EInOutError::OpenFailure(errno, path);
    // For failures while fd is still open. The caller's errno is passed by value, so close and
    // unlink cannot change the error reported.
    const auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw EInOutError::FromErrno(err != 0 ? err : EIO, path);
    };
    // mkostemp creates the file with mode 0600, so the wanted mode is set here. fchmod ignores the
    // umask, which is why NewFileMode takes it off beforehand.
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    std::size_t done = 0;
    // write may take only part of the text; the loop goes on from the first byte not yet written.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that the name does not come to stand for data that has not
    // reached the disk.
    if (::fsync(fd) != 0)
        fail(errno);
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        throw EInOutError::FromErrno(err, path);
    }
    std::vector<std::int32_t> read(SourceIntegers);
    try {
        TextFile back;
        back.Assign(temporary);
        back.Reset();
        UseOpenFile(back, [&] { back.ReadIntegers(read.data(), SourceIntegers); });
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Catches text that converts but gives other numbers than intended.
    if (read != expected) {
        ::unlink(temporary.c_str());
        throw EInOutError::InvalidNumericInput().OnFile(path);
    }
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        throw EInOutError::FromErrno(err, path);
    }
}

} // namespace

std::string SourceRowText(const TMelod& melody) {
    std::string text;
    for (int p = 1; p <= MelodyLength; ++p)
        text.append(p > 1 ? " " : "").append(IntToStr(melody[p]));
    return text;
}

void WriteSourceRow(const std::string& path, int row, const TMelod& melody) {
    HeldFile held(path, true);
    const std::string old = held.Content();
    std::size_t end = 0;
    const std::vector<Token> tokens = TokensOf(old, path, end);

    // Starts as zeros because integers missing at the end of the file read as 0.
    std::vector<std::int32_t> expected(SourceIntegers, 0);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        expected[i] = tokens[i].value;
    // row counts from 1 and must lie in 1..11. Row 3 starts at index 128, and its notes fill
    // 128..191.
    const std::size_t first = static_cast<std::size_t>(row - 1) * MelodyLength;
    for (int p = 1; p <= MelodyLength; ++p)
        expected[first + static_cast<std::size_t>(p) - 1] = melody[p];

    std::string text;
    const std::string notes = SourceRowText(melody);
    // The row is at least partly present. With 130 integers in the file, row 3 replaces the two at
    // 128 and 129 with all 64 notes.
    if (tokens.size() > first) {
        // The row's integers, from its first to its last (or the file's last).
        const std::size_t last = std::min(tokens.size(), first + MelodyLength) - 1;
        text = old.substr(0, tokens[first].start) + notes + old.substr(tokens[last].end);
    } else {
        // The integers before it that the file lacks read as 0s: written so.
        std::string added;
        // With 70 integers in the file and row 3 to write, this adds 58 zeros, for indexes
        // 70..127, with a line break before index 128 - 64 * k boundaries such as 128 handled
        // below by the final break.
        for (std::size_t i = tokens.size(); i < first; ++i) {
            if (!added.empty())
                added += i % MelodyLength == 0 ? "\r\n" : " ";
            added += "0";
        }
        if (!added.empty())
            added += "\r\n";
        added += notes;
        // The new text goes in at the point where reading stops, so a byte 26 and whatever follows
        // it stay behind the new row. A line break is added if the old text ends in a token, which
        // would otherwise merge with the first new number.
        std::string before = old.substr(0, end);
        if (!before.empty() && static_cast<unsigned char>(before.back()) > 32)
            before += "\r\n";
        text = before + added + old.substr(end);
    }
    Replace(path, text, held.Mode(), expected);
}

void WriteSourceFile(const std::string& path,
                     const std::array<TMelod, InputMelodyCount + 1>& melodies) {
    HeldFile held(path, false);
    std::string text;
    std::vector<std::int32_t> expected;
    for (int m = 1; m <= InputMelodyCount; ++m) {
        text += SourceRowText(melodies[m]) + "\r\n";
        // Skips element 0, which is no position of the melody.
        expected.insert(expected.end(), melodies[m].begin() + 1, melodies[m].end());
    }
    // An existing file keeps its permission bits.
    Replace(path, text, held.Exists() ? held.Mode() : NewFileMode(), expected);
}
