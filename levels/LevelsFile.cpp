// Reading and writing levels.txt. The reader is forgiving, as for a file edited by hand: spaces
// and tabs anywhere between words, CR LF or LF, a byte-order mark, any case for words and units.
#include "LevelsFile.h"

#include "Text.h"
#include "WholeFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Both limits are themselves accepted. The gain row's message spells them out as text, so a change
// here needs the same change there.
constexpr double gainMostDb = 40, gainLeastDb = -60;

// Line feed is not in the set. Plain comparisons also take bytes above 0x7f, which std::isspace
// must not be given as negative chars.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of a setting, split at spaces.
std::vector<std::string_view> Words(std::string_view text)
{
    // The words are views into `text` and copy nothing, so they last only as long as the text they
    // were cut from.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        // After trailing spaces both inner loops stop at the end with i equal to start; this test
        // keeps an empty word from being added.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Reads a plain decimal that must fill the whole text. "-4.5" and "+3" pass; "4.5x", "1e3" and an
// empty text give nullopt.
std::optional<double> Number(std::string_view text)
{
    // strtod needs a terminating null, which a view into the middle of a line does not have.
    std::string copy(text);
    if (copy.empty() || copy.size() > 32) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number look out of range.
    errno = 0;
    double value = std::strtod(copy.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    // strtod also reads hexadecimal and "inf": only plain decimals are meant here.
    for (char c : copy)
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+') return std::nullopt;
    return value;
}

// "3:12" or a number of seconds.
std::optional<double> Length(std::string_view text)
{
    // With a colon both halves must be numbers and the seconds stay below 60: "3:12" gives 3 * 60
    // + 12 = 192, while "3:60" is refused. Without one the text is taken as seconds.
    size_t colon = text.find(':');
    if (colon == text.npos) return Number(text);
    auto minutes = Number(text.substr(0, colon));
    auto seconds = Number(text.substr(colon + 1));
    if (!minutes || !seconds || *minutes < 0 || *seconds < 0 || *seconds >= 60) return std::nullopt;
    return *minutes * 60 + *seconds;
}

std::optional<bool> Switch(std::string_view text)
{
    std::string word = Lower(text);
    if (word == "on" || word == "yes" || word == "true" || word == "1") return true;
    if (word == "off" || word == "no" || word == "false" || word == "0") return false;
    return std::nullopt;
}

// The settings a line may hold, one row each: the word, the units its value may carry (which
// may be left out), whether only an entry's line takes it, and how the value is kept: "" when
// it is, else what the value should be.
struct Setting {
    const char* name;
    // Written in lower case, as ValueOf compares them with lowered text; the same holds for
    // `name`, which ReadSetting compares with a lowered key.
    std::vector<const char*> units;
    bool entryOnly;
    // Stores into `line` only once the value has passed its checks, so a refused value leaves what
    // the line already held.
    std::string (*keep)(std::string_view value, LevelsLine& line);
};
const Setting settings[] = {
    {"gain", {"db"}, true,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto gain = Number(value);
            if (!gain) return "the gain is a number of decibels, such as -4.5";
            if (*gain < gainLeastDb || *gain > gainMostDb)
                return "the gain lies outside -60..40 dB";
            line.sound.gainDb = *gain;
            return "";
        }},
    {"separation", {"%", "percent"}, false,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto percent = Number(value);
            // A fraction such as 62.5 is refused rather than rounded, so the cast to int below
            // loses nothing. 0 and 200 themselves pass.
            if (!percent || *percent != std::floor(*percent) || *percent < 0 || *percent > 200)
                return "the stereo separation is a whole percentage from 0 to 200";
            line.sound.separation = static_cast<int>(*percent);
            return "";
        }},
    {"interpolation", {}, false,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto filter = InterpolationNamed(Lower(value));
            if (!filter) return "the interpolation is none, linear, cubic or sinc";
            line.sound.interpolation = *filter;
            return "";
        }},
    {"amiga", {}, false,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto on = Switch(value);
            if (!on) return "amiga is on or off";
            line.sound.amiga = *on;
            return "";
        }},
    {"loudness", {"lufs", "lu"}, false,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto lufs = Number(value);
            if (!lufs) return "the loudness is a number of LUFS";
            line.measured.loudnessLufs = *lufs;
            return "";
        }},
    {"peak", {"dbfs", "db"}, false,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto dbfs = Number(value);
            if (!dbfs) return "the peak is a number of dBFS";
            line.measured.peakDbfs = *dbfs;
            return "";
        }},
    {"length", {}, false,
        [](std::string_view value, LevelsLine& line) -> std::string {
            auto seconds = Length(value);
            if (!seconds) return "the length is minutes:seconds, such as 3:12";
            line.measured.seconds = *seconds;
            return "";
        }},
};

