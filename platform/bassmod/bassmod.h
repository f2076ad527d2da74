// The module-music functions the program calls: one loaded module at a time, mixed and
// played on the audio device's own thread. Implemented over libopenmpt and SDL2 audio.
// All calls come from one thread. Every format libopenmpt reads is accepted (MOD, S3M, XM,
// IT, MPTM, ...); the first subsong plays. The only output is one line on stderr when no
// audio output can be opened, and BASSMOD_GetOutputError says why for the program to show.
#pragma once

// BASSMOD_Init flags
#define BASSMOD_DEVICE_NOVOL 32  // leave the system's output volume alone (always so here)

// BASSMOD_MusicLoad flags
#define BASSMOD_MUSIC_RAMP 1        // volume ramping (libopenmpt's own, as for RAMPS)
#define BASSMOD_MUSIC_RAMPS 2       // sensitive volume ramping
#define BASSMOD_MUSIC_LOOP 4        // repeat the music forever
#define BASSMOD_MUSIC_POSRESET 256  // stop notes when the position moves (never moved here)

// BASSMOD_MusicSetAttribute attributes: how the loaded module sounds from then on. Every load
// starts with the layer's own sound, given in brackets.
//   GAIN: hundredths of a decibel, -10000..4000, applied before the 16-bit output [0]
//   PANSEP: stereo separation in percent, 0..200, or -1 by format [-1: 60 for MOD and its kin,
//     100 for every other format]
//   INTERPOLATION: the resampling filter's points: 1 none, 2 linear, 4 cubic, 8 sinc [8]
//   AMIGA: 1 for the Amiga resampler on MOD and its kin, in place of the filter [0]
#define BASSMOD_ATTRIB_GAIN 0
#define BASSMOD_ATTRIB_PANSEP 1
#define BASSMOD_ATTRIB_INTERPOLATION 2
#define BASSMOD_ATTRIB_AMIGA 3

#ifdef __cplusplus
extern "C" {
#endif

// device -1 (or 1) is the default output device, 0 no sound at all, n > 1 the system's output
// device n - 1. The output is opened at the first Play, so that nothing waits for a device
// before music is wanted; when it cannot be opened, one line on stderr says why and only the
// sound is missing. Returns 0 only for an unusable frequency.
int BASSMOD_Init(int device, unsigned int frequency, unsigned int flags);

// Why there is no sound output, in one line, once the first Play found none (or Init was given
// an unusable frequency); null while there is no such failure.
const char* BASSMOD_GetOutputError(void);

// Loads the module file at path `file` (bytes used as they are) from `offset` for `length`
// bytes (0: the rest of the file), or, with fromMemory non-zero, the `length` bytes at
// `file + offset`. The module starts at its beginning, stopped. Returns 0 when the data is
// not a module, or the path is not a regular file (a FIFO, a device, a folder); no module is
// loaded then. Replaces any module loaded before. The file is read in place, never copied
// whole; loading again the module just freed or loaded, from the same file unchanged (same
// size and modification time), rewinds it instead of decoding the file again.
int BASSMOD_MusicLoad(
    int fromMemory, const char* file, unsigned int offset, unsigned int length, unsigned int flags);

// Title in Windows-1252 bytes, or null without a module; valid until the next
// BASSMOD_MusicFree or BASSMOD_MusicLoad.
const char* BASSMOD_MusicGetName(void);

// Sets one attribute of the loaded module, heard within one audio buffer. Returns 0 without a
// module, for an unknown attribute or a value out of range (nothing changes then).
int BASSMOD_MusicSetAttribute(unsigned int attrib, int value);

int BASSMOD_MusicPlay(void);   // starts or resumes the loaded module; 0 without one
int BASSMOD_MusicStop(void);   // silences it within one audio buffer, keeping its position
int BASSMOD_MusicPause(void);  // the same, said as a pause: Play goes on from there

// The song's length once through, in seconds (a looping song goes on past it); 0 when the
// module cannot tell, -1 without a module.
double BASSMOD_MusicGetLengthSeconds(void);
// Where the song is, in seconds from its start: the point heard, where the output can tell
// (PulseAudio), otherwise the point being mixed, at most one audio buffer ahead of what is heard.
// A looping song comes back to its loop's start. -1 without a module.
double BASSMOD_MusicGetPositionSeconds(void);
// Moves the song to `seconds` from its start (0 to its length); playing or paused, it goes on
// from there. 0 without a module.
int BASSMOD_MusicSetPositionSeconds(double seconds);
// The output's volume in percent, 0 (silent) to 100 (the music as it is, the start's), for every
// module from then on, heard within one audio buffer; 0 for a value past 100, when nothing
// changes. GetVolume returns the one set.
int BASSMOD_SetVolume(unsigned int volume);
unsigned int BASSMOD_GetVolume(void);

void BASSMOD_MusicFree(void);  // releases the loaded module, if any (kept aside for a reload)
void BASSMOD_Free(void);       // silences and closes the output at once, releases everything

#ifdef __cplusplus
}
#endif
