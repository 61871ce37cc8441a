#include "WavWriter.h"

#include <cerrno>

#include <sndfile.h>

#include "EInOutError.h"
#include "ExportFile.h"

class WavWriter::FileSink : public SampleSink {
  public:
    explicit FileSink(const std::string& path) : file_(path) {
        SF_INFO info{};
        info.samplerate = ToneSynthesizer::SampleRateHz;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        errno = 0;
        sound_ = sf_open_fd(file_.Descriptor(), SFM_WRITE, &info, SF_FALSE);
        if (sound_ == nullptr)
            throw file_.ErrorFor(errno);
    }
    ~FileSink() override {
        if (sound_ != nullptr)
            sf_close(sound_);
    }

    // libsndfile keeps the system's error in errno only sometimes; without it
    // the failure is reported as a general I/O error.
    void Write(const float* samples, std::size_t count) override {
        errno = 0;
        const sf_count_t written = sf_write_float(sound_, samples, static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count))
            throw file_.ErrorFor(errno);
    }

    // Completes the header, then puts the file in the target's place.
    void Close() {
        SNDFILE* sound = sound_;
        sound_ = nullptr;
        errno = 0;
        if (sf_close(sound) != 0)
            throw file_.ErrorFor(errno);
        file_.Commit();
    }

  private:
    ExportFile file_;
    SNDFILE* sound_ = nullptr;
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
