// How a module renders: the load flags' settings and the sound attributes, applied to a
// libopenmpt module. Shared by the layer and the organiser's loudness measurement, so that
// both hear exactly the same thing.
#pragma once

#include <string>

struct openmpt_module;

namespace bassmod {

// What BASSMOD_MusicSetAttribute sets; a default-constructed Sound is the layer's own.
struct Sound {
    int gainMillibel = 0;   // hundredths of a decibel, applied before the 16-bit output
    int separation = -1;    // stereo separation in percent; -1: by format
    int interpolation = 8;  // resampling filter points: 1, 2, 4 or 8
    bool amiga = false;     // the Amiga resampler for the Amiga family
    bool operator==(const Sound&) const = default;
};

// First subsong, looping or not, ramping and dither as the load flags ask.
void SetUpModule(openmpt_module* module, unsigned flags);

// Applies every attribute of `sound`; false (and nothing changed) when one is out of range.
bool ApplySound(openmpt_module* module, const Sound& sound);

// Stereo separation in percent for a libopenmpt format type such as "mod" or "xm": the Amiga
// family's (MOD and its kin), or the full one for every other format.
inline constexpr int amigaSeparation = 60;
inline constexpr int fullSeparation = 100;
int StereoSeparationFor(const std::string& type);

// Whether an attribute's value is in range, and whether all of a sound's are.
bool ValidSound(const Sound& sound);
bool ValidGain(int millibel);
bool ValidSeparation(int percent);  // -1 included
bool ValidInterpolation(int points);

}  // namespace bassmod
