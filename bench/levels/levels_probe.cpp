// Plays one track of the voting folder it runs in the way the program does (the play list over
// the music layer, with levels.txt when the folder has one) until SDL's disk driver has captured
// SECONDS of it. Usage: levels_probe TRACK SECONDS (SDL_DISKAUDIOFILE names the capture;
// SDL_DISKAUDIODELAY=0 renders as fast as the machine can).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "PlayList.h"
#include "bassmod.h"

int main(int argc, char** argv)
{
    const char* capture = std::getenv("SDL_DISKAUDIOFILE");
    if (argc != 3 || !capture) {
        std::fprintf(stderr, "usage: SDL_DISKAUDIOFILE=FILE levels_probe TRACK SECONDS\n");
        return 2;
    }
    const auto bytes = static_cast<std::uintmax_t>(std::atof(argv[2]) * 44100) * 4;
    BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL);
    PlayList list;
    BuildPlayList(list);
    list.currentTrack = std::atoi(argv[1]);
    if (list.currentTrack < 0 || list.currentTrack >= list.trackCount) return 2;
    LoadCurrentTrack(list);
    StartPlayback(list);
    std::error_code error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::filesystem::file_size(capture, error) < bytes || error) {
        if (std::chrono::steady_clock::now() > deadline) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    BASSMOD_Free();
    FreePlayList(list);
    return 0;
}
