// Showing a window on X11: the map request and a bounded wait for the window manager to act
// on it.
//
// SDL makes the request and then waits for the window to be mapped, without end. A window
// manager frames and maps a window when it handles the request, but one that is still starting
// (a program started at login) may keep the request in its own queue until some later event
// wakes it: openbox does, and the window never appears. So the layer makes the request itself,
// repeats it while the window stays unmapped (a repeated request is such a later event, and
// asks for nothing new), and gives up after a bound instead of hanging with no window.
#include "layer.h"

#include <SDL_syswm.h>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <poll.h>

namespace {

constexpr Uint64 mapBoundMs = 30000;  // a window manager that has not mapped it by then will not
constexpr Uint64 mapRepeatMs = 1000;  // the request again, while the window is still unmapped
constexpr int mapCheckMs = 50;        // the state is read again at least this often

using MapRaisedFunction = int (*)(Display*, Window);
using AttributesFunction = Status (*)(Display*, Window, XWindowAttributes*);
using FlushFunction = int (*)(Display*);

bool Mapped(AttributesFunction attributes, Display* display, Window window)
{
    XWindowAttributes state;
    return attributes(display, window, &state) && state.map_state != IsUnmapped;
}

}  // namespace

MapResult MapX11Window(HWND window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* xlib = SdlXlib();
    if (!xlib || !SDL_GetWindowWMInfo(window->sdl.get(), &info) || info.subsystem != SDL_SYSWM_X11)
        return MapResult::LeftToSdl;
    auto mapRaised = reinterpret_cast<MapRaisedFunction>(dlsym(xlib, "XMapRaised"));
    auto attributes = reinterpret_cast<AttributesFunction>(dlsym(xlib, "XGetWindowAttributes"));
    auto flush = reinterpret_cast<FlushFunction>(dlsym(xlib, "XFlush"));
    if (!mapRaised || !attributes || !flush) return MapResult::LeftToSdl;

    Display* display = info.info.x11.display;
    const Window x11Window = info.info.x11.window;
    const Uint64 start = SDL_GetTicks64();
    Uint64 requested = start;
    mapRaised(display, x11Window);
    flush(display);
    // Each check is a round trip, which also takes in whatever the server sent meanwhile, so
    // the poll below never returns at once for data already read.
    while (!Mapped(attributes, display, x11Window)) {
        if (TheLayer().displayLost) return MapResult::Failed;
        const Uint64 now = SDL_GetTicks64();
        if (now - start >= mapBoundMs) {
            std::fprintf(stderr,
                "%s: the window manager did not show the window within %d seconds; the "
                "program ends\n",
                program_invocation_short_name, static_cast<int>(mapBoundMs / 1000));
            return MapResult::Failed;
        }
        if (now - requested >= mapRepeatMs) {
            mapRaised(display, x11Window);
            flush(display);
            requested = now;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, mapCheckMs);
    }
    return MapResult::Mapped;
}
