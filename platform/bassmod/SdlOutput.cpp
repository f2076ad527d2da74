// SDL2 audio device handling. The device is opened unpaused and stays so: while nothing
// sounds the fill function waits inside the callback, so SDL's thread does not wake at all
// (a paused SDL2 device keeps writing silence all the time).
#include "SdlOutput.h"

#include "AudioDiagnostics.h"

namespace bassmod {

std::unique_ptr<AudioOutput> SdlOutput::Open(
    int device, int frequency, Fill fill, void* user, std::string& error)
{
    std::unique_ptr<SdlOutput> output(new SdlOutput(fill, user));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    output->subsystem_ = true;
    QuietAudioDriver();
    const char* name = nullptr;
    if (device > 1) {
        name = SDL_GetAudioDeviceName(device - 1, 0);
        if (!name) {
            error = "no output device " + std::to_string(device);
            return nullptr;
        }
    }
    SDL_AudioSpec wanted{};
    wanted.freq = frequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = bufferFrames;
    wanted.callback = Callback;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    output->device_ = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (output->device_ == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

void SdlOutput::CloseDevice()
{
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

SdlOutput::~SdlOutput()
{
    CloseDevice();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::Callback(void* self, Uint8* stream, int bytes)
{
    auto* output = static_cast<SdlOutput*>(self);
    output->fill_(output->user_, reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

}  // namespace bassmod
