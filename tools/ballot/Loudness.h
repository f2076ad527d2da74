// Measuring a module as the program plays it: rendered with libopenmpt at the program's own
// settings, its integrated loudness (EBU R128) and sample peak (LoudnessMeter).
#pragma once

#include "Render.h"

#include <string>

// The render's rate, the program's own.
constexpr int loudnessRate = 44100;
// The first pass through the song is measured, at most this long.
constexpr double loudnessMostSeconds = 600;

struct Loudness {
    bool measured = false;
    std::string problem;  // why not, in plain words
    double lufs = 0;      // integrated loudness; -inf for silence
    double peak = 0;      // the highest sample, 1.0 full scale
    double seconds = 0;   // how much was rendered
};

// The module at `path` rendered with `sound` (the load's own flags, no looping), measured.
Loudness MeasureLoudness(
    const std::string& path, const bassmod::Sound& sound, double mostSeconds = loudnessMostSeconds);
