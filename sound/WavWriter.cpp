#include "WavWriter.h"

#include <cerrno>

#include <sndfile.h>

#include "EInOutError.h"

namespace {

// libsndfile keeps the system's error in errno only sometimes; without it the
// failure is reported as a general I/O error.
EInOutError WriteError(const std::string& path) {
    const int err = errno != 0 ? errno : EIO;
    return EInOutError::FromErrno(err, path);
}

} // namespace

class WavWriter::FileSink : public SampleSink {
  public:
    explicit FileSink(const std::string& path) : path_(path) {
        SF_INFO info{};
        info.samplerate = ToneSynthesizer::SampleRateHz;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        errno = 0;
        file_ = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file_ == nullptr)
            throw EInOutError::OpenFailure(errno != 0 ? errno : EIO, path);
    }
    ~FileSink() override {
        if (file_ != nullptr)
            sf_close(file_);
    }

    void Write(const float* samples, std::size_t count) override {
        errno = 0;
        const sf_count_t written = sf_write_float(file_, samples, static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count))
            throw WriteError(path_);
    }

    void Close() {
        SNDFILE* file = file_;
        file_ = nullptr;
        errno = 0;
        if (sf_close(file) != 0)
            throw WriteError(path_);
    }

  private:
    std::string path_;
    SNDFILE* file_ = nullptr;
};

WavWriter::WavWriter(const std::string& path)
    : path_(path), sink_(std::make_unique<FileSink>(path)),
      synthesizer_(std::make_unique<ToneSynthesizer>(*sink_)) {}

WavWriter::~WavWriter() = default;

void WavWriter::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    synthesizer_->Tone(frequencyHz, durationMs);
}

void WavWriter::Rest(std::uint32_t durationMs) {
    synthesizer_->Silence(durationMs);
}

void WavWriter::Close() {
    if (!synthesizer_)
        return;
    synthesizer_->Finish();
    synthesizer_.reset();
    sink_->Close();
}
