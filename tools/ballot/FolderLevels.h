// Levelling a voting folder: every entry measured as the program plays it, and the gain that
// brings it to one loudness written to DIR/levels.txt, with the organiser's playback settings.
#pragma once

#include "Messages.h"

#include <string>
#include <string_view>
#include <vector>

class VoteSheet;

constexpr double defaultTargetLufs = -18;
// Nothing is boosted past this sample peak, a little under full scale.
constexpr double peakCeilingDbfs = -0.1;

struct LevelsOptions {
    double targetLufs = defaultTargetLufs;
    // The organiser's playback settings, each a levels.txt line: "CATEGORY: setting value",
    // "CATEGORY/ENTRY: ..." or, for every category, ": setting value".
    std::vector<std::string> settings;
};

// Takes the value of a make/levels option such as --separation [NAME=]PERCENT: `key` is the
// setting's word in levels.txt. False with the reason when the value cannot be read.
bool AddLevelsSetting(
    std::string_view key, std::string_view value, LevelsOptions& options, std::string& error);
// Takes --target LUFS.
bool SetLevelsTarget(std::string_view value, LevelsOptions& options, std::string& error);

// Whether the settings name only what is on the ballot and DIR/levels.txt may be written:
// the errors go to `messages`.
void CheckLevelsSettings(const std::string& dir, const VoteSheet& sheet,
    const LevelsOptions& options, Messages& messages);

// Measures every entry of `sheet` (the folder's ballot) in parallel and writes DIR/levels.txt,
// keeping the settings the file already holds. False when the file cannot be written or a
// setting names what is not on the ballot; each entry that is not measured gets a warning.
bool WriteLevels(const std::string& dir, const VoteSheet& sheet, const LevelsOptions& options,
    Messages& messages);

// `check`'s lines on loudness: each entry's length and levels, what levels.txt holds that the
// program cannot read, and (with `maxSeconds` above 0) the entries longer than that.
void ReportLevels(
    const std::string& dir, const VoteSheet& sheet, double maxSeconds, Messages& messages);

// `vexomir-ballot levels DIR`: the same for the folder's vote.txt as it stands.
int RunLevels(const std::string& dir, const LevelsOptions& options);
