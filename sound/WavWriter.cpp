// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/WavWriter.h"

WavWriter::WavWriter(const std::string& path, const ExportLabels& labels, PlaybackStop stop)
    : WavFile(path, labels, stop), ToneSynthesizer(static_cast<WavFile&>(*this)) {}

void WavWriter::Close() {
    // Calls this class's Complete, not the base's, which would leave out the held-back tail.
    Complete()->Commit();
}

ExportFile* WavWriter::Complete() {
    // Must come first: the fade-out is written through sound_, which WavFile::Complete closes.
    Finish();
    return WavFile::Complete();
}
