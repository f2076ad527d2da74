// The screen's scale, as Windows gives it to a program that draws for each monitor's DPI:
// GetDpiForWindow from the desktop's settings (GDK_SCALE, else X's Xft.dpi), and the monitors'
// work areas (MonitorFromWindow, GetMonitorInfoA) from SDL's displays.
#include "layer.h"

#include <SDL_syswm.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr UINT baseDpi = 96;

// GDK_SCALE: the whole multiple GTK desktops set for their programs.
UINT DpiOfGdkScale()
{
    const char* value = std::getenv("GDK_SCALE");
    if (!value || !*value) return 0;
    char* end = nullptr;
    const long scale = std::strtol(value, &end, 10);
    return *end == '\0' && scale >= 1 && scale <= 16 ? static_cast<UINT>(scale) * baseDpi : 0;
}

// Xft.dpi among the X server's resources (what xrdb loads and desktops set for their scale).
UINT DpiOfXResources(HWND window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!TheLayer().x11 || !SDL_GetWindowWMInfo(window->sdl.get(), &info)
        || info.subsystem != SDL_SYSWM_X11)
        return 0;
    void* xlib = SdlXlib();
    using ResourceString = char* (*)(Display*);
    auto resources
        = xlib ? reinterpret_cast<ResourceString>(dlsym(xlib, "XResourceManagerString")) : nullptr;
    const char* text = resources ? resources(info.info.x11.display) : nullptr;
    if (!text) return 0;
    static const char name[] = "Xft.dpi:";
    for (const char* line = text; line && *line; line = std::strchr(line, '\n')) {
        if (*line == '\n') ++line;
        if (std::strncmp(line, name, sizeof name - 1) != 0) continue;
        const double dpi = std::strtod(line + sizeof name - 1, nullptr);
        return dpi >= 1 && dpi <= 16 * baseDpi ? static_cast<UINT>(std::lround(dpi)) : 0;
    }
    return 0;
}

int DisplayOf(HMONITOR monitor) { return static_cast<int>(reinterpret_cast<INT_PTR>(monitor)) - 1; }

}  // namespace

UINT GetDpiForWindow(HWND window)
{
    if (!LiveWindow(window)) return 0;
    if (UINT dpi = DpiOfGdkScale()) return dpi;
    if (UINT dpi = DpiOfXResources(window)) return dpi;
    return baseDpi;
}

UINT GetDpiForSystem() { return baseDpi; }

// A monitor is SDL's display index plus one, so that none is null.
HMONITOR MonitorFromWindow(HWND window, DWORD)
{
    int display = LiveWindow(window) ? SDL_GetWindowDisplayIndex(window->sdl.get()) : 0;
    if (display < 0) display = 0;
    return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(display) + 1);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    if (!monitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    SDL_Rect whole, usable;
    const int display = DisplayOf(monitor);
    if (SDL_GetDisplayBounds(display, &whole) != 0) return FALSE;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = whole;
    info->rcMonitor = {whole.x, whole.y, whole.x + whole.w, whole.y + whole.h};
    info->rcWork = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    info->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
