#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ToneOutput.h"
#include "ToneSynthesizer.h"

// Writes the performance to a WAV file (44.1 kHz, 16-bit, mono) with the
// same sound as the device. The file holds exactly the requested time: its
// length in samples is the sum of the durations at 44.1 samples per ms.
// Requests return at once. Failures throw EInOutError.
class WavWriter : public ToneOutput {
  public:
    explicit WavWriter(const std::string& path);
    ~WavWriter() override; // closes quietly if Close was not called
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

    // Ends the sound and closes the file, reporting any failure.
    void Close();

  private:
    class FileSink;
    std::string path_;
    std::unique_ptr<FileSink> sink_;
    std::unique_ptr<ToneSynthesizer> synthesizer_;
};
