// Synthetic instruments for the demo tunes: pitched waveforms with a baked-in envelope and
// a looped tail, and drums made from noise and pitch sweeps. All deterministic.
#pragma once

#include "ModWriter.h"

namespace modwriter {

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Organ };

// Samples per cycle of the pitched instruments: 32 puts table note 0 (C-1) at MIDI 48 (C3),
// 64 at MIDI 36 (C2).
constexpr int leadCycle = 32;
constexpr int bassCycle = 64;

// A pitched instrument: `cycle` samples a period, decaying from full level to `sustain`
// over `decayCycles` periods with the upper harmonics fading `brightness` times faster.
Sample MakePitched(const char* name, Wave wave, int cycle, int decayCycles, double sustain,
    double brightness, std::uint8_t volume);

// Drums, pitched to sound natural at note C-3 (period 214).
Sample MakeKick();
Sample MakeSnare();
Sample MakeHat(bool open);

}  // namespace modwriter
