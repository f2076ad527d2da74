// What the system's audio driver prints by itself: the layer reports a failure once, its own way.
#pragma once

namespace bassmod {

// Silences the diagnostics of the audio driver SDL opened; called once the subsystem is up.
void QuietAudioDriver();

}  // namespace bassmod
