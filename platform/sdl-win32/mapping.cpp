// Showing a window on X11: the map request and a bounded wait for the window manager to act
// on it; and the window's icon, given straight from its image.
//
// SDL makes the request and then waits for the window to be mapped, without end. A window
// manager frames and maps a window when it handles the request, but one that is still starting
// (a program started at login) may keep the request in its own queue until some later event
// wakes it: openbox does, and the window never appears. So the layer makes the request itself,
// repeats it while the window stays unmapped (a repeated request is such a later event, and
// asks for nothing new), and gives up after a bound instead of hanging with no window.
#include "layer.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <poll.h>
#include <vector>

namespace {

constexpr Uint64 mapBoundMs = 30000;  // a window manager that has not mapped it by then will not
constexpr Uint64 mapRepeatMs = 1000;  // the request again, while the window is still unmapped
constexpr int mapCheckMs = 50;        // the state is read again at least this often

using MapRaisedFunction = int (*)(Display*, Window);
using AttributesFunction = Status (*)(Display*, Window, XWindowAttributes*);
using FlushFunction = int (*)(Display*);
using InternAtomFunction = Atom (*)(Display*, const char*, Bool);
using ChangePropertyFunction
    = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);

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

// SDL keeps a converted copy of a window's icon for as long as the window lives (a quarter of
// a megabyte for 256 x 256), which it never needs again: on X11 the layer sets the property
// itself, from the bound image, and the list it sends is freed at once.
bool SetX11Icon(HWND window, const SDL_Surface* icon)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* xlib = SdlXlib();
    if (!xlib || !SDL_GetWindowWMInfo(window->sdl.get(), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    const SDL_Palette* palette = icon->format->palette;
    if (!palette || icon->format->BytesPerPixel != 1) return false;  // a bound image's form only
    auto internAtom = reinterpret_cast<InternAtomFunction>(dlsym(xlib, "XInternAtom"));
    auto changeProperty = reinterpret_cast<ChangePropertyFunction>(dlsym(xlib, "XChangeProperty"));
    auto flush = reinterpret_cast<FlushFunction>(dlsym(xlib, "XFlush"));
    if (!internAtom || !changeProperty || !flush) return false;
    // Xlib takes a property of 32-bit items as longs.
    std::vector<unsigned long> items;
    items.reserve(2 + static_cast<std::size_t>(icon->w) * static_cast<std::size_t>(icon->h));
    items.push_back(static_cast<unsigned long>(icon->w));
    items.push_back(static_cast<unsigned long>(icon->h));
    unsigned long colours[256] = {};
    for (int i = 0; i < palette->ncolors && i < 256; ++i) {
        const SDL_Color& c = palette->colors[i];
        colours[i] = static_cast<unsigned long>(c.a) << 24 | static_cast<unsigned long>(c.r) << 16
            | static_cast<unsigned long>(c.g) << 8 | c.b;
    }
    for (int y = 0; y < icon->h; ++y) {
        const auto* row = static_cast<const Uint8*>(icon->pixels) + y * icon->pitch;
        for (int x = 0; x < icon->w; ++x) items.push_back(colours[row[x]]);
    }
    Display* display = info.info.x11.display;
    changeProperty(display, info.info.x11.window, internAtom(display, "_NET_WM_ICON", False),
        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
        static_cast<int>(items.size()));
    flush(display);
    return true;
}
