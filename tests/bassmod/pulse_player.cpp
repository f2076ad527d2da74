// The music layer driven line by line from stdin, for the sound-server test: it writes its
// modules into FOLDER, then answers each command with "done COMMAND" on stdout.
//   load NAME      tone (440 Hz, silent from about 12.6 s to its end at 25 s) or silent
//   play | stop | seek SECONDS | position (prints "position SECONDS" first) | quit
#include "ModWriter.h"
#include "bassmod.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool Save(const modwriter::Module& module, const std::string& path)
{
    std::string error;
    if (modwriter::Save(module, path, error)) return true;
    std::fprintf(stderr, "pulse_player: %s: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: pulse_player FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    modwriter::Module tone = modwriter::MakeTone("Tone", 440, 40);
    tone.patterns[20].At(0, 0) = modwriter::Cell{0, 0, 0xC, 0};  // volume 0 from pattern 20 on
    if (!Save(tone, folder + "/tone.mod")
        || !Save(modwriter::MakeTone("Silent", 440, 1, 0), folder + "/silent.mod"))
        return 1;
    if (!BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL)) return 1;
    constexpr unsigned flags = BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, argument;
        words >> command >> argument;
        bool ok = true;
        if (command == "load")
            ok = BASSMOD_MusicLoad(0, (folder + "/" + argument + ".mod").c_str(), 0, 0, flags);
        else if (command == "play")
            ok = BASSMOD_MusicPlay();
        else if (command == "stop")
            ok = BASSMOD_MusicStop();
        else if (command == "seek")
            ok = BASSMOD_MusicSetPositionSeconds(std::stod(argument));
        else if (command == "position")
            std::printf("position %.3f\n", BASSMOD_MusicGetPositionSeconds());
        else if (command == "quit")
            break;
        else
            ok = false;
        std::printf("%s %s\n", ok ? "done" : "failed", line.c_str());
        std::fflush(stdout);
    }
    BASSMOD_Free();
    return 0;
}
