// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/AudioStream.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include "sound/SharedLibrary.h"
#include "sound/ToneSynthesizer.h"

namespace {

// PortAudio and the libraries it brings are loaded only by a play on the
// device (see SharedLibrary.h); without them no device opens.
struct PortAudio {
    decltype(&Pa_Initialize) Initialize;
    decltype(&Pa_Terminate) Terminate;
    decltype(&Pa_GetDefaultOutputDevice) GetDefaultOutputDevice;
    decltype(&Pa_GetDeviceInfo) GetDeviceInfo;
    decltype(&Pa_OpenStream) OpenStream;
    decltype(&Pa_StartStream) StartStream;
    decltype(&Pa_StopStream) StopStream;
    decltype(&Pa_CloseStream) CloseStream;
    decltype(&Pa_GetStreamInfo) GetStreamInfo;
    decltype(&Pa_GetStreamWriteAvailable) GetStreamWriteAvailable;
    decltype(&Pa_WriteStream) WriteStream;
};

void FindPortAudio(SharedLibrary& library, PortAudio& pa) {
    library.Find(pa.Initialize, "Pa_Initialize");
    library.Find(pa.Terminate, "Pa_Terminate");
    library.Find(pa.GetDefaultOutputDevice, "Pa_GetDefaultOutputDevice");
    library.Find(pa.GetDeviceInfo, "Pa_GetDeviceInfo");
    library.Find(pa.OpenStream, "Pa_OpenStream");
    library.Find(pa.StartStream, "Pa_StartStream");
    library.Find(pa.StopStream, "Pa_StopStream");
    library.Find(pa.CloseStream, "Pa_CloseStream");
    library.Find(pa.GetStreamInfo, "Pa_GetStreamInfo");
    library.Find(pa.GetStreamWriteAvailable, "Pa_GetStreamWriteAvailable");
    library.Find(pa.WriteStream, "Pa_WriteStream");
}

// The sonames of Debian's libportaudio2, libasound2 and libjack-jackd2-0,
// which their -dev packages bring along.
constexpr const char* PortAudioLibrary = "libportaudio.so.2";
constexpr const char* AlsaLibrary = "libasound.so.2";
constexpr const char* JackLibrary = "libjack.so.0";

const PortAudio* LoadPortAudio() {
    static const LibraryFunctions<PortAudio> portAudio(PortAudioLibrary, FindPortAudio);
    return portAudio.Get();
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA and JACK print their probing to stderr, dozens of lines when there is
// no device. Their own hooks send it nowhere. They are loaded here before
// PortAudio, which then finds these same libraries already loaded, hooks set;
// one that cannot be loaded has nothing to say.
void QuietAudioLibraries() {
    struct Alsa {
        decltype(&snd_lib_error_set_handler) set_error_handler;
    };
    struct Jack {
        decltype(&jack_set_error_function) set_error_function;
        decltype(&jack_set_info_function) set_info_function;
    };
    static const bool done = [] {
        static const LibraryFunctions<Alsa> alsa(AlsaLibrary, [](SharedLibrary& library, Alsa& f) {
            library.Find(f.set_error_handler, "snd_lib_error_set_handler");
        });
        static const LibraryFunctions<Jack> jack(JackLibrary, [](SharedLibrary& library, Jack& f) {
            library.Find(f.set_error_function, "jack_set_error_function");
            library.Find(f.set_info_function, "jack_set_info_function");
        });
        if (const Alsa* f = alsa.Get())
            f->set_error_handler(IgnoreAlsaMessage);
        if (const Jack* f = jack.Get()) {
            f->set_error_function(IgnoreJackMessage);
            f->set_info_function(IgnoreJackMessage);
        }
        return true;
    }();
    (void)done;
}

// Opens and starts a stream on the default output of an initialized
// PortAudio; null when that fails.
PaStream* StartDefaultOutput(const PortAudio& pa, double& outputLatencySeconds) {
    const PaDeviceIndex device = pa.GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : pa.GetDeviceInfo(device);
    if (info == nullptr)
        return nullptr;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    // The high latency leaves room for a repaint between two writes.
    parameters.suggestedLatency = info->defaultHighOutputLatency;
    PaStream* stream = nullptr;
    if (pa.OpenStream(&stream, nullptr, &parameters, ToneSynthesizer::SampleRateHz,
                      paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr) != paNoError)
        return nullptr;
    if (pa.StartStream(stream) != paNoError) {
        pa.CloseStream(stream);
        return nullptr;
    }
    const PaStreamInfo* streamInfo = pa.GetStreamInfo(stream);
    outputLatencySeconds =
        streamInfo != nullptr ? streamInfo->outputLatency : parameters.suggestedLatency;
    return stream;
}

} // namespace

std::unique_ptr<AudioStream> AudioStream::OpenDefaultOutput() {
    QuietAudioLibraries();
    const PortAudio* pa = LoadPortAudio();
    if (pa == nullptr || pa->Initialize() != paNoError)
        return nullptr;
    double outputLatencySeconds = 0.0;
    PaStream* stream = StartDefaultOutput(*pa, outputLatencySeconds);
    if (stream == nullptr) {
        pa->Terminate();
        return nullptr;
    }
    return std::unique_ptr<AudioStream>(new AudioStream(stream, outputLatencySeconds));
}

AudioStream::AudioStream(void* stream, double outputLatencySeconds)
    : stream_(stream), outputLatencySeconds_(outputLatencySeconds) {}

// A stream exists only once PortAudio has loaded.
AudioStream::~AudioStream() {
    const PortAudio& pa = *LoadPortAudio();
    pa.StopStream(stream_);
    pa.CloseStream(stream_);
    pa.Terminate();
}

long AudioStream::WriteAvailable() {
    return LoadPortAudio()->GetStreamWriteAvailable(stream_);
}

bool AudioStream::Write(const float* samples, std::size_t count) {
    const PaError err =
        LoadPortAudio()->WriteStream(stream_, samples, static_cast<unsigned long>(count));
    return err == paNoError || err == paOutputUnderflowed;
}
