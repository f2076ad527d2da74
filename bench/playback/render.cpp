// Drives the music layer for the benchmark and prints one figure. Start at main().
//   bassmod_bench render FILE SECONDS   CPU seconds spent rendering SECONDS of music through SDL,
//                                       by the whole process and inside the layer's audio
//                                       callback (run with the disk driver at no delay)
//   bassmod_bench play FILE SECONDS     CPU share while playing in real time, idle CPU share
//                                       before Play, Play's latency and how long BASSMOD_Free
//                                       takes after playing (disk driver, real time)
//   bassmod_bench load FILE COUNT       milliseconds of the first load with the decode its first
//                                       Play does, then of COUNT loads of the same file after
//                                       BASSMOD_MusicFree (a Stop's reload)
#include "bassmod.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The layer's own callback, timed in CPU time of the audio thread: what the layer costs apart
// from the driver's sleeping and writing.
SDL_AudioCallback layerCallback = nullptr;
std::atomic<long long> callbackNanoseconds{0};

long long ThreadCpuNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000ll + now.tv_nsec;
}

void SDLCALL TimedCallback(void* user, Uint8* stream, int bytes)
{
    long long start = ThreadCpuNanoseconds();
    layerCallback(user, stream, bytes);
    callbackNanoseconds += ThreadCpuNanoseconds() - start;
}

double CpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long long CapturedBytes(const char* path)
{
    struct stat info;
    return path && stat(path, &info) == 0 ? info.st_size : 0;
}

// Waits until the disk driver's file holds `bytes`, polling lightly.
void WaitForBytes(const char* path, long long bytes)
{
    while (CapturedBytes(path) < bytes) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool Start(const char* file)
{
    BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL);
    if (BASSMOD_MusicLoad(0, file, 0, 0, BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP) == 1)
        return true;
    std::fprintf(stderr, "bassmod_bench: %s is not a module\n", file);
    return false;
}

int Render(const char* file, double seconds)
{
    const char* capture = std::getenv("SDL_DISKAUDIOFILE");
    if (!Start(file)) return 1;
    BASSMOD_MusicPlay();
    WaitForBytes(capture, static_cast<long long>(seconds * 44100) * 4);
    BASSMOD_MusicStop();
    BASSMOD_Free();
    std::printf("%.4f %.4f\n", CpuSeconds(), static_cast<double>(callbackNanoseconds.load()) / 1e9);
    return 0;
}

int Play(const char* file, double seconds)
{
    const char* capture = std::getenv("SDL_DISKAUDIOFILE");
    if (!Start(file)) return 1;
    double idleFrom = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double idle = CpuSeconds() - idleFrom;

    long long before = CapturedBytes(capture);
    auto pressed = Clock::now();
    double playFrom = CpuSeconds();
    BASSMOD_MusicPlay();
    WaitForBytes(capture, before + 1);
    double latency = std::chrono::duration<double>(Clock::now() - pressed).count();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double playing = CpuSeconds() - playFrom;
    BASSMOD_MusicStop();
    auto freeing = Clock::now();
    BASSMOD_Free();
    double freed = std::chrono::duration<double>(Clock::now() - freeing).count();
    std::printf("%.4f %.4f %.4f %.4f\n", 100 * playing / seconds, 100 * idle / seconds,
        1000 * latency, 1000 * freed);
    return 0;
}

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

int Load(const char* file, int count)
{
    BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL);
    auto start = Clock::now();
    if (!BASSMOD_MusicLoad(
            0, file, 0, 0, BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET)) {
        std::fprintf(stderr, "bassmod_bench: %s is not a module\n", file);
        return 1;
    }
    // A load reads the title and length; the samples are decoded at the first Play or seek.
    BASSMOD_MusicSetPositionSeconds(0);
    std::printf("%.3f", Milliseconds(start));
    for (int i = 0; i < count; ++i) {
        start = Clock::now();
        BASSMOD_MusicFree();
        BASSMOD_MusicLoad(
            0, file, 0, 0, BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET);
        std::printf(" %.3f", Milliseconds(start));
    }
    std::printf("\n");
    BASSMOD_Free();
    return 0;
}

}  // namespace

// Stands in for SDL's own (found with RTLD_NEXT) to put the timer around the layer's callback.
extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int capture,
    const SDL_AudioSpec* wanted, SDL_AudioSpec* obtained, int changes)
{
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static Open sdlOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    SDL_AudioSpec timed = *wanted;
    layerCallback = wanted->callback;
    timed.callback = TimedCallback;
    return sdlOpen(device, capture, &timed, obtained, changes);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "load") == 0) return Load(argv[2], std::atoi(argv[3]));
    double seconds = argc == 4 ? std::atof(argv[3]) : 0;
    if (seconds <= 0) {
        std::fputs("usage: bassmod_bench render|play FILE SECONDS, or load FILE COUNT\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "render") == 0) return Render(argv[2], seconds);
    if (std::strcmp(argv[1], "play") == 0) return Play(argv[2], seconds);
    std::fputs("usage: bassmod_bench render|play FILE SECONDS\n", stderr);
    return 2;
}
