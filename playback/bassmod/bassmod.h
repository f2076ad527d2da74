// The module-music functions the program calls: one loaded module at a time, mixed and
// played on the audio device's own thread. Implemented over libopenmpt and SDL2 audio.
#pragma once

// BASSMOD_Init flags
#define BASSMOD_DEVICE_NOVOL 32      // leave the system's output volume alone (always so here)

// BASSMOD_MusicLoad flags
#define BASSMOD_MUSIC_RAMPS 2        // sensitive volume ramping
#define BASSMOD_MUSIC_LOOP 4         // repeat the music forever
#define BASSMOD_MUSIC_POSRESET 256   // stop notes when the position moves (never moved here)

#ifdef __cplusplus
extern "C" {
#endif

// device -1 is the default output device. Returns 0 when no output could be opened;
// loading and titles still work then, only the sound is missing.
int BASSMOD_Init(int device, unsigned int frequency, unsigned int flags);

// Loads the module file at path `file` (bytes used as they are) from `offset` for `length`
// bytes (0: the whole file). Loading from memory (fromMemory non-zero) is not supported and
// fails. Returns 0 when the file is not a module; no module is loaded then.
int BASSMOD_MusicLoad(int fromMemory, const char* file, unsigned int offset, unsigned int length,
                      unsigned int flags);

// Title in Windows-1252 bytes, or null without a module; valid until BASSMOD_MusicFree.
const char* BASSMOD_MusicGetName(void);

int BASSMOD_MusicPlay(void);   // starts or resumes the loaded module
int BASSMOD_MusicStop(void);   // silences it at once, keeping its position
void BASSMOD_MusicFree(void);  // releases the loaded module, if any
void BASSMOD_Free(void);       // closes the output and releases everything

#ifdef __cplusplus
}
#endif
