#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ToneOutput.h"
#include "ToneSynthesizer.h"

// Writes the performance to a WAV file (44.1 kHz, 16-bit, mono) with the
// same sound as the device. The file holds exactly the requested time: its
// length in samples is the sum of the durations at 44.1 samples per ms.
// Requests return at once. Failures throw EInOutError naming the file.
//
// The file is written as an ExportFile: the target changes only when Close
// succeeds, and a writer destroyed without Close leaves it as it was.
class WavWriter : public ToneOutput {
  public:
    explicit WavWriter(const std::string& path);
    ~WavWriter() override; // without Close, discards what was written
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

    // Ends the sound, closes the file and puts it in the target's place,
    // reporting any failure.
    void Close();

  private:
    class FileSink;
    std::string path_;
    std::unique_ptr<FileSink> sink_;
    std::unique_ptr<ToneSynthesizer> synthesizer_;
};
