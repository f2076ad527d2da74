// Which output plays: on Linux a PulseAudio server directly (PulseAudio itself or PipeWire's
// pipewire-pulse) for the default device, unless SDL was asked for another driver; otherwise SDL.
#include "AudioOutput.h"

#include "SdlOutput.h"

#ifndef _WIN32
#include "PulseOutput.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bassmod {

namespace {

bool Logging()
{
    const char* value = std::getenv("BASSMOD_LOG_OUTPUT");
    return value && std::strcmp(value, "1") == 0;
}

#ifndef _WIN32
bool PulseWanted(int device)
{
    if (device != -1 && device != 1) return false;  // SDL numbers the other devices
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0
        || std::strcmp(driver, "pulse") == 0;
}
#endif

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(
    int device, int frequency, Fill fill, void* user, std::string& error)
{
    const bool log = Logging();
#ifndef _WIN32
    if (PulseWanted(device)) {
        std::string note;
        if (auto output = PulseOutput::Open(frequency, fill, user, note)) {
            if (log) std::fprintf(stderr, "bassmod: sound output: PulseAudio (%s)\n", note.c_str());
            return output;
        }
        if (log) std::fprintf(stderr, "bassmod: sound output: not PulseAudio (%s)\n", note.c_str());
    }
#endif
    auto output = SdlOutput::Open(device, frequency, fill, user, error);
    if (log && output)
        std::fprintf(stderr, "bassmod: sound output: SDL (%s)\n", SDL_GetCurrentAudioDriver());
    return output;
}

}  // namespace bassmod
