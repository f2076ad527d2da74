// Other programs' windows on X11: FindWindowA/FindWindowExA by class and title, the process
// that owns one (GetWindowThreadProcessId), and SetForegroundWindow, which brings one forward
// (the window manager restores it when minimised; ShowWindow acts on this process's windows). The
// class of a window the layer made is kept in a property of its own on its X window, so another
// copy of the program can find it; its process is SDL's _NET_WM_PID. A window of another process is
// a handle of its own kind: its X window's id, tagged in the low bit, which no window of this
// process has (they are aligned objects).
#include "layer.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Xlib's calls, from the libX11 SDL uses; all null without an X display.
struct Xlib {
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)
        = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
        unsigned long*, unsigned long*, unsigned char**)
        = nullptr;
    int (*free)(void*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*mapRaised)(Display*, Window) = nullptr;
    int (*flush)(Display*) = nullptr;
    Display* display = nullptr;
};

template <typename Function> void Load(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
}

// The calls and the display of this process's windows; display null when there is none.
Xlib TheXlib()
{
    Xlib x;
    void* library = SdlXlib();
    Layer& layer = TheLayer();
    if (!library || !layer.x11 || layer.displayLost || layer.windows.empty()) return x;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(layer.windows.front()->sdl.get(), &info)
        || info.subsystem != SDL_SYSWM_X11)
        return x;
    Load(library, "XInternAtom", x.internAtom);
    Load(library, "XChangeProperty", x.changeProperty);
    Load(library, "XGetWindowProperty", x.getWindowProperty);
    Load(library, "XFree", x.free);
    Load(library, "XQueryTree", x.queryTree);
    Load(library, "XSendEvent", x.sendEvent);
    Load(library, "XMapRaised", x.mapRaised);
    Load(library, "XFlush", x.flush);
    if (x.internAtom && x.changeProperty && x.getWindowProperty && x.free && x.queryTree
        && x.sendEvent && x.mapRaised && x.flush)
        x.display = info.info.x11.display;
    return x;
}

constexpr char classProperty[] = "_WIN32_WINDOW_CLASS";

bool IsForeign(HWND window) { return (reinterpret_cast<std::uintptr_t>(window) & 1) != 0; }
HWND ForeignHandle(Window window)
{
    return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(window) << 1) | 1);
}
Window X11WindowOf(HWND window)
{
    if (IsForeign(window))
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(window) >> 1);
    return LiveWindow(window) ? window->x11Window : 0;
}

// A property's bytes (8-bit) or its first 32-bit value, read whole; false when it is not set.
bool ReadProperty(const Xlib& x, Window window, const char* name, std::string* text, long* number)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (x.getWindowProperty(x.display, window, x.internAtom(x.display, name, False), 0, 1024, False,
            AnyPropertyType, &type, &format, &count, &after, &data)
            != Success
        || !data)
        return false;
    bool read = false;
    if (text && format == 8) {
        text->assign(reinterpret_cast<const char*>(data), count);
        read = true;
    }
    if (number && format == 32 && count > 0) {
        *number = *reinterpret_cast<const long*>(data);
        read = true;
    }
    x.free(data);
    return read;
}

// Every top-level window and the windows one level below (a window manager's frames hold the
// programs' windows), in the server's stacking order.
std::vector<Window> Candidates(const Xlib& x)
{
    std::vector<Window> windows;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!x.queryTree(x.display, DefaultRootWindow(x.display), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        windows.push_back(children[i]);
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (x.queryTree(x.display, children[i], &root, &parent, &inner, &innerCount)) {
            windows.insert(windows.end(), inner, inner + innerCount);
            if (inner) x.free(inner);
        }
    }
    if (children) x.free(children);
    return windows;
}

}  // namespace

void MarkWindowClass(HWND window, const char* className)
{
    const Xlib x = TheXlib();
    if (!x.display || !window->x11Window) return;
    x.changeProperty(x.display, window->x11Window, x.internAtom(x.display, classProperty, False),
        XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(className),
        static_cast<int>(std::strlen(className)));
    x.flush(x.display);
}

HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName)
{
    const Xlib x = TheXlib();
    if (parent || !x.display) return nullptr;
    const std::vector<Window> windows = Candidates(x);
    bool passed = after == nullptr;
    const Window afterWindow = after ? X11WindowOf(after) : 0;
    for (Window window : windows) {
        if (!passed) {
            passed = window == afterWindow;
            continue;
        }
        std::string value;
        if (className
            && (!ReadProperty(x, window, classProperty, &value, nullptr) || value != className))
            continue;
        if (windowName
            && !((ReadProperty(x, window, "_NET_WM_NAME", &value, nullptr)
                     || ReadProperty(x, window, "WM_NAME", &value, nullptr))
                && value == windowName))
            continue;
        if (HWND own = WindowOfX11(window)) return own;
        return ForeignHandle(window);
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    DWORD process = 0;
    if (!IsForeign(window)) {
        if (LiveWindow(window)) process = static_cast<DWORD>(getpid());
    } else if (const Xlib x = TheXlib(); x.display) {
        long pid = 0;
        if (ReadProperty(x, X11WindowOf(window), "_NET_WM_PID", nullptr, &pid))
            process = static_cast<DWORD>(pid);
    }
    if (processId) *processId = process;
    return process ? 1 : 0;  // one thread per program here
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL SetForegroundWindow(HWND window)
{
    const Xlib x = TheXlib();
    const Window target = X11WindowOf(window);
    if (!x.display || !target) return FALSE;
    // The window manager's way (EWMH): it raises, restores and focuses the window. Without one,
    // the window is at least raised.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = x.internAtom(x.display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // asked for by an application
    event.xclient.data.l[1] = CurrentTime;
    x.sendEvent(x.display, DefaultRootWindow(x.display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x.mapRaised(x.display, target);
    x.flush(x.display);
    return TRUE;
}
