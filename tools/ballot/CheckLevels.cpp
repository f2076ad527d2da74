// `check`'s report on loudness: each entry's length, and the loudness, peak and gain that
// levels.txt gives it, with what in the file the program would not read.
#include "FolderLevels.h"
#include "Folders.h"
#include "LevelsFile.h"
#include "ModuleProbe.h"
#include "VoteSheet.h"

#include <cmath>

namespace {

// An unset value becomes an empty text, which the caller's padded columns turn into a blank. The
// format must hold exactly one conversion for a double: -18.04 with "%.1f" and " LUFS" gives
// "-18.0 LUFS".
std::string Figure(const std::optional<double>& value, const char* unit, const char* format)
{
    if (!value) return "";
    char text[48];
    std::snprintf(text, sizeof text, format, *value);
    return std::string(text) + unit;
}

}  // namespace

// Goes both ways: first from the ballot to levels.txt, with a table row for each entry, then from
// the lines of levels.txt back to the ballot, to find those that match nothing.
void ReportLevels(
    const std::string& dir, const VoteSheet& sheet, double maxSeconds, Messages& messages)
{
    std::string levelsPath = JoinPath(dir, levelsFileName), bytes, error;
    Levels levels;
    // A missing file is a warning, an unreadable one an error. Both leave levels empty and present
    // false, so the table is still printed and the single message stands in for a "no gain"
    // warning on every entry.
    bool present = KindOf(levelsPath) != PathKind::Missing;
    if (present && !ReadWholeFile(levelsPath, bytes, error)) {
        messages.Error(levelsPath, "cannot read: " + error + "; every entry plays unlevelled");
        present = false;
    } else if (present) {
        levels = ReadLevels(bytes);
        // Problem lines are reported one by one, and the lines that were understood are used all
        // the same.
        for (const LevelsProblem& problem : levels.problems)
            messages.Error(levelsPath, problem.line, problem.text);
    } else {
        messages.Warning(levelsPath,
            "missing: every entry plays as its module is (vexomir-ballot levels measures them)");
    }

    std::printf("Levels (%s):\n", present ? levelsFileName : "none");
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
        std::string category = sheet.GetCategoryName(c);
        for (int e = 0; e < sheet.GetEntryCount(c); ++e) {
            std::string entry = sheet.GetEntryName(c, e);
            std::string path = JoinPath(JoinPath(dir, category), entry);
            std::string name = category + "/" + entry;
            // As in RunCheck, only a regular file is probed.
            ModuleInfo module = KindOf(path) == PathKind::File ? ProbeModule(path) : ModuleInfo{};
            std::string length
                = module.status == ModuleInfo::Loads ? FormatLength(module.seconds) : "-";
            // The measured figures come from the entry's own line, which may be absent, so line is
            // tested before each use. The sound is asked for separately and can be had without
            // such a line.
            const LevelsLine* line = levels.Find(category, entry);
            LevelsSound sound = levels.SoundFor(category, entry);
            std::string gain = sound.gainDb ? Figure(sound.gainDb, " dB", "gain %+.1f") : "no gain";
            std::printf("  %s %6s  %12s  %12s  %s\n", PadRight(Printable(name), 40).c_str(),
                length.c_str(),
                line ? Figure(line->measured.loudnessLufs, " LUFS", "%.1f").c_str() : "",
                line ? Figure(line->measured.peakDbfs, " dBFS", "%.1f").c_str() : "", gain.c_str());
            // Both lengths are rounded to whole seconds first: with a limit of 300, a module of
            // 300.4 seconds passes and one of 300.5 counts as 301 and is warned about.
            if (maxSeconds > 0 && module.status == ModuleInfo::Loads
                && std::lround(module.seconds) > std::lround(maxSeconds))
                messages.Warning(path,
                    "plays " + length + ", longer than the " + FormatLength(maxSeconds)
                        + " allowed");
            if (present && !sound.gainDb)
                messages.Warning(
                    path, std::string("no gain in ") + levelsFileName + ": plays unlevelled");
            // Decibels add where the samples would be multiplied: a peak of -1.0 dBFS with a gain
            // of +3.0 dB comes to +2.0 dBFS, above full scale. A sum of exactly 0 is not reported.
            if (line && sound.gainDb && line->measured.peakDbfs
                && *line->measured.peakDbfs + *sound.gainDb > 0)
                messages.Warning(path,
                    "its gain takes its peak to "
                        + Figure(*line->measured.peakDbfs + *sound.gainDb, " dBFS", "%+.1f")
                        + ": it clips");
        }
    }
    for (const LevelsLine& line : levels.lines) {
        bool onBallot = false;
        for (int c = 0; c < sheet.GetCategoryCount() && !onBallot; ++c) {
            if (line.category != sheet.GetCategoryName(c)) continue;
            // A line without an entry is settled by its category's name; any other has to match an
            // entry within that category.
            onBallot = line.entry.empty();
            for (int e = 0; e < sheet.GetEntryCount(c) && !onBallot; ++e)
                onBallot = line.entry == sheet.GetEntryName(c, e);
        }
        if (!onBallot)
            messages.Warning(levelsPath,
                Quoted(line.entry.empty() ? line.category : line.category + "/" + line.entry)
                    + " is not on the ballot");
    }
}
