// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/SourceFileWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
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
#include "sound/ExportFile.h"

SourceFileWriteSeams& SourceFileWriteTestSeams() {
    static SourceFileWriteSeams seams;
    return seams;
}

namespace {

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

// The name under which an open file, also one without a name, is opened again.
std::string ProcPathOfDescriptor(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EInOutError::FromErrno(n < 0 ? errno : EIO, path);
        done += static_cast<std::size_t>(n);
    }
}

// 0 for a regular file, else the errno it is refused with.
int CheckReplaceable(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : ENXIO;
}

// The file being replaced, held locked from before it is read until the new
// one has taken its place: the one at the name when the lock was had
// (OpenLockedAtName), so that the change is made to the content current then.
class HeldFile {
  public:
    HeldFile(const std::string& path, bool mustExist) : path_(path) {
        const LockedAtName locked =
            OpenLockedAtName(path, O_RDONLY, LOCK_EX, HeldFileDeadline(), CheckReplaceable);
        if (locked.inOpen) {
            if (locked.err != ENOENT || mustExist)
                throw EInOutError::OpenFailure(locked.err, path);
            return;
        }
        if (locked.fd < 0) {
            EInOutError error = EInOutError::FromErrno(locked.err, path);
            if (locked.held)
                error.ForHeldFile();
            throw error;
        }
        fd_ = locked.fd;
    }
    ~HeldFile() { Close(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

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
};

// The integers the program's own reader (TextFile) reads from text, given
// to it as a file in memory.
std::vector<std::int32_t> ReadAsTheProgramReads(const std::string& text, const std::string& path) {
    const int fd = ::memfd_create("varnel-import", MFD_CLOEXEC);
    if (fd < 0)
        throw EInOutError::FromErrno(errno, path);
    std::vector<std::int32_t> read(SourceIntegers);
    try {
        WriteAll(fd, text, path);
        TextFile back;
        back.Assign(ProcPathOfDescriptor(fd));
        back.Reset();
        UseOpenFile(back, [&] { back.ReadIntegers(read.data(), SourceIntegers); });
    } catch (const EInOutError& error) {
        ::close(fd);
        throw EInOutError(error.Code(), error.what()).OnFile(path);
    }
    ::close(fd);
    return read;
}

// Whether the file at fd holds exactly text, as it is on its way to the disk.
bool Holds(int fd, const std::string& text) {
    std::string back;
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 && back == text;
        back.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// Writes text as the new file at path, as an export is written (ExportFile:
// without a name until it takes the file's place, so that a kill leaves
// nothing behind), and puts it in place when the program's own reader reads
// `expected` from it. A link is followed, so that the file it names is
// replaced and the link stays.
void Replace(const std::string& path, const std::string& text,
             const std::vector<std::int32_t>& expected) {
    if (ReadAsTheProgramReads(text, path) != expected)
        throw EInOutError::InvalidNumericInput().OnFile(path);
    ExportFile file(path);
    file.Write(text.data(), text.size());
    if (!Holds(file.Descriptor(), text))
        throw file.ErrorFor(EIO);
    if (SourceFileWriteTestSeams().beforeCommit)
        SourceFileWriteTestSeams().beforeCommit();
    file.Commit();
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

    std::vector<std::int32_t> expected(SourceIntegers, 0);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        expected[i] = tokens[i].value;
    const std::size_t first = static_cast<std::size_t>(row - 1) * MelodyLength;
    for (int p = 1; p <= MelodyLength; ++p)
        expected[first + static_cast<std::size_t>(p) - 1] = melody[p];

    std::string text;
    const std::string notes = SourceRowText(melody);
    if (tokens.size() > first) {
        // The row's integers, from its first to its last (or the file's last).
        const std::size_t last = std::min(tokens.size(), first + MelodyLength) - 1;
        text = old.substr(0, tokens[first].start) + notes + old.substr(tokens[last].end);
    } else {
        // The integers before it that the file lacks read as 0s: written so.
        std::string added;
        for (std::size_t i = tokens.size(); i < first; ++i) {
            if (!added.empty())
                added += i % MelodyLength == 0 ? "\r\n" : " ";
            added += "0";
        }
        if (!added.empty())
            added += "\r\n";
        added += notes;
        std::string before = old.substr(0, end);
        if (!before.empty() && static_cast<unsigned char>(before.back()) > 32)
            before += "\r\n";
        text = before + added + old.substr(end);
    }
    Replace(path, text, expected);
}

void WriteSourceFile(const std::string& path,
                     const std::array<TMelod, InputMelodyCount + 1>& melodies) {
    std::string text;
    std::vector<std::int32_t> expected;
    for (int m = 1; m <= InputMelodyCount; ++m) {
        text += SourceRowText(melodies[m]) + "\r\n";
        expected.insert(expected.end(), melodies[m].begin() + 1, melodies[m].end());
    }
    if (path == ExportFile::StandardStream) {
        // Standard output has no file of ours to lock or to replace.
        ExportFile out(path);
        out.Write(text.data(), text.size());
        out.Commit();
        return;
    }
    HeldFile held(path, false);
    Replace(path, text, expected);
}
