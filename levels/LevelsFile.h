// The voting folder's levels file (levels.txt): how loud each entry plays and how each
// category, or one entry, sounds. Start at ReadLevels; FormatLevels writes the same layout.
//
//   # comment
//   Chip: separation 60, interpolation cubic, amiga on
//   Chip/pixel-quest.mod: gain -4.20 dB, loudness -13.80 LUFS, peak -1.50 dBFS, length 3:12
//
// A line names a category or CATEGORY/ENTRY, a colon, then settings separated by commas, each
// a word and its value (units optional, case ignored). Names are the ballot's bytes; none of the
// names vexomir-ballot accepts holds a colon. Loudness, peak and length are what was measured,
// kept for reading; the program uses gain, separation, interpolation and amiga.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* levelsFileName = "levels.txt";

// Resampling filters by their points, as the file names them.
enum class Interpolation { None = 1, Linear = 2, Cubic = 4, Sinc = 8 };

// What one line sets; anything unset falls back to the category's line, then the player's own.
struct LevelsSound {
    std::optional<double> gainDb;
    std::optional<int> separation;  // stereo separation in percent, 0..200
    std::optional<Interpolation> interpolation;
    std::optional<bool> amiga;  // Amiga resampler emulation (MOD and its kin)
    bool operator==(const LevelsSound&) const = default;
};

// What `make` measured, for the organiser's eyes.
struct LevelsMeasured {
    std::optional<double> loudnessLufs;
    std::optional<double> peakDbfs;
    std::optional<double> seconds;
};

struct LevelsLine {
    std::string category;
    std::string entry;  // empty on a category's line
    LevelsSound sound;
    LevelsMeasured measured;
};

struct LevelsProblem {
    int line;  // from 1
    std::string text;
};

struct Levels {
    std::vector<LevelsLine> lines;        // in file order, each name once
    std::vector<LevelsProblem> problems;  // what was left out, and why

    // The line of a category (entry empty) or of an entry, or null.
    const LevelsLine* Find(std::string_view category, std::string_view entry) const;
    LevelsLine& Add(std::string_view category, std::string_view entry);  // found or appended
    // The entry's sound: its own line's settings over its category's.
    LevelsSound SoundFor(std::string_view category, std::string_view entry) const;
};

// Reads the file at `path` (a regular file only, so a FIFO there never blocks). False, with
// the reason (ReadWholeFile's), when it cannot be opened or read; a missing file gives ENOENT's.
bool ReadLevelsFile(const char* path, Levels& levels, std::string& error);

// Reads every line it understands; a line or setting it does not is left out, with a problem.
Levels ReadLevels(std::string_view text);

// The file's text, with a header saying how to edit it; `targetLufs` is named in it.
std::string FormatLevels(const Levels& levels, double targetLufs);

// Whether a name can be written in the file (no colon, no line end); make refuses the rest.
bool LevelsCanName(std::string_view category, std::string_view entry);

// The names of the settings as the file writes them.
const char* InterpolationName(Interpolation interpolation);
std::optional<Interpolation> InterpolationNamed(std::string_view name);
