/* Preloaded into the program by the first-frame test: the process stops itself (SIGSTOP) right
   after it has put its first frame on the screen, so that the test can look at that frame. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static int shown;
    int (*real)(SDL_Window*, const SDL_Rect*, int) = (int (*)(
        SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = real(window, rects, count);
    if (!shown++) raise(SIGSTOP);
    return result;
}
