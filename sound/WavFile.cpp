#include "WavFile.h"

#include <cerrno>
#include <utility>

#include <sndfile.h>

#include "ToneSynthesizer.h"

WavFile::WavFile(const std::string& path, const ExportLabels& labels) : file_(path) {
    SF_INFO info{};
    info.samplerate = ToneSynthesizer::SampleRateHz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    errno = 0;
    sound_ = sf_open_fd(file_.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (sound_ == nullptr)
        throw file_.ErrorFor(errno);
    for (const auto& [type, text] :
         {std::pair{SF_STR_TITLE, &labels.title}, std::pair{SF_STR_COMMENT, &labels.comment},
          std::pair{SF_STR_SOFTWARE, &labels.software}}) {
        if (text->empty())
            continue;
        errno = 0;
        if (sf_set_string(sound_, type, text->c_str()) != 0) {
            const int err = errno;
            sf_close(sound_);
            sound_ = nullptr;
            throw file_.ErrorFor(err);
        }
    }
}

WavFile::~WavFile() {
    if (sound_ != nullptr)
        sf_close(sound_);
}

// libsndfile keeps the system's error in errno only sometimes; without it
// the failure is reported as a general I/O error.
void WavFile::Write(const float* samples, std::size_t count) {
    errno = 0;
    const sf_count_t written = sf_write_float(sound_, samples, static_cast<sf_count_t>(count));
    if (written != static_cast<sf_count_t>(count))
        throw file_.ErrorFor(errno);
}

void WavFile::Close() {
    if (sound_ == nullptr)
        return;
    SNDFILE* sound = sound_;
    sound_ = nullptr;
    errno = 0;
    if (sf_close(sound) != 0)
        throw file_.ErrorFor(errno);
    file_.Commit();
}
