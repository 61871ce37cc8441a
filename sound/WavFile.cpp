// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/WavFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include <sndfile.h>

#include "sound/SharedLibrary.h"
#include "sound/ToneSynthesizer.h"

namespace {

struct SndFile {
    decltype(&sf_open_virtual) open_virtual;
    decltype(&sf_set_string) set_string;
    decltype(&sf_write_float) write_float;
    decltype(&sf_close) close;
};

// The soname of Debian's libsndfile1, which libsndfile1-dev brings along.
constexpr const char* SndFileLibrary = "libsndfile.so.1";

const LibraryFunctions<SndFile>& LoadSndFile() {
    static const LibraryFunctions<SndFile> sndfile(
        SndFileLibrary, [](SharedLibrary& library, SndFile& f) {
            library.Find(f.open_virtual, "sf_open_virtual");
            library.Find(f.set_string, "sf_set_string");
            library.Find(f.write_float, "sf_write_float");
            library.Find(f.close, "sf_close");
        });
    return sndfile;
}

// libsndfile completes the RIFF chunk's size at the close only when samples
// were written: a file of labels and no sample keeps the size of the header
// it wrote before the INFO chunk, 36, which readers of WAV take for the end
// of the file. The size is the file's length less the chunk's own 8 bytes;
// it is written again where it says otherwise. Returns the errno of a
// failure, or 0; a file that is not a regular file (a device written
// directly) is left as it is.
int CompleteRiffSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode) || info.st_size < 12)
        return 0;
    unsigned char header[8];
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return errno != 0 ? errno : EIO;
    if (std::string_view(reinterpret_cast<const char*>(header), 4) != "RIFF")
        return 0;
    const auto size = static_cast<std::uint32_t>(info.st_size - 8);
    const unsigned char little[4] = {
        static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
        static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
    if (std::equal(little, little + 4, header + 4))
        return 0;
    if (::pwrite(fd, little, sizeof little, 4) != static_cast<ssize_t>(sizeof little))
        return errno != 0 ? errno : EIO;
    return 0;
}

} // namespace

// libsndfile's file operations on the export's descriptor, with its writes
// gathered into blocks. Everything but a write first hands the block over
// and then does what libsndfile does on a descriptor of its own, so the file
// ends up byte for byte the same. A failure cannot cross libsndfile: it is
// kept, libsndfile sees a short write or a failed seek, and the WavFile
// throws it.
class WavFile::Blocks {
  public:
    explicit Blocks(ExportFile& file) : file_(file) { block_.reserve(BlockBytes); }

    // The failure kept, thrown now; and what is still held, written.
    void Flush() {
        if (!failure_ && !block_.empty()) {
            try {
                file_.Write(block_.data(), block_.size());
            } catch (...) {
                failure_ = std::current_exception();
            }
            block_.clear();
        }
        if (failure_)
            std::rethrow_exception(failure_);
    }

