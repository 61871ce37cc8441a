// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "sound/ExportFile.h"
#include "sound/ExportLabels.h"
#include "sound/SampleSink.h"

struct sf_private_tag; // libsndfile's SNDFILE

// A WAV file (44.1 kHz, 16-bit, mono) that takes samples. It is written as
// an ExportFile: the target changes only when Close succeeds. Failures throw
// EInOutError naming the file. The labels go into the file's LIST INFO
// chunk (INAM, ICMT, ISFT) before the samples.
//
// The bytes reach the file in blocks of BlockBytes, not in the small pieces
// that libsndfile writes: some thousand system calls fewer for a minute of
// sound. libsndfile is loaded on first use (SharedLibrary.h); without it the
// constructor throws an EInOutError that names the library.
class WavFile : public SampleSink {
  public:
    explicit WavFile(const std::string& path, const ExportLabels& labels = {},
                     PlaybackStop stop = PlaybackStop());
    ~WavFile() override; // without Close, discards what was written
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    void Write(const float* samples, std::size_t count) override;

    // Completes the header, then puts the file in the target's place.
    void Close();
    // Completes the header and returns the file, to be committed with the
    // other exports of the command (CommitTogether).
    ExportFile* Complete();

    static constexpr std::size_t BlockBytes = 64 * 1024;
    // The write calls made on the file so far.
    std::size_t WriteCalls() const { return file_.WriteCalls(); }

  private:
    class Blocks;

    ExportFile file_;
    std::unique_ptr<Blocks> blocks_;
    sf_private_tag* sound_ = nullptr; // null once closed
};
