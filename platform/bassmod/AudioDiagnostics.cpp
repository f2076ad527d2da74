// ALSA prints its own diagnostics to stderr when a device is missing; they are silenced in the
// copy of libasound that SDL loaded.
#include "AudioDiagnostics.h"

#include <SDL.h>
#include <cstring>
#include <dlfcn.h>

namespace bassmod {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) { }

}  // namespace

void QuietAudioDriver()
{
    if (std::strcmp(SDL_GetCurrentAudioDriver(), "alsa") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
    dlclose(alsa);
}

}  // namespace bassmod
