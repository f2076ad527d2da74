// Start at WriteLevels: the settings are gathered per entry, the entries measured on one thread
// per core, and each gain chosen as the target loudness allows without clipping.
#include "FolderLevels.h"

#include "AtomicFile.h"
#include "BallotCommands.h"
#include "Folders.h"
#include "LevelsFile.h"
#include "Loudness.h"
#include "VoteSheet.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

// One entry to measure, with the settings going in and the result coming out. A job is handled by
// one thread, which writes nothing but that job's result.
struct Job {
    std::string category, entry, path;
    bassmod::Sound sound;
    Loudness result;
};

// Settings left unset keep the renderer's own defaults. The gain is not passed on, since the
// loudness is wanted as it is before levelling. The cast relies on the filter's enum values being
// the numbers that the renderer takes.
bassmod::Sound RenderSound(const LevelsSound& sound)
{
    bassmod::Sound render;
    if (sound.separation) render.separation = *sound.separation;
    if (sound.interpolation) render.interpolation = static_cast<int>(*sound.interpolation);
    if (sound.amiga) render.amiga = *sound.amiga;
    return render;
}

// Turns an amplitude into decibels: 1.0 gives 0 and 0.5 about -6.02. Zero would give minus
// infinity, so WriteLevels sorts out silent entries before calling it.
double Db(double linear) { return 20 * std::log10(linear); }

// The cores this process may run on (taskset, a container's share), not all the machine has.
size_t UsableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    // Used when the affinity cannot be read. hardware_concurrency may return 0 for unknown, hence
    // the minimum of one.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Measures every job, as many at once as there are cores, with a progress line on a terminal.
void MeasureAll(std::vector<Job>& jobs)
{
    std::atomic<size_t> next{0};
    std::mutex progressLock;
    size_t done = 0;
    bool terminal = isatty(STDERR_FILENO);
    auto work = [&] {
        // Fetching and raising the counter is one atomic step, so no two threads get the same
        // index, and a thread that finishes a short module takes the next at once. Results need no
        // lock because each goes to its own element and the vector is not resized meanwhile.
        for (size_t i; (i = next++) < jobs.size();) {
            // Only a regular file is read: a FIFO in its place would never end.
            if (KindOf(jobs[i].path) == PathKind::File)
                jobs[i].result = MeasureLoudness(jobs[i].path, jobs[i].sound);
            else
                jobs[i].result.problem = "not a regular file";
            // Taken after the measuring, so the threads wait for each other only while counting
            // and printing.
            std::lock_guard<std::mutex> guard(progressLock);
            ++done;
            if (terminal)
                std::fprintf(stderr, "\rmeasuring loudness: %zu of %zu", done, jobs.size());
        }
    };
    size_t threads = UsableCores();
    threads = std::min(threads, jobs.size());
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share itself. With no jobs no thread is
    // started and work() returns at once.
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The threads use this function's locals and the caller's jobs by reference, so they must have
    // ended before it returns and the results are read.
    for (std::thread& thread : pool) thread.join();
    if (terminal && !jobs.empty()) std::fprintf(stderr, "\n");
}

std::string Named(const std::string& category, const std::string& entry)
{
    return entry.empty() ? category : category + "/" + entry;
}

