// The end of the user's session: SIGTERM, SIGINT, SIGHUP and the loss of the X connection all
// become one WM_CLOSE for each window, so the program's own shutdown runs before the process ends.
#include "Layer.h"

#include <SDL_syswm.h>

#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

sigset_t SessionSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

void PushSessionEvent(int code) {
    SDL_Event event{};
    event.type = TheLayer().sessionEvent;
    event.user.code = code;
    SDL_PushEvent(&event);
}

// Xlib calls this when the server goes away (logout); its default prints and exits at once.
int OnDisplayLost(Display*) {
    TheLayer().displayLost = true;
    return 0;
}

// Returning from here, instead of Xlib's exit(), leaves the connection dead but the program
// running: the pushed event wakes GetMessageA, which closes the windows.
void OnDisplayLostExit(Display*, void*) {
    TheLayer().displayLost = true;
    PushSessionEvent(0);
}

}  // namespace

void BlockSessionSignals() {
    const sigset_t signals = SessionSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a vanished X server must fail, not kill the program before it could save.
    std::signal(SIGPIPE, SIG_IGN);
}

void StartSessionWatch() {
    // The signals stay blocked in every thread; this one takes them one at a time.
    std::thread([] {
        const sigset_t signals = SessionSignals();
        int signal = 0;
        while (sigwait(&signals, &signal) == 0) PushSessionEvent(signal);
    }).detach();
}

void WatchDisplay(HWND window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdl.get(), &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(OnDisplayLost);
    XSetIOErrorExitHandler(info.info.x11.display, OnDisplayLostExit, nullptr);
}

void HandleSessionEvent() {
    Layer& layer = TheLayer();
    if (layer.closeRequested) return;  // once: further signals change nothing
    layer.closeRequested = true;
    if (layer.windows.empty()) {
        PostQuitMessage(0);
        return;
    }
    for (auto& window : layer.windows) PostMessageA(window.get(), WM_CLOSE, 0, 0);
}
