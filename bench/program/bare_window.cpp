// The start-up floor for this stack: an SDL2 program that opens a borderless 464 x 481 window
// at (0, 0), blits one BMP into it and waits for events until it is closed.
// Usage: bare_window IMAGE.bmp
#include <SDL.h>
#include <cstdio>
#include <memory>

namespace {
struct SdlSession {
    bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    ~SdlSession() { SDL_Quit(); }
};
struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_window IMAGE.bmp\n");
        return 2;
    }
    // A blit needs no GPU: the X11 shared-memory surface skips loading GL, which costs far more
    // start-up time and memory than the window itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SdlSession sdl;
    if (!sdl.ok) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow("bare_window", 0, 0, 464, 481, SDL_WINDOW_BORDERLESS));
    std::unique_ptr<SDL_Surface, SurfaceDeleter> image(SDL_LoadBMP(argv[1]));
    if (!window || !image) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window.get());
    if (!screen) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_BlitSurface(image.get(), nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window.get());

    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(window.get());
    }
    return 0;
}
