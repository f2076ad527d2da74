// The message queue: GetMessageA's order (posted, input, quit, paint), SDL events turned into
// messages, dispatch, default handling and the modal move loop of a caption drag.
#include "layer.h"

#include <SDL_syswm.h>

namespace {

constexpr WPARAM mkLButton = 0x0001;  // MK_LBUTTON in a mouse message's wParam

MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT pt)
{
    return MSG{window, message, wParam, lParam, SDL_GetTicks(), pt};
}

bool Inside(HWND window, int x, int y)
{
    return x >= 0 && y >= 0 && x < window->width && y < window->height;
}

// Mouse input goes to the window only while the pointer is over it; like Windows, the queue
// keeps one motion at a time.
void QueueMouse(HWND window, UINT message, WPARAM wParam, int x, int y, POINT screen)
{
    window->pointer = screen;
    if (message == WM_LBUTTONDOWN) window->leftButtonDown = true;
    if (message == WM_LBUTTONUP) window->leftButtonDown = false;
    if (!Inside(window, x, y)) return;
    std::deque<MSG>& input = TheLayer().input;
    const MSG msg = Message(window, message, wParam, MAKELPARAM(x, y), screen);
    if (message == WM_MOUSEMOVE && !input.empty() && input.back().message == WM_MOUSEMOVE
        && input.back().hwnd == window)
        input.back() = msg;
    else
        input.push_back(msg);
}

// On X11 the buttons come from the raw events, where a release outside the window still has
// its true position (SDL clamps it to the window's edge), and so does crossing the edge.
void TranslateX11(const XEvent& event)
{
    HWND window = WindowOfX11(event.xany.window);
    if (!window) return;
    switch (event.type) {
    case EnterNotify:  // coming back over the window is a move over it
        window->pointerInside = true;
        QueueMouse(window, WM_MOUSEMOVE, (event.xcrossing.state & Button1Mask) ? mkLButton : 0,
            event.xcrossing.x, event.xcrossing.y, {event.xcrossing.x_root, event.xcrossing.y_root});
        break;
    case LeaveNotify: window->pointerInside = false; break;
    case ButtonPress:
    case ButtonRelease:
        if (event.xbutton.button != Button1) break;
        QueueMouse(window, event.type == ButtonPress ? WM_LBUTTONDOWN : WM_LBUTTONUP,
            event.type == ButtonPress ? mkLButton : 0, event.xbutton.x, event.xbutton.y,
            {event.xbutton.x_root, event.xbutton.y_root});
        break;
    }
}

// Motion comes from SDL's events; on X11 only while the pointer is over the window, which drops
// SDL's motion at the edge when it leaves and the motion outside while a button is held.
void TranslateSdlMouse(const SDL_Event& event)
{
    const bool motion = event.type == SDL_MOUSEMOTION;
    HWND window = WindowOfSdlId(motion ? event.motion.windowID : event.button.windowID);
    if (!window || (!motion && (TheLayer().x11 || event.button.button != SDL_BUTTON_LEFT))) return;
    const int x = motion ? event.motion.x : event.button.x,
              y = motion ? event.motion.y : event.button.y;
    POINT screen;
    if (TheLayer().x11) {
        int rootX = 0, rootY = 0;
        SDL_GetGlobalMouseState(&rootX, &rootY);
        screen = {rootX, rootY};
        if (!window->pointerInside) {
            window->pointer = screen;  // still followed by a drag
            return;
        }
    } else {
        int left = 0, top = 0;
        SDL_GetWindowPosition(window->sdl.get(), &left, &top);
        screen = {left + x, top + y};
    }
    if (motion)
        QueueMouse(window, WM_MOUSEMOVE, (event.motion.state & SDL_BUTTON_LMASK) ? mkLButton : 0, x,
            y, screen);
    else if (event.type == SDL_MOUSEBUTTONDOWN)
        QueueMouse(window, WM_LBUTTONDOWN, mkLButton, x, y, screen);
    else
        QueueMouse(window, WM_LBUTTONUP, 0, x, y, screen);
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    HWND window = WindowOfSdlId(event.windowID);
    if (!window || window->destroying) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: InvalidateAll(window); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->width = event.data1;
        window->height = event.data2;
        InvalidateAll(window);
        break;
    case SDL_WINDOWEVENT_CLOSE:  // the window manager's close: Alt+F4, WM_DELETE_WINDOW
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    }
}

// What other threads posted joins the posted messages, in the order they came.
void TakeOtherThreadsPosts()
{
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.otherThreadsLock);
    for (const MSG& msg : layer.fromOtherThreads) layer.posted.push_back(msg);
    layer.fromOtherThreads.clear();
}

// Drains SDL's queue without waiting.
void PumpEvents()
{
    SDL_Event event;
    while (!TheLayer().displayLost && SDL_PollEvent(&event)) TranslateEvent(event);
}

}  // namespace

