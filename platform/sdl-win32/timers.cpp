// Window timers: SetTimer and KillTimer, and the WM_TIMER that GetMessageA hands out when one is
// due and nothing else waits. No timer, no wake-up: GetMessageA sleeps until an event.
#include "layer.h"

#include <algorithm>

namespace {

constexpr UINT minimumElapse = 10;  // USER_TIMER_MINIMUM

bool Due(const WindowTimer& timer, Uint32 now) { return static_cast<Sint32>(now - timer.due) >= 0; }

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    if (!LiveWindow(window) || procedure) return 0;
    elapse = std::clamp<UINT>(elapse, minimumElapse, 0x7fffffff);
    std::vector<WindowTimer>& timers = TheLayer().timers;
    const Uint32 due = SDL_GetTicks() + elapse;
    for (WindowTimer& timer : timers) {
        if (timer.window == window && timer.id == id) {
            timer.elapse = elapse;
            timer.due = due;
            return id ? id : 1;
        }
    }
    timers.push_back({window, id, elapse, due});
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    return std::erase_if(TheLayer().timers, [&](const WindowTimer& timer) {
        return timer.window == window && timer.id == id;
    }) > 0;
}

void KillTimersOf(HWND window)
{
    std::erase_if(
        TheLayer().timers, [&](const WindowTimer& timer) { return timer.window == window; });
}

DWORD GetTickCount() { return SDL_GetTicks(); }

bool TakeDueTimer(MSG* msg)
{
    const Uint32 now = SDL_GetTicks();
    for (WindowTimer& timer : TheLayer().timers) {
        if (!Due(timer, now) || !LiveWindow(timer.window) || timer.window->destroying) continue;
        // The next one counts from now: a late timer does not fire twice to catch up.
        timer.due = now + timer.elapse;
        *msg = MSG{timer.window, WM_TIMER, timer.id, 0, now, timer.window->pointer};
        return true;
    }
    return false;
}

int MsUntilNextTimer()
{
    const Uint32 now = SDL_GetTicks();
    int wait = -1;
    for (const WindowTimer& timer : TheLayer().timers) {
        const int left = Due(timer, now) ? 0 : static_cast<int>(timer.due - now);
        if (wait < 0 || left < wait) wait = left;
    }
    return wait;
}