// The value of a setting's words: the second word, without a unit of `units` right after the
// number ("80%", "-4.2dB"), or the second of three words whose third is such a unit.
std::optional<std::string_view> ValueOf(
    const std::vector<std::string_view>& words, const std::vector<const char*>& units)
{
    // Two words: the unit, if there is one, is joined to the number. The match is made on a
    // lowered copy but the cut on the original, so "-4.2dB" gives "-4.2". A word that is nothing
    // but the unit is left whole, and the number check then refuses it.
    if (words.size() == 2) {
        std::string lower = Lower(words[1]);
        for (std::string_view unit : units)
            if (lower.size() > unit.size()
                && lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0)
                return words[1].substr(0, words[1].size() - unit.size());
        return words[1];
    }
    // With three words the last must be one of the units: "gain -4.5 dB" gives "-4.5". A setting
    // without units, such as amiga, therefore never takes a third word.
    if (words.size() == 3)
        for (const char* unit : units)
            if (Lower(words[2]) == unit) return words[1];
    return std::nullopt;
}

// One setting of a line, or the reason it cannot be read.
std::string ReadSetting(std::string_view text, bool isEntry, LevelsLine& line)
{
    std::vector<std::string_view> words = Words(text);
    if (words.empty()) return "an empty setting";
    const std::string key = Lower(words[0]);
    // Collects the names passed on the way. It is used only after the loop finds no match, and by
    // then it lists the whole table.
    std::string known;
    for (const Setting& setting : settings) {
        known += (known.empty() ? "" : ", ") + std::string(setting.name);
        if (key != setting.name) continue;
        if (setting.entryOnly && !isEntry)
            return key + " belongs on an entry's line, not a category's";
        std::optional<std::string_view> value = ValueOf(words, setting.units);
        // A value in the wrong shape gets the same message as one out of range.
        std::string problem = value ? setting.keep(*value, line) : setting.keep("", line);
        return problem.empty() ? "" : "'" + std::string(text) + "': " + problem;
    }
    return "unknown setting '" + std::string(words[0]) + "' (known: " + known + ")";
}

std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    // A small negative such as -0.004 rounds to "-0.00"; the sign is dropped so that it reads as
    // zero.
    return std::string(text) == "-0.00" ? "0.00" : text;
}

