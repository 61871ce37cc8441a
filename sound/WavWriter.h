// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "sound/ToneSynthesizer.h"
#include "sound/WavFile.h"

// Writes the performance to a WAV file with the same sound as the device:
// the synthesizer over a WavFile. The file holds exactly the requested time:
// its length in samples is the sum of the durations at 44.1 samples per ms.
// Requests return at once. Failures throw EInOutError naming the file.
//
// The target changes only when Close succeeds, and a writer destroyed
// without Close leaves it as it was.
//
// The file is a base, not a member, so that it exists before the
// synthesizer that writes to it and outlives it.
class WavWriter : private WavFile, public ToneSynthesizer {
  public:
    explicit WavWriter(const std::string& path, const ExportLabels& labels = {},
                       PlaybackStop stop = PlaybackStop());

    // Ends the sound, closes the file and puts it in the target's place,
    // reporting any failure.
    void Close();
    // Ends the sound and closes the file, which is returned to be committed
    // with the other exports of the command (CommitTogether).
    ExportFile* Complete();
};
