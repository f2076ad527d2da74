// The PulseAudio output (PulseAudio or PipeWire's pipewire-pulse): one playback stream driven
// through libpulse's asynchronous API, with a long buffer so the server and the audio thread
// wake a few times a second, flushed at every cut so a change is heard at once. libpulse is
// loaded at run time: where it is missing, Open fails and SDL plays instead.
#pragma once

#include "AudioOutput.h"

#include <pulse/pulseaudio.h>
#include <thread>
#include <vector>

namespace bassmod {

struct Pulse;  // the libpulse functions, found at run time

class PulseOutput final : public AudioOutput {
public:
    // Connects to the server, never starting one, and opens a stream held until the first
    // Drop that sounds. Null when no server answers, with the reason in `note`; otherwise
    // `note` tells the stream's buffer as the server granted it. BASSMOD_PULSE_BUFFER_MS sets
    // the stream's length (default targetMs).
    static std::unique_ptr<AudioOutput> Open(
        int frequency, Fill fill, void* user, std::string& note);
    ~PulseOutput() override;

    double Drop(unsigned cut, bool sounding) override;
    double Queued() override;
    void CloseDevice() override;  // drops what is queued: nothing waits for it

    // About a second queued, asked for in four pieces: Stop and the rest are heard at once
    // through the flush, the server mixes the stream's sink about twice a second and the
    // threads wake about 8 times (bench/sound).
    static constexpr int targetMs = 1000;
    static constexpr int requestsPerTarget = 4;
    // A stream held this long is closed, and opened again at the next Drop that sounds: the
    // server keeps mixing a held stream's sink at the stream's latency, and an idle connection
    // costs it nothing (bench/sound).
    static constexpr int closeHeldMs = 2000;

private:
    PulseOutput(const Pulse& pulse, Fill fill, void* user)
        : pa_(pulse), fill_(fill), user_(user) { }
    bool Connect(int frequency, int targetMs, std::string& note);
    // With the mainloop locked: a new stream, held, once the server has it ready.
    bool OpenStream(std::string& note);
    void CloseStream();  // with the mainloop locked
    void Run();          // the audio thread
    bool StreamReady() const;
    void Wait(pa_operation* operation);  // until it is done; with the mainloop locked

    const Pulse& pa_;
    Fill fill_;
    void* user_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_sample_spec format_{};
    pa_buffer_attr wanted_{};
    std::vector<std::int16_t> buffer_;  // the audio thread's
    std::thread thread_;
    // Guarded by the mainloop's lock.
    pa_stream* stream_ = nullptr;          // null while closed for being held
    pa_time_event* closeTimer_ = nullptr;  // armed while the stream is held
    unsigned cut_ = 0;
    bool closing_ = false;
};

}  // namespace bassmod
