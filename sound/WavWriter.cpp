#include "WavWriter.h"

WavWriter::WavWriter(const std::string& path)
    : WavFile(path), ToneSynthesizer(static_cast<WavFile&>(*this)) {}

void WavWriter::Close() {
    Finish();
    WavFile::Close();
}