// The options' settings over what the file held; false when one names what is not on the ballot.
bool ApplyOptions(const VoteSheet& sheet, const LevelsOptions& options, Levels& levels,
    const std::string& levelsPath, Messages& messages)
{
    // A bad setting is reported and skipped and the loop goes on, so that one run names every bad
    // one; the caller must give up on false, as the good ones have been applied by then.
    bool good = true;
    for (const std::string& text : options.settings) {
        Levels given = ReadLevels(text);
        if (given.lines.empty()) continue;  // an "every category" setting, read below
        // AddLevelsSetting stores one setting in each text, so the first line is the one that
        // counts.
        const LevelsLine& line = given.lines[0];
        bool known = false;
        for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
            if (line.category != sheet.GetCategoryName(c)) continue;
            known = line.entry.empty();
            for (int e = 0; e < sheet.GetEntryCount(c) && !known; ++e)
                known = line.entry == sheet.GetEntryName(c, e);
        }
        if (!known) {
            messages.Error(levelsPath,
                "a setting given for " + Quoted(Named(line.category, line.entry))
                    + ", which is not a category or entry on the ballot");
            good = false;
            continue;
        }
        LevelsSound& sound = levels.Add(line.category, line.entry).sound;
        // Only what the option sets is copied, so a filter given for an entry leaves the
        // separation it already had. When two options set the same thing for the same name, the
        // later one wins.
        if (line.sound.separation) sound.separation = line.sound.separation;
        if (line.sound.interpolation) sound.interpolation = line.sound.interpolation;
        if (line.sound.amiga) sound.amiga = line.sound.amiga;
    }
    return good;
}

}  // namespace

bool AddLevelsSetting(
    std::string_view key, std::string_view value, LevelsOptions& options, std::string& error)
{
    // The last '=' divides, so that a name may contain one: "A=B=60" is the name "A=B" and the
    // value 60. Without any, equals is npos, and npos + 1 wraps to 0, which makes the whole text
    // the value.
    size_t equals = value.rfind('=');
    std::string name = equals == value.npos ? "" : std::string(value.substr(0, equals));
    std::string setting = std::string(key) + " " + std::string(value.substr(equals + 1));
    // Read as a line of levels.txt, so that the option takes exactly what the file takes.
    Levels read = ReadLevels((name.empty() ? "all" : name) + ": " + setting);
    if (!read.problems.empty()) {
        error = read.problems[0].text;
        return false;
    }
    if (!name.empty()
        && (read.lines.empty() || !LevelsCanName(read.lines[0].category, read.lines[0].entry))) {
        error = "'" + name + "' is not a category or CATEGORY/ENTRY";
        return false;
    }
    // A text that starts with ':' marks a setting for every category; WriteLevels tests for that
    // first character and ApplyOptions skips such texts.
    options.settings.push_back(name.empty() ? ": " + setting : name + ": " + setting);
    return true;
}

bool SetLevelsTarget(std::string_view value, LevelsOptions& options, std::string& error)
{
    std::string text(value);
    char* end = nullptr;
    double target = std::strtod(text.c_str(), &end);
    // Written as a negated range so that "nan", which strtod accepts, is refused too: every
    // comparison with it is false. Text left after the number, as in "-18dB", is refused through
    // end.
    if (text.empty() || *end != '\0' || !(target >= -40 && target <= -5)) {
        error = "--target takes a loudness from -40 to -5 LUFS, such as -18";
        return false;
    }
    options.targetLufs = target;
    return true;
}

// Makes those refusals of WriteLevels that need neither measuring nor reading the old file. The
// result of ApplyOptions is not needed, as its errors are in messages, and the scratch levels are
// thrown away.
void CheckLevelsSettings(const std::string& dir, const VoteSheet& sheet,
    const LevelsOptions& options, Messages& messages)
{
    std::string levelsPath = JoinPath(dir, levelsFileName);
    PathKind kind = KindOf(levelsPath);
    if (kind == PathKind::Other || kind == PathKind::Folder)
        messages.Error(levelsPath, "not a regular file: not replaced");
    Levels scratch;
    ApplyOptions(sheet, options, scratch, levelsPath, messages);
}

