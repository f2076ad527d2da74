/* A preload library for the benchmarks: after each frame an SDL program presents it appends
   "f <CLOCK_MONOTONIC ns>" to the file named by FRAME_CLOCK_LOG, "a <ns>" when its audio
   callback fills the first sounding buffer after silence, "h <ns>" when a window has been
   hidden (SDL waits for the X server to unmap it), "s <ns>" after a rename (the ballot's
   save ends with one) and "c <ns>" when an audio device has been closed. The program is not
   changed. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int logFd = -2;

static void Stamp(char kind)
{
    if (logFd == -2) {
        const char* path = getenv("FRAME_CLOCK_LOG");
        logFd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (logFd < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[48];
    int length = snprintf(
        line, sizeof line, "%c %lld\n", kind, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    /* One small O_APPEND write a stamp, so the reader never sees half a line. */
    if (write(logFd, line, (size_t)length) < 0) logFd = -1;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int SDL_UpdateWindowSurface(SDL_Window* window)
{
    int result = REAL(SDL_UpdateWindowSurface)(window);
    Stamp('f');
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    int result = REAL(SDL_UpdateWindowSurfaceRects)(window, rects, count);
    Stamp('f');
    return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    REAL(SDL_RenderPresent)(renderer);
    Stamp('f');
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    REAL(SDL_GL_SwapWindow)(window);
    Stamp('f');
}

/* One audio device is assumed: the program under test opens one at a time. */
static SDL_AudioCallback realCallback;
static Uint8 silence;
static int sounding;

static void SDLCALL StampedCallback(void* userdata, Uint8* stream, int length)
{
    realCallback(userdata, stream, length);
    int nowSounding = 0;
    for (int i = 0; i < length && !nowSounding; ++i) nowSounding = stream[i] != silence;
    if (nowSounding && !sounding) Stamp('a');
    sounding = nowSounding;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int isCapture,
    const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowedChanges)
{
    SDL_AudioSpec wanted = *desired;
    if (wanted.callback) {
        realCallback = wanted.callback;
        wanted.callback = StampedCallback;
        sounding = 0;
    }
    SDL_AudioSpec got;
    SDL_AudioDeviceID id
        = REAL(SDL_OpenAudioDevice)(device, isCapture, &wanted, &got, allowedChanges);
    silence = got.silence;
    if (obtained) *obtained = got;
    return id;
}

void SDL_HideWindow(SDL_Window* window)
{
    REAL(SDL_HideWindow)(window);
    Stamp('h');
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID device)
{
    REAL(SDL_CloseAudioDevice)(device);
    Stamp('c');
}

int rename(const char* from, const char* to)
{
    int result = REAL(rename)(from, to);
    Stamp('s');
    return result;
}