void TranslateEvent(const SDL_Event& event)
{
    Layer& layer = TheLayer();
    if (event.type == layer.sessionEvent) {
        HandleSessionEvent();
        return;
    }
    if (event.type == layer.postedEvent) {
        TakeOtherThreadsPosts();
        return;
    }
    switch (event.type) {
    case SDL_SYSWMEVENT:
        if (event.syswm.msg->subsystem == SDL_SYSWM_X11)
            TranslateX11(event.syswm.msg->msg.x11.event);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateSdlMouse(event); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key); break;
    }
}

BOOL GetMessageA(LPMSG msg, HWND, UINT, UINT)
{
    if (!msg) return -1;
    Layer& layer = TheLayer();
    if (!layer.videoStarted && !StartVideo()) return -1;
    while (true) {
        PumpEvents();
        TakeOtherThreadsPosts();
        if (!layer.posted.empty()) {
            *msg = layer.posted.front();
            layer.posted.pop_front();
            return msg->message != WM_QUIT;
        }
        if (!layer.input.empty()) {
            *msg = layer.input.front();
            layer.input.pop_front();
            return TRUE;
        }
        if (layer.quitPosted || layer.displayLost) {
            // With the display gone and its windows closed, nothing can arrive any more.
            layer.quitPosted = false;
            *msg = Message(nullptr, WM_QUIT, static_cast<WPARAM>(layer.quitCode), 0, {0, 0});
            return FALSE;
        }
        for (auto& window : layer.windows) {
            if (!window->update.Empty() && !window->painting && !window->destroying) {
                *msg = Message(window.get(), WM_PAINT, 0, 0, {0, 0});
                return TRUE;
            }
        }
        if (TakeDueTimer(msg)) return TRUE;
        // Nothing waits: sleep in SDL until the display, a signal, a push or the next timer
        // wakes it.
        SDL_Event event;
        const int timeout = MsUntilNextTimer();
        if (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout))
            TranslateEvent(event);
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;  // no WM_CHAR: the program reads keys, not characters
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !LiveWindow(msg->hwnd)) return 0;
    const LRESULT result = SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // At the end of the session no one is left to answer a window that stayed open on its
    // WM_CLOSE: it is closed all the same.
    if (msg->message == WM_CLOSE && TheLayer().closeRequested && LiveWindow(msg->hwnd))
        DestroyWindow(msg->hwnd);
    return result;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!LiveWindow(window)) return 0;
    return SendToWindow(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Layer& layer = TheLayer();
    POINT pointer{0, 0};
    // Another thread may not look at the windows: whether the window still exists is asked
    // when the message is dispatched.
    if (!pthread_equal(pthread_self(), layer.mainThread)) {
        {
            std::lock_guard<std::mutex> guard(layer.otherThreadsLock);
            layer.fromOtherThreads.push_back(Message(window, message, wParam, lParam, pointer));
        }
        SDL_Event wake{};
        wake.type = layer.postedEvent;
        if (layer.postedEvent) SDL_PushEvent(&wake);
        return TRUE;
    }
    if (window && !LiveWindow(window)) return FALSE;
    layer.posted.push_back(Message(window, message, wParam, lParam, pointer));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    TheLayer().quitPosted = true;
    TheLayer().quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!LiveWindow(window)) return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {  // a window that does not paint is still validated
        PAINTSTRUCT paint;
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) RunMoveLoop(window, lParam);
        return 0;
    case WM_SETICON: return SetWindowIcon(window, wParam, reinterpret_cast<HICON>(lParam));
    case WM_SYSKEYDOWN:  // Alt+F4 closes, as the window manager's close does
        if (wParam == VK_F1 + 3) SendToWindow(window, WM_CLOSE, 0, 0);
        return 0;
    default: return 0;
    }
}

void RunMoveLoop(HWND window, LPARAM pressPoint)
{
    Layer& layer = TheLayer();
    // The press point in the window stays under the pointer while it moves.
    const int grabX = static_cast<short>(LOWORD(pressPoint)),
              grabY = static_cast<short>(HIWORD(pressPoint));
    POINT placed{-1000000, -1000000};
    while (LiveWindow(window) && !layer.displayLost && !layer.closeRequested) {
        // Input that came in since the press belongs to the move; the release ends it unseen.
        POINT target = window->pointer;
        bool released = !window->leftButtonDown;
        while (!layer.input.empty() && layer.input.front().hwnd == window
            && layer.input.front().message != WM_LBUTTONDOWN) {
            const MSG msg = layer.input.front();
            layer.input.pop_front();
            if (msg.message == WM_LBUTTONUP) {
                target = msg.pt;
                released = true;
                break;
            }
        }
        if (target.x != placed.x || target.y != placed.y) {
            SDL_SetWindowPosition(window->sdl.get(), target.x - grabX, target.y - grabY);
            placed = target;
        }
        if (released) return;
        if (!window->update.Empty()) SendToWindow(window, WM_PAINT, 0, 0);
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) return;
        TranslateEvent(event);
        PumpEvents();
    }
}