// Returns false when the old levels.txt is not a regular file or cannot be read, when an option
// names something not on the ballot, or when writing fails. An entry that cannot be measured is
// just a warning and gets no gain.
bool WriteLevels(const std::string& dir, const VoteSheet& sheet, const LevelsOptions& options,
    Messages& messages)
{
    std::string levelsPath = JoinPath(dir, levelsFileName), bytes, error;
    Levels old;
    PathKind kind = KindOf(levelsPath);
    if (kind == PathKind::Other || kind == PathKind::Folder) {
        messages.Error(levelsPath, "not a regular file: not replaced");
        return false;
    }
    if (kind == PathKind::File) {
        if (!ReadWholeFile(levelsPath, bytes, error)) {
            messages.Error(levelsPath, "cannot read: " + error);
            return false;
        }
        old = ReadLevels(bytes);
        for (const LevelsProblem& problem : old.problems)
            messages.Warning(levelsPath + ":" + std::to_string(problem.line), problem.text);
    }

    // Every category's and entry's settings, as the file held them, under the options.
    Levels levels;
    // A setting for every category needs a line in each to land on. Adding the lines to old makes
    // the lookup below find them; without this, a category the file did not mention would miss the
    // setting.
    for (const std::string& text : options.settings)
        if (text[0] == ':')
            for (int c = 0; c < sheet.GetCategoryCount(); ++c)
                old.Add(sheet.GetCategoryName(c), "");
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
        std::string category = sheet.GetCategoryName(c);
        if (!LevelsCanName(category, "")) {
            messages.Warning(
                JoinPath(dir, category), "a name levels.txt cannot hold: not levelled");
            continue;
        }
        if (const LevelsLine* line = old.Find(category, "")) {
            LevelsLine& kept = levels.Add(category, "");
            kept.sound = line->sound;
            // These come after the file's settings and before ApplyOptions, so the narrower option
            // wins in whatever order they were given: with "60" and "MOD=40" for separation, MOD
            // gets 40.
            for (const std::string& text : options.settings)
                if (text[0] == ':') {
                    const LevelsSound given = ReadLevels("all" + text).lines.at(0).sound;
                    if (given.separation) kept.sound.separation = given.separation;
                    if (given.interpolation) kept.sound.interpolation = given.interpolation;
                    if (given.amiga) kept.sound.amiga = given.amiga;
                }
        }
        for (int e = 0; e < sheet.GetEntryCount(c); ++e) {
            std::string entry = sheet.GetEntryName(c, e);
            if (!LevelsCanName(category, entry)) continue;
            LevelsLine& line = levels.Add(category, entry);
            // The settings are carried over, the old measurements are not. The gain is cleared as
            // well, so that an entry that cannot be measured this time does not keep a stale one.
            if (const LevelsLine* was = old.Find(category, entry)) line.sound = was->sound;
            line.sound.gainDb.reset();
        }
    }
    for (const LevelsLine& line : old.lines)
        if (!levels.Find(line.category, line.entry))
            messages.Warning(levelsPath,
                Quoted(Named(line.category, line.entry)) + " is not on the ballot: dropped");
    // Comes before the measuring, the slow part, so a mistyped name costs no wait and leaves the
    // old file as it was.
    if (!ApplyOptions(sheet, options, levels, levelsPath, messages)) return false;
    // In ballot order, each category's own line first.
    Levels ordered;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
        // A category's line without any setting says nothing and is dropped, while an entry's line
        // is kept even when bare, because its measurements and gain are filled in below.
        if (const LevelsLine* line = levels.Find(sheet.GetCategoryName(c), ""))
            if (line->sound != LevelsSound{}) ordered.lines.push_back(*line);
        for (int e = 0; e < sheet.GetEntryCount(c); ++e)
            if (const LevelsLine* line
                = levels.Find(sheet.GetCategoryName(c), sheet.GetEntryName(c, e)))
                ordered.lines.push_back(*line);
    }
    levels = std::move(ordered);

    std::vector<Job> jobs;
    for (const LevelsLine& line : levels.lines) {
        // Category lines are not measured themselves; their settings are looked up through
        // SoundFor, so that an entry is measured with the sound it will be played with.
        if (line.entry.empty()) continue;
        std::string path = JoinPath(JoinPath(dir, line.category), line.entry);
        jobs.push_back({line.category, line.entry, path,
            RenderSound(levels.SoundFor(line.category, line.entry)), {}});
    }
    MeasureAll(jobs);

    int levelled = 0, held = 0, unmeasured = 0;
    for (Job& job : jobs) {
        // Add has to hand back the line already there, for the figures set on it must end up in
        // what FormatLevels writes.
        LevelsLine& line = levels.Add(job.category, job.entry);
        std::string where = JoinPath(JoinPath(dir, job.category), job.entry);
        const Loudness& r = job.result;
        if (!r.measured) {
            ++unmeasured;
            messages.Warning(where, "not measured (" + r.problem + "): plays without a gain");
            continue;
        }
        line.measured.seconds = r.seconds;
        // Silence has no finite loudness and no peak to take a logarithm of. Its length has been
        // noted above and stays in the file.
        if (!std::isfinite(r.lufs) || r.peak <= 0) {
            ++unmeasured;
            messages.Warning(where, "silent: plays without a gain");
            continue;
        }
        double peakDb = Db(r.peak);
        line.measured.loudnessLufs = r.lufs;
        line.measured.peakDbfs = peakDb;
        // Hundredths of a decibel, as the file writes it, rounded down at the ceiling.
        double gain = std::round((options.targetLufs - r.lufs) * 100) / 100;
        // Rounding to the nearest could pass the ceiling: with 3.456 dB of room, 3.46 would be too
        // much, so floor gives 3.45. It also goes the right way below zero, where -1.234 becomes
        // -1.24.
        double most = std::floor((peakCeilingDbfs - peakDb) * 100) / 100;
        // The peak wins over the target: an entry at -24 LUFS with a target of -18 wants 6 dB, but
        // with room for 4 it plays at -20, which is 2 dB under.
        if (gain > most) {
            ++held;
            gain = most;
            char text[160];
            std::snprintf(text, sizeof text,
                "plays at %.1f LUFS, %.1f dB under the target: its peak (%.1f dBFS) allows no more",
                r.lufs + gain, options.targetLufs - r.lufs - gain, peakDb);
            messages.Warning(where, text);
        }
        // Bounds what is written for extreme entries: one at -70 LUFS with a target of -18 wants
        // 52 dB and gets 40, even if its peak leaves room for more.
        gain = std::clamp(gain, -60.0, 40.0);
        line.sound.gainDb = gain;
        ++levelled;
    }

    // The first write in this function, so each return before it leaves the old levels.txt in
    // place.
    if (!ReplaceFile(levelsPath, FormatLevels(levels, options.targetLufs), error)) {
        messages.Error(levelsPath, "cannot write: " + error);
        return false;
    }
    std::printf("%s: %d %s levelled to %.1f LUFS", Printable(levelsPath).c_str(), levelled,
        levelled == 1 ? "entry" : "entries", options.targetLufs);
    // The held entries are among the levelled ones, hence "of them"; the unmeasured ones are
    // counted apart, and levelled and unmeasured together make up the jobs.
    if (held > 0) std::printf(", %d of them quieter (their peaks allow no more)", held);
    if (unmeasured > 0) std::printf(", %d not measured", unmeasured);
    std::printf("\n");
    return true;
}

int RunLevels(const std::string& dir, const LevelsOptions& options)
{
    Messages messages;
    std::string votePath = JoinPath(dir, "vote.txt"), bytes, error;
    if (KindOf(votePath) != PathKind::File || !ReadWholeFile(votePath, bytes, error)) {
        // The kind is tested first, and a file of the wrong kind is never opened, so an empty
        // error tells that case from a failed read.
        messages.Error(votePath, error.empty() ? "not a regular file" : "cannot read: " + error);
        return exitFailed;
    }
    auto sheet = VoteSheet::FromBytes(votePath.c_str(), bytes);
    if (sheet->GetCategoryCount() == 0) {
        messages.Error(votePath, "holds no category: not a ballot");
        return exitProblems;
    }
    // Entries that could not be measured do not change the status; a refusal or a failed write
    // does.
    if (!WriteLevels(dir, *sheet, options, messages)) return exitProblems;
    return exitOk;
}
