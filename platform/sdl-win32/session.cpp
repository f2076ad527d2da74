// The end of the user's session: SIGTERM, SIGINT, SIGHUP and the loss of the X connection all
// become one WM_CLOSE for each window, so the program's own shutdown runs before the process ends.
#include "layer.h"

#include <SDL_syswm.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

sigset_t SessionSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

void PushSessionEvent(int code)
{
    SDL_Event event{};
    event.type = TheLayer().sessionEvent;
    event.user.code = code;
    SDL_PushEvent(&event);
}

// Xlib calls this when a connection to the server breaks (at logout), for each of SDL's
// connections; its default prints and exits at once. The windows are closed here instead, with
// the program's own WM_CLOSE and WM_DESTROY handling, and then the process ends: the program
// would leave its loop now, and nothing after it can use the display.
int OnDisplayLost(Display*)
{
    Layer& layer = TheLayer();
    static bool closing = false;
    layer.displayLost = true;
    // Another thread (a wake-up from the signal thread) waits here while the main one finds
    // the loss on its own connection.
    if (!pthread_equal(pthread_self(), layer.mainThread))
        for (;;) pause();
    if (closing) return 0;  // a second connection failing during the close: let Xlib go on
    closing = true;
    layer.closeRequested = true;
    // The loss may surface inside a window's own destruction (a close begun just before the
    // server went away): that window has had its WM_DESTROY, so only the others are closed.
    auto notDestroying = [](const std::unique_ptr<HWND__>& w) { return !w->destroying; };
    for (;;) {
        auto live = std::find_if(layer.windows.begin(), layer.windows.end(), notDestroying);
        if (live == layer.windows.end()) break;
        HWND window = live->get();
        SendToWindow(window, WM_CLOSE, 0, 0);
        DestroyWindow(window);  // in case WM_CLOSE did not
    }
    // Not exit(): its destructors would tear down SDL state (and a window half destroyed)
    // through a connection that is gone. Everything the program had to write is written.
    std::fflush(nullptr);
    _exit(layer.quitPosted ? layer.quitCode : 0);
}

XErrorHandler errorHandlerBefore = nullptr;
// X_SendEvent of <X11/Xproto.h>, which cannot be included beside the layer's own BOOL.
constexpr unsigned char sendEventRequest = 25;

// SDL wakes its own wait for events by sending an event to the window over a connection of its
// own. When the window is destroyed on the main connection just then, the server may take the
// destruction first and answer BadWindow, which Xlib's default would turn into an exit with
// status 1 at the end of a close that went well. Nothing was lost: that error is dropped, any
// other goes where it went before.
int OnXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == sendEventRequest) return 0;
    return errorHandlerBefore ? errorHandlerBefore(display, error) : 0;
}

}  // namespace

void BlockSessionSignals()
{
    const sigset_t signals = SessionSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a vanished X server must fail, not kill the program before it could save.
    std::signal(SIGPIPE, SIG_IGN);
}

void StartSessionWatch()
{
    // The signals stay blocked in every thread; this one takes them one at a time.
    std::thread([] {
        const sigset_t signals = SessionSignals();
        int signal = 0;
        while (sigwait(&signals, &signal) == 0) PushSessionEvent(signal);
    }).detach();
}

// The libX11 that SDL uses: SDL links it, or loads it at run time (as the portable program's SDL
// does), so the layer calls it through here and needs no libX11 of its own to start. Loaded
// ahead of SDL when there is an X display, so the error filter can go in before SDL's video.
void* SdlXlib()
{
    static void* xlib
        = SDL_getenv("DISPLAY") ? dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL) : nullptr;
    return xlib;
}

void WatchDisplay()
{
    TheLayer().mainThread = pthread_self();
    using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (void* xlib = SdlXlib())
        if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
            set(OnDisplayLost);
}

// Before SDL's video starts: SDL keeps the handler it finds and puts it back when its video
// ends, just before it closes its connections, where the late BadWindow answer can still come.
void FilterXErrors()
{
    void* xlib = SdlXlib();
    if (!xlib || errorHandlerBefore) return;
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler")))
        errorHandlerBefore = set(OnXError);
}

void HandleSessionEvent()
{
    Layer& layer = TheLayer();
    if (layer.closeRequested) return;  // once: further signals change nothing
    layer.closeRequested = true;
    if (layer.windows.empty()) {
        PostQuitMessage(0);
        return;
    }
    for (auto& window : layer.windows) PostMessageA(window.get(), WM_CLOSE, 0, 0);
}