    static SF_VIRTUAL_IO Operations() {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* self) { return static_cast<Blocks*>(self)->Length(); };
        io.seek = [](sf_count_t offset, int whence, void* self) {
            return static_cast<Blocks*>(self)->Seek(offset, whence);
        };
        io.read = [](void* data, sf_count_t count, void* self) {
            return static_cast<Blocks*>(self)->Read(data, count);
        };
        io.write = [](const void* data, sf_count_t count, void* self) {
            return static_cast<Blocks*>(self)->Write(data, count);
        };
        io.tell = [](void* self) { return static_cast<Blocks*>(self)->Tell(); };
        return io;
    }

  private:
    // Hands the block over; false when this or an earlier write failed.
    bool Handed() noexcept {
        try {
            Flush();
            return true;
        } catch (...) {
            return false;
        }
    }

    sf_count_t Length() noexcept {
        struct stat info {};
        if (!Handed() || ::fstat(file_.Descriptor(), &info) != 0)
            return -1;
        return info.st_size;
    }

    sf_count_t Seek(sf_count_t offset, int whence) noexcept {
        return Handed() ? ::lseek(file_.Descriptor(), offset, whence) : -1;
    }

    sf_count_t Tell() noexcept { return Seek(0, SEEK_CUR); }

    sf_count_t Read(void* data, sf_count_t count) noexcept {
        if (!Handed())
            return 0;
        sf_count_t total = 0;
        while (total < count) {
            const ssize_t n = ::read(file_.Descriptor(), static_cast<char*>(data) + total,
                                     static_cast<std::size_t>(count - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += n;
        }
        return total;
    }

    sf_count_t Write(const void* data, sf_count_t count) noexcept {
        if (failure_)
            return 0;
        const char* bytes = static_cast<const char*>(data);
        sf_count_t left = count;
        while (left > 0) {
            const std::size_t n =
                std::min(static_cast<std::size_t>(left), BlockBytes - block_.size());
            block_.insert(block_.end(), bytes, bytes + n);
            bytes += n;
            left -= static_cast<sf_count_t>(n);
            if (block_.size() == BlockBytes && !Handed())
                return 0;
        }
        return count;
    }

    ExportFile& file_;
    std::vector<char> block_;
    std::exception_ptr failure_;
};

WavFile::WavFile(const std::string& path, const ExportLabels& labels, PlaybackStop stop)
    : file_(path, stop) {
    const LibraryFunctions<SndFile>& sndfile = LoadSndFile();
    if (sndfile.Get() == nullptr)
        throw EInOutError(ELIBACC, sndfile.Problem()).OnFile(path);
    const SndFile& sf = *sndfile.Get();
    // libsndfile refuses to write WAV to a pipe, whose header could not be
    // completed, with no errno, and fails on a descriptor that cannot seek
    // with lseek's error: as it would, seeing the descriptor itself.
    struct stat info {};
    if (::fstat(file_.Descriptor(), &info) != 0)
        throw file_.ErrorFor(errno);
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        throw file_.ErrorFor(0);
    if (::lseek(file_.Descriptor(), 0, SEEK_CUR) < 0)
        throw file_.ErrorFor(errno);

    blocks_ = std::make_unique<Blocks>(file_);
    SF_INFO format{};
    format.samplerate = ToneSynthesizer::SampleRateHz;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SF_VIRTUAL_IO io = Blocks::Operations();
    errno = 0;
    sound_ = sf.open_virtual(&io, SFM_WRITE, &format, blocks_.get());
    if (sound_ == nullptr) {
        const int err = errno;
        blocks_->Flush();
        throw file_.ErrorFor(err);
    }
    for (const auto& [type, text] :
         {std::pair{SF_STR_TITLE, &labels.title}, std::pair{SF_STR_COMMENT, &labels.comment},
          std::pair{SF_STR_SOFTWARE, &labels.software}}) {
        if (text->empty())
            continue;
        errno = 0;
        if (sf.set_string(sound_, type, text->c_str()) != 0) {
            const int err = errno;
            sf.close(sound_);
            sound_ = nullptr;
            blocks_->Flush();
            throw file_.ErrorFor(err);
        }
    }
    // The header goes out at once, so that a file that cannot take it fails
    // before the samples are made.
    try {
        blocks_->Flush();
    } catch (...) {
        sf.close(sound_);
        sound_ = nullptr;
        throw;
    }
}

WavFile::~WavFile() {
    if (sound_ != nullptr)
        LoadSndFile().Get()->close(sound_);
}

// libsndfile keeps the system's error in errno only sometimes; without it
// the failure is reported as a general I/O error.
void WavFile::Write(const float* samples, std::size_t count) {
    errno = 0;
    const sf_count_t written =
        LoadSndFile().Get()->write_float(sound_, samples, static_cast<sf_count_t>(count));
    if (written == static_cast<sf_count_t>(count))
        return;
    const int err = errno;
    blocks_->Flush();
    throw file_.ErrorFor(err);
}

void WavFile::Close() {
    Complete()->Commit();
}

ExportFile* WavFile::Complete() {
    if (sound_ == nullptr)
        return &file_;
    SNDFILE* sound = sound_;
    sound_ = nullptr;
    errno = 0;
    const int closed = LoadSndFile().Get()->close(sound);
    const int err = errno;
    blocks_->Flush();
    if (closed != 0)
        throw file_.ErrorFor(err);
    errno = 0;
    if (const int sizeError = CompleteRiffSize(file_.Descriptor()))
        throw file_.ErrorFor(sizeError);
    return &file_;
}
