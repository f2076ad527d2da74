// The modwriter command: writes test tones and the demo tunes as ProTracker MOD files, and
// modules of texts as IT files.
#include "ModWriter.h"
#include "Paths.h"
#include "TextModule.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Printed by Usage to stderr. The ranges here repeat the limits that Tone and Tune check, so a
// changed limit has to be changed here and in their error messages too.
const char usage[]
    = "usage: modwriter tone FILE TITLE FREQ_HZ [PATTERNS [VOLUME]]\n"
      "                                          a sine at FREQ_HZ (sample volume 0..64, 64)\n"
      "       modwriter tune NAME FILE [CHANNELS]           one demo tune (4..32 channels)\n"
      "       modwriter tunes DIR                           every demo tune as DIR/<name>.mod\n"
      "       modwriter list                                names and titles of the demo tunes\n"
      "       modwriter texts FILE [--title T] [--artist A] [--message M] [--sample NAME]...\n"
      "                       [--instrument NAME]...        an IT module of these texts\n"
      "TITLE is UTF-8, stored as Latin-1 (at most 20 bytes); the texts' bytes are kept.\n";

// Returns the exit status for a wrong command line, so that a command can end with "return
// Usage()". Status 1 is kept for files that cannot be written.
int Usage()
{
    std::fputs(usage, stderr);
    return 2;
}

// Accepts the text only when strtod consumes all of it: "4x" stops at the x, and an empty text
// leaves end at its start. NaN fails both comparisons. The value is overwritten even when the
// result is false, so callers must not go on with it then.
bool ParseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// Turns the outcome of Save into an exit status, 0 or 1, which the commands pass on to main.
int Write(const modwriter::Module& module, const std::string& path)
{
    std::string error;
    if (modwriter::Save(module, path, error)) return 0;
    std::fprintf(stderr, "modwriter: cannot write %s: %s\n", path.c_str(), error.c_str());
    return 1;
}

int Tone(int argc, char** argv)
{
    // The defaults for arguments left out; each is overwritten only when argc shows that its
    // argument is there.
    double frequency = 0, patterns = 1, volume = 64;
    if (argc < 5 || argc > 7) return Usage();
    if (!ParseNumber(argv[4], 20, 8000, frequency)) {
        std::fprintf(stderr, "modwriter: frequency must be 20 to 8000 Hz, not %s\n", argv[4]);
        return 2;
    }
    // The number is parsed as a double and compared with its whole part, so 2.5 is refused while 2
    // and 2.0 pass. The range check comes first and keeps the cast to int within bounds.
    if (argc >= 6
        && (!ParseNumber(argv[5], 1, modwriter::maxPatterns, patterns)
            || patterns != static_cast<int>(patterns))) {
        std::fprintf(
            stderr, "modwriter: patterns must be a whole number from 1 to 64, not %s\n", argv[5]);
        return 2;
    }
    if (argc == 7 && (!ParseNumber(argv[6], 0, 64, volume) || volume != static_cast<int>(volume))) {
        std::fprintf(
            stderr, "modwriter: volume must be a whole number from 0 to 64, not %s\n", argv[6]);
        return 2;
    }
    return Write(modwriter::MakeTone(modwriter::Utf8ToLatin1(argv[3]), frequency,
                     static_cast<int>(patterns), static_cast<int>(volume)),
        argv[2]);
}

int UnknownTune(const char* name)
{
    std::fprintf(stderr, "modwriter: no demo tune called %s (see modwriter list)\n", name);
    return 2;
}

int Tune(int argc, char** argv)
{
    double channels = 4;
    if (argc < 4 || argc > 5) return Usage();
    if (argc == 5
        && (!ParseNumber(argv[4], 4, modwriter::maxChannels, channels)
            || channels != static_cast<int>(channels))) {
        std::fprintf(
            stderr, "modwriter: channels must be a whole number from 4 to 32, not %s\n", argv[4]);
        return 2;
    }
    // An empty result means the name is unknown. It is tested before Write, so a mistyped name
    // creates no file.
    std::optional<modwriter::Module> module
        = modwriter::MakeDemoTune(argv[2], static_cast<int>(channels));
    if (!module) return UnknownTune(argv[2]);
    return Write(*module, argv[3]);
}

int Tunes(int argc, char** argv)
{
    if (argc != 3) return Usage();
    std::string dir = argv[2];
    // An existing directory is fine, so the command can be repeated over its own output. mkdir
    // makes only the last part of the path; missing parents are an error.
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(
            stderr, "modwriter: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    // The names come from the list of tunes itself, so the result is dereferenced without the
    // check that Tune needs. The first failed write ends the loop with its status, and the files
    // written before it stay.
    for (const modwriter::TuneInfo& info : modwriter::DemoTunes())
        if (int status = Write(*modwriter::MakeDemoTune(info.name),
                JoinPath(dir, std::string(info.name) + ".mod")))
            return status;
    return 0;
}

int List(int argc)
{
    if (argc != 2) return Usage();
    for (const modwriter::TuneInfo& info : modwriter::DemoTunes())
        std::printf("%-20s %-20s %s\n", info.name, info.title, info.style);
    return 0;
}

int Texts(int argc, char** argv)
{
    if (argc < 3) return Usage();
    modwriter::TextModule module;
    // Options come in pairs of name and value from argv[3] on. A value is taken as it stands, even
    // if it starts with dashes.
    for (int i = 3; i < argc; i += 2) {
        std::string option = argv[i];
        if (i + 1 == argc) return Usage();
        std::string value = argv[i + 1];
        // A repeated title, artist or message replaces the earlier one, while samples and
        // instruments add up in the order given, which becomes their order in the file.
        if (option == "--title")
            module.title = value;
        else if (option == "--artist")
            module.artist = value;
        else if (option == "--message")
            module.message = value;
        else if (option == "--sample")
            module.samples.push_back(value);
        else if (option == "--instrument")
            module.instruments.push_back(value);
        else
            return Usage();
    }
    std::string error;
    if (modwriter::SaveTexts(module, argv[2], error)) return 0;
    std::fprintf(stderr, "modwriter: cannot write %s: %s\n", argv[2], error.c_str());
    return 1;
}

}  // namespace

// The commands get the whole argv, so their indices count from the program name: argv[1] is the
// command and argv[2] its first argument.
int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "tone") return Tone(argc, argv);
    if (command == "tune") return Tune(argc, argv);
    if (command == "tunes") return Tunes(argc, argv);
    if (command == "list") return List(argc);
    if (command == "texts") return Texts(argc, argv);
    return Usage();
}
