// The face's multiple on the screen: chosen from the DPI Windows gives a program that draws
// for each monitor itself (the manifest says it does), or the Linux layer from the desktop's.
#include "FaceScale.h"

#include "HotspotTable.h"

#include <algorithm>

static int faceScale = 1;

int FaceScale() { return faceScale; }

int ScaleFor(UINT dpi, const RECT& workArea)
{
    const int wanted
        = static_cast<int>((dpi + USER_DEFAULT_SCREEN_DPI / 2) / USER_DEFAULT_SCREEN_DPI);
    const int fitting = std::min((workArea.right - workArea.left) / windowWidth,
        (workArea.bottom - workArea.top) / windowHeight);
    return std::max(1, std::min(wanted, fitting));
}

void FitWindowToScreen(HWND window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    const UINT dpi = GetDpiForWindow(window);
    if (dpi == 0 || !GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const int scale = ScaleFor(dpi, monitor.rcWork);
    if (scale == faceScale) return;
    faceScale = scale;
    SetWindowPos(window, nullptr, 0, 0, windowWidth * scale, windowHeight * scale,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FollowDpiChange(HWND window, const RECT& suggested)
{
    SetWindowPos(window, nullptr, suggested.left, suggested.top, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitWindowToScreen(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
}

int FaceX(LPARAM lParam) { return LOWORD(lParam) / faceScale; }
int FaceY(LPARAM lParam) { return HIWORD(lParam) / faceScale; }

RECT WindowRect(const RECT& r)
{
    return {r.left * faceScale, r.top * faceScale, r.right * faceScale, r.bottom * faceScale};
}
