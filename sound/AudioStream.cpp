#include "AudioStream.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include "ToneSynthesizer.h"

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA and JACK print their probing to stderr, dozens of lines when there is
// no device. Their own hooks send it nowhere.
void QuietAudioLibraries() {
    static bool done = false;
    if (done)
        return;
    done = true;
    snd_lib_error_set_handler(IgnoreAlsaMessage);
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
}

// Opens and starts a stream on the default output of an initialized
// PortAudio; null when that fails.
PaStream* StartDefaultOutput(double& outputLatencySeconds) {
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr)
        return nullptr;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    // The high latency leaves room for a repaint between two writes.
    parameters.suggestedLatency = info->defaultHighOutputLatency;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &parameters, ToneSynthesizer::SampleRateHz,
                      paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr) != paNoError)
        return nullptr;
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        return nullptr;
    }
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
    outputLatencySeconds =
        streamInfo != nullptr ? streamInfo->outputLatency : parameters.suggestedLatency;
    return stream;
}

} // namespace

std::unique_ptr<AudioStream> AudioStream::OpenDefaultOutput() {
    QuietAudioLibraries();
    if (Pa_Initialize() != paNoError)
        return nullptr;
    double outputLatencySeconds = 0.0;
    PaStream* stream = StartDefaultOutput(outputLatencySeconds);
    if (stream == nullptr) {
        Pa_Terminate();
        return nullptr;
    }
    return std::unique_ptr<AudioStream>(new AudioStream(stream, outputLatencySeconds));
}

AudioStream::AudioStream(void* stream, double outputLatencySeconds)
    : stream_(stream), outputLatencySeconds_(outputLatencySeconds) {}

AudioStream::~AudioStream() {
    Pa_StopStream(stream_);
    Pa_CloseStream(stream_);
    Pa_Terminate();
}

long AudioStream::WriteAvailable() {
    return Pa_GetStreamWriteAvailable(stream_);
}

bool AudioStream::Write(const float* samples, std::size_t count) {
    const PaError err = Pa_WriteStream(stream_, samples, static_cast<unsigned long>(count));
    return err == paNoError || err == paOutputUnderflowed;
}
