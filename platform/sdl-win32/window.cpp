// Window classes and the window itself: creation over SDL, showing, destruction, and the
// icon and cursor stand-ins.
#include "bound_resources.h"
#include "layer.h"

#include <SDL_syswm.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

Layer& TheLayer()
{
    static Layer layer;
    return layer;
}

namespace {

// SDL opens the X input method as it starts, and in a UTF-8 locale that parses the locale's
// compose table (thousands of lines: about 8 ms and half a megabyte at every start) for typed
// text, which this window never takes. An empty table is named for that moment only, so the
// programs started later (the editor, the mail program) get the voter's own.
bool StartSdlVideoWithoutCompose()
{
    const char* chosen = std::getenv("XCOMPOSEFILE");
    const std::optional<std::string> before
        = chosen ? std::optional<std::string>(chosen) : std::nullopt;
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (before)
        setenv("XCOMPOSEFILE", before->c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
    return started;
}

// A program whose window never appeared must not stay on invisibly (holding its files):
// it is told to close as at the end of the session, so its own shutdown saves what it has,
// and the run ends as a failure.
void NoWindowShown()
{
    TheLayer().showFailed = true;
    HandleSessionEvent();
}

}  // namespace

bool StartVideo()
{
    Layer& layer = TheLayer();
    if (layer.videoStarted) return true;
    BlockSessionSignals();
    // The layer turns SIGTERM, SIGINT and SIGHUP into WM_CLOSE itself (session.cpp).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No capture: a release outside the window must stay unseen, as on Windows without SetCapture.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // an ordinary desktop window
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Pixels go to the screen as they are drawn (XShm on X11), with no renderer in between.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL falls back to its invisible drivers: a window nobody can see is no
    // window. Tests that want them ask by name.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool driverAsked = asked && *asked;
    if (!driverAsked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
    FilterXErrors();
    if (!StartSdlVideoWithoutCompose()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked
        && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    layer.videoStarted = true;
    layer.x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    layer.mainThread = pthread_self();
    layer.sessionEvent = SDL_RegisterEvents(2);
    layer.postedEvent = layer.sessionEvent + 1;
    // On X11 the buttons and the pointer's crossings come from the raw events (messages.cpp).
    SDL_EventState(SDL_SYSWMEVENT, layer.x11 ? SDL_ENABLE : SDL_DISABLE);
    SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
    SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
    SDL_StopTextInput();
    if (layer.x11) WatchDisplay();
    StartSessionWatch();
    return true;
}

HWND LiveWindow(HWND window)
{
    for (auto& live : TheLayer().windows)
        if (live.get() == window && !live->destroying) return window;
    return nullptr;
}

HWND WindowOfSdlId(Uint32 id)
{
    for (auto& live : TheLayer().windows)
        if (live->sdl && SDL_GetWindowID(live->sdl.get()) == id) return live.get();
    return nullptr;
}

HWND WindowOfX11(unsigned long x11Window)
{
    for (auto& live : TheLayer().windows)
        if (live->x11Window == x11Window) return live.get();
    return nullptr;
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window->procedure(window, message, wParam, lParam);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
    Layer& layer = TheLayer();
    for (const WindowClass& known : layer.classes)
        if (known.name == windowClass->lpszClassName) return 0;  // already registered
    layer.classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc});
    return static_cast<ATOM>(0xC000 + layer.classes.size());
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    Layer& layer = TheLayer();
    auto windowClass = std::find_if(layer.classes.begin(), layer.classes.end(),
        [&](const WindowClass& c) { return className && c.name == className; });
    if (windowClass == layer.classes.end() || width <= 0 || height <= 0) return nullptr;
    if (!StartVideo()) return nullptr;
    // A popup window given CW_USEDEFAULT goes to the screen's top-left corner.
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;

    auto window = std::make_unique<HWND__>();
    window->procedure = windowClass->procedure;
    window->sdl.reset(SDL_CreateWindow(windowName ? windowName : "", x, y, width, height, flags));
    if (!window->sdl) return nullptr;
    window->width = width;
    window->height = height;
    window->paintContext.window = window.get();
    if (!SDL_GetWindowSurface(window->sdl.get())) return nullptr;
    // Asked after the surface exists: making one may recreate the X window.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (layer.x11 && SDL_GetWindowWMInfo(window->sdl.get(), &info)
        && info.subsystem == SDL_SYSWM_X11)
        window->x11Window = info.info.x11.window;
    HWND handle = window.get();
    layer.windows.push_back(std::move(window));
    MarkWindowClass(handle, className);
    InvalidateAll(handle);
    if (SendToWindow(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

BOOL ShowWindow(HWND window, int showCommand)
{
    if (!LiveWindow(window)) return FALSE;
    SDL_Window* sdl = window->sdl.get();
    const BOOL wasVisible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
    if (TheLayer().displayLost) return wasVisible;
    if (showCommand == SW_HIDE) {
        SDL_HideWindow(sdl);
        return wasVisible;
    }
    // Mapped here first, SDL finds the window mapped and does not wait for it itself.
    if (!wasVisible && TheLayer().x11 && MapX11Window(window) == MapResult::Failed) {
        NoWindowShown();
        return wasVisible;
    }
    SDL_ShowWindow(sdl);
    InvalidateAll(window);
    return wasVisible;
}

BOOL ShowWindowAsync(HWND window, int showCommand) { return ShowWindow(window, showCommand); }

BOOL UpdateWindow(HWND window)
{
    if (!LiveWindow(window)) return FALSE;
    if (!window->update.Empty()) SendToWindow(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL DestroyWindow(HWND window)
{
    if (!LiveWindow(window)) return FALSE;
    Layer& layer = TheLayer();
    window->destroying = true;
    // Gone from the screen first, as on Windows: whatever WM_DESTROY does takes no time of the
    // user's.
    if (!layer.displayLost) SDL_HideWindow(window->sdl.get());
    SendToWindow(window, WM_DESTROY, 0, 0);
    // Messages still queued for it are dropped, as for any destroyed window.
    auto forWindow = [&](const MSG& msg) { return msg.hwnd == window; };
    std::erase_if(layer.posted, forWindow);
    std::erase_if(layer.input, forWindow);
    KillTimersOf(window);
    if (layer.displayLost)
        window->sdl.release();  // its X connection is gone: nothing to free there
    std::erase_if(
        layer.windows, [&](const std::unique_ptr<HWND__>& w) { return w.get() == window; });
    return TRUE;
}

// The system's icon and cursor are what SDL shows anyway; their handles only need to exist.
// The program's own icon is a BMP bound under its id, loaded once, as Windows shares it.
HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    static HICON__ applicationIcon;
    static std::vector<std::pair<ULONG_PTR, std::unique_ptr<HICON__>>> loaded;
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    if (!instance) return &applicationIcon;
    if (id == 0 || id > 0xFFFF) return nullptr;  // only numeric ids are bound
    for (auto& [known, icon] : loaded)
        if (known == id) return icon.get();
    const BoundResource* resource = FindBoundResource(static_cast<int>(id));
    if (!resource) return nullptr;
    // SDL keeps a copy of the icon a window shows: a bound image needs none of ours.
    auto icon = std::make_unique<HICON__>();
    icon->pixels.reset(SurfaceOverBmp(resource->data, resource->size));
    if (!icon->pixels) {
        SurfacePtr bmp(SDL_LoadBMP_RW(
            SDL_RWFromConstMem(resource->data, static_cast<int>(resource->size)), 1));
        if (bmp)
            icon->pixels.reset(SDL_ConvertSurfaceFormat(bmp.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    if (!icon->pixels) return nullptr;
    loaded.emplace_back(id, std::move(icon));
    return loaded.back().second.get();
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
    static HICON__ arrowCursor;
    return &arrowCursor;
}

// WM_SETICON: the desktop shows one icon for the window, the big one, or the small one alone.
LRESULT SetWindowIcon(HWND window, WPARAM which, HICON icon)
{
    if (which != ICON_SMALL && which != ICON_BIG) return 0;
    HICON previous = window->icons[which];
    window->icons[which] = icon;
    HICON shown = window->icons[ICON_BIG] ? window->icons[ICON_BIG] : window->icons[ICON_SMALL];
    if (shown && shown->pixels && !TheLayer().displayLost
        && !(TheLayer().x11 && SetX11Icon(window, shown->pixels.get())))
        SDL_SetWindowIcon(window->sdl.get(), shown->pixels.get());
    return reinterpret_cast<LRESULT>(previous);
}

// Size and place only: the window has no z-order or activation of its own to change.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    if (!LiveWindow(window) || TheLayer().displayLost) return FALSE;
    SDL_Window* sdl = window->sdl.get();
    if (!(flags & SWP_NOSIZE) && (width != window->width || height != window->height)) {
        if (width <= 0 || height <= 0) return FALSE;
        SDL_SetWindowSize(sdl, width, height);
        if (!SDL_GetWindowSurface(sdl)) return FALSE;
        window->width = width;
        window->height = height;
        InvalidateAll(window);
    }
    if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(sdl, x, y);
    return TRUE;
}
