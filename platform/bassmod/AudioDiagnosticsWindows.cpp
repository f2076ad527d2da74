// Windows' audio drivers (WASAPI, DirectSound, waveOut) print nothing by themselves.
#include "AudioDiagnostics.h"

namespace bassmod {

void QuietAudioDriver() { }

}  // namespace bassmod
