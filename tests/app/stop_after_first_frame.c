/* Preloaded into the program by the first-frame test: the process stops itself (SIGSTOP) right
   after it has put its first frame on the screen, so that the test can look at that frame.
   With FIRST_FRAME_STOP=before it stops just before, with nothing of its face shown yet. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static int shown;
    int (*real)(SDL_Window*, const SDL_Rect*, int) = (int (*)(
        SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    const char* when = getenv("FIRST_FRAME_STOP");
    const int before = when && strcmp(when, "before") == 0;
    if (before && !shown) raise(SIGSTOP);
    int result = real(window, rects, count);
    if (!before && !shown) raise(SIGSTOP);
    ++shown;
    return result;
}
