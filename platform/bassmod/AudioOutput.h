// Audio output: 16-bit stereo from a fill function called on an audio thread of the output's
// own. Open picks the output: on Linux a PulseAudio server (PulseOutput) when one answers,
// otherwise one SDL2 playback device (SdlOutput). The layer alone starts and ends them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bassmod {

// SDL's buffer: about 93 ms at 44100 Hz. A sound server holds about as much again, so with SDL
// Stop, a track change or a seek is heard within about 100 to 140 ms (bench/sound). Each halving
// doubles how often the audio thread and the server wake.
constexpr int bufferFrames = 4096;

class AudioOutput {
public:
    // Fills `frameCount` frames; returns how many cuts (Drop calls) the caller had made when it
    // rendered them, so that an output drops what was rendered before the latest cut.
    using Fill = unsigned (*)(void* user, std::int16_t* frames, int frameCount);

    // Opens output `device` (-1 or 1: the default, n > 1: SDL's output device n - 1) at
    // `frequency` and starts calling `fill`; null with the reason when no output can be opened.
    // BASSMOD_LOG_OUTPUT=1 in the environment prints which output was opened.
    static std::unique_ptr<AudioOutput> Open(
        int device, int frequency, Fill fill, void* user, std::string& error);
    virtual ~AudioOutput() = default;

    // Cut number `cut`: drops the sound queued and not yet heard, where the output can, and
    // whatever was rendered before it; holds the output while `sounding` is false. Returns the
    // seconds of sound dropped. Called with the fill function's lock held.
    virtual double Drop(unsigned cut, bool sounding) = 0;
    // Seconds of sound written and not yet heard, where the output can tell; 0 where it cannot.
    // Called with the fill function's lock held.
    virtual double Queued() { return 0; }
    // Stops the audio thread and closes the output; `fill` must not block by then. It may wait
    // for queued buffers to drain first; any thread may call it.
    virtual void CloseDevice() = 0;

protected:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
};

}  // namespace bassmod
