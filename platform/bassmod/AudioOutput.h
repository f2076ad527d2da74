// Audio output: one SDL2 playback device, 16-bit stereo, opened and closed by an RAII object
// whose fill function SDL calls on its own audio thread. The layer alone starts and ends SDL's
// audio part, so nothing closes the device behind its back.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <memory>
#include <string>

namespace bassmod {

// About 93 ms at 44100 Hz. A sound server holds about as much again, so Stop, a track change or
// a seek is heard within about 100 to 140 ms, under what a voter notices (bench/sound). Each
// halving doubles how often the audio thread and the server wake: at 2048 frames the server's
// share alone is about 1.7 times this size's, at 6144 Stop takes over 200 ms.
constexpr int bufferFrames = 4096;

class AudioOutput {
public:
    using Fill = void (*)(void* user, std::int16_t* frames, int frameCount);

    // Opens output `device` (-1 or 1: the default, n > 1: SDL's output device n - 1) at
    // `frequency` and starts calling `fill`; null with the reason when no output can be opened.
    static std::unique_ptr<AudioOutput> Open(
        int device, int frequency, Fill fill, void* user, std::string& error);
    // Stops the audio thread and closes the device; `fill` must not block by then. SDL lets
    // about two buffers drain first, so this takes that long; any thread may call it.
    void CloseDevice();
    ~AudioOutput();  // closes the device if still open and ends SDL's audio part

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

private:
    AudioOutput(Fill fill, void* user) : fill_(fill), user_(user) { }
    static void Callback(void* self, Uint8* stream, int bytes);

    Fill fill_;
    void* user_;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace bassmod
