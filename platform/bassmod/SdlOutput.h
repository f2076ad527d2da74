// The SDL2 output: one playback device opened and closed by an RAII object whose fill
// function SDL calls on its own audio thread.
#pragma once

#include "AudioOutput.h"

#include <SDL.h>

namespace bassmod {

class SdlOutput final : public AudioOutput {
public:
    static std::unique_ptr<AudioOutput> Open(
        int device, int frequency, Fill fill, void* user, std::string& error);
    ~SdlOutput() override;  // closes the device if still open and ends SDL's audio part

    // SDL cannot empty the server's queue: what is queued plays out.
    double Drop(unsigned, bool) override { return 0; }
    // SDL lets about two buffers drain first, so this takes that long.
    void CloseDevice() override;

private:
    SdlOutput(Fill fill, void* user) : fill_(fill), user_(user) { }
    static void Callback(void* self, Uint8* stream, int bytes);

    Fill fill_;
    void* user_;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace bassmod