std::string LengthText(double seconds)
{
    // Rounding comes before the split into minutes and seconds: 59.7 becomes 60 and prints "1:00",
    // where rounding the seconds alone would give "0:60".
    long whole = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

const char* InterpolationName(Interpolation interpolation)
{
    switch (interpolation) {
    case Interpolation::None: return "none";
    case Interpolation::Linear: return "linear";
    case Interpolation::Cubic: return "cubic";
    case Interpolation::Sinc: return "sinc";
    }
    // Reached only by a value outside the four enumerators, which is then named as sinc.
    return "sinc";
}

// Compares with InterpolationName's own words, so reading and writing share one spelling. A new
// filter needs a case there and a place in this list.
std::optional<Interpolation> InterpolationNamed(std::string_view name)
{
    for (Interpolation filter :
        {Interpolation::None, Interpolation::Linear, Interpolation::Cubic, Interpolation::Sinc})
        if (Lower(name) == InterpolationName(filter)) return filter;
    return std::nullopt;
}

bool LevelsCanName(std::string_view category, std::string_view entry)
{
    // Refuses what ReadLevels would split or trim: a colon ends the name, a slash parts category
    // from entry, and outer spaces are cut off. An empty entry is allowed, as it means the
    // category's own line.
    auto fits = [](std::string_view name) {
        return !name.empty() && name.find_first_of(":\r\n/") == name.npos && Trimmed(name) == name;
    };
    return fits(category) && (entry.empty() || fits(entry));
}

const LevelsLine* Levels::Find(std::string_view category, std::string_view entry) const
{
    // Names match byte for byte, so "Chip" and "chip" are two categories, unlike setting words,
    // whose case is ignored. The pointer returned is into `lines` and may dangle once a line is
    // appended.
    for (const LevelsLine& line : lines)
        if (line.category == category && line.entry == entry) return &line;
    return nullptr;
}

LevelsLine& Levels::Add(std::string_view category, std::string_view entry)
{
    // Find is const and shared with readers; this method is not, so casting the const away from
    // its own element is allowed. The reference holds until a later append moves the lines.
    if (const LevelsLine* found = Find(category, entry)) return const_cast<LevelsLine&>(*found);
    lines.push_back({std::string(category), std::string(entry), {}, {}});
    return lines.back();
}

LevelsSound Levels::SoundFor(std::string_view category, std::string_view entry) const
{
    LevelsSound sound;
    // The category's settings come first and the entry's then replace them one by one. With "Chip:
    // separation 60" and "Chip/a.mod: gain -4.20 dB" the result holds both.
    if (const LevelsLine* own = Find(category, "")) sound = own->sound;
    if (const LevelsLine* own = Find(category, entry)) {
        const LevelsSound& e = own->sound;
        if (e.gainDb) sound.gainDb = e.gainDb;
        if (e.separation) sound.separation = e.separation;
        if (e.interpolation) sound.interpolation = e.interpolation;
        // Tests whether the switch is set, not whether it is on, so an entry's "amiga off" does
        // override its category's "amiga on".
        if (e.amiga) sound.amiga = e.amiga;
    }
    return sound;
}

Levels ReadLevels(std::string_view text)
{
    Levels levels;
    // Must come before the split into lines, or the mark's bytes would become part of the first
    // line's name.
    SkipByteOrderMark(text);
    for (const auto [number, line] : ListLines(text)) {
        auto problem = [&](std::string what) {
            levels.problems.push_back({number, std::move(what)});
        };
        // The first colon ends the name; later ones, as in "length 3:12", stay with the settings.
        size_t colon = line.find(':');
        if (colon == line.npos) {
            problem("no ':' after the name: not read");
            continue;
        }
        std::string_view name = Trimmed(line.substr(0, colon));
        size_t slash = name.find('/');
        // Without a slash `slash` is npos and substr takes the whole name, which makes this a
        // category's line.
        std::string_view category = Trimmed(name.substr(0, slash));
        std::string_view entry = slash == name.npos ? "" : Trimmed(name.substr(slash + 1));
        // "Chip/" is refused here; with its empty entry it would otherwise pass for the line of
        // the category Chip.
        if (category.empty() || (slash != name.npos && entry.empty())) {
            problem("no category or entry named before ':': not read");
            continue;
        }
        // Keeps each name once in `lines`, as Find relies on. The first line holds its place even
        // when some of its settings were left out.
        if (levels.Find(category, entry)) {
            problem("'" + std::string(name) + "' is listed again: only its first line is read");
            continue;
        }
        LevelsLine read{std::string(category), std::string(entry), {}, {}};
        std::string_view settings = line.substr(colon + 1);
        while (true) {
            size_t comma = settings.find(',');
            std::string_view setting = Trimmed(settings.substr(0, comma));
            // An empty piece is reported only when a comma follows it: "amiga on,,separation 60"
            // gives a problem, while a bare "Chip:" or a comma at the end of the line does not.
            if (!setting.empty() || comma != settings.npos) {
                // A bad setting costs only itself: the loop goes on, and the line is kept with the
                // rest. When a setting is repeated, the last one that can be read wins.
                std::string why = ReadSetting(setting, !entry.empty(), read);
                if (!why.empty()) problem(why + ": left out");
            }
            if (comma == settings.npos) break;
            settings.remove_prefix(comma + 1);
        }
        levels.lines.push_back(std::move(read));
    }
    return levels;
}

bool ReadLevelsFile(const char* path, Levels& levels, std::string& error)
{
    std::string text;
    if (!ReadWholeFile(path, text, error)) return false;
    // Assigned only after a successful read, so on failure `levels` keeps its old content. Lines
    // that could not be understood still give true and are found in `levels.problems`.
    levels = ReadLevels(text);
    return true;
}

std::string FormatLevels(const Levels& levels, double targetLufs)
{
    // The text is built from `levels` alone: comments added by hand, and whatever the reader left
    // out, do not survive reading and writing back.
    std::string text
        = "# How each entry of this voting folder plays: vexomir-ballot make and levels\n"
          "# write it, the program reads it at each entry's start. Edit freely.\n"
          "#\n"
          "# CATEGORY/ENTRY: gain DB  the entry plays that much louder (or, below 0,\n"
          "#   quieter); loudness, peak and length are what was measured, for reading.\n"
          "#   Measured to reach "
        + Fixed(targetLufs)
        + " LUFS (EBU R128), never past clipping. An entry\n"
          "#   without a gain plays as its module is.\n"
          "# CATEGORY: separation PERCENT (0..200), interpolation none|linear|cubic|sinc,\n"
          "#   amiga on|off (Amiga resampler for MOD): how the category sounds; also on an\n"
          "#   entry's line, for that entry. What is left out plays as the program's own.\n";
    std::string lastCategory;
    for (const LevelsLine& line : levels.lines) {
        // A blank line goes before each change of category, the first included. Lines are written
        // in their stored order, not sorted, so a category whose lines lie apart forms several
        // blocks.
        if (line.category != lastCategory) text += "\n";
        lastCategory = line.category;
        std::vector<std::string> settings;
        const LevelsSound& s = line.sound;
        const LevelsMeasured& m = line.measured;
        if (s.gainDb) settings.push_back("gain " + Fixed(*s.gainDb) + " dB");
        if (s.separation) settings.push_back("separation " + std::to_string(*s.separation) + "%");
        if (s.interpolation)
            settings.push_back(std::string("interpolation ") + InterpolationName(*s.interpolation));
        if (s.amiga) settings.push_back(std::string("amiga ") + (*s.amiga ? "on" : "off"));
        if (m.loudnessLufs) settings.push_back("loudness " + Fixed(*m.loudnessLufs) + " LUFS");
        if (m.peakDbfs) settings.push_back("peak " + Fixed(*m.peakDbfs) + " dBFS");
        // Whole seconds only: 191.6 is written as 3:12 and reads back as 192.
        if (m.seconds) settings.push_back("length " + LengthText(*m.seconds));
        text += line.entry.empty() ? line.category : line.category + "/" + line.entry;
        text += ":";
        // A line with nothing set comes out as just its name and a colon, which ReadLevels accepts
        // without a problem.
        for (size_t i = 0; i < settings.size(); ++i) text += (i ? ", " : " ") + settings[i];
        text += "\n";
    }
    return text;
}
