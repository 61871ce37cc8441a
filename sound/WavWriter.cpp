#include "sound/WavWriter.h"

WavWriter::WavWriter(const std::string& path, const ExportLabels& labels)
    : WavFile(path, labels), ToneSynthesizer(static_cast<WavFile&>(*this)) {}

void WavWriter::Close() {
    Finish();
    WavFile::Close();
}
