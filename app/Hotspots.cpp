// The hit test over the hotspot table and the repaint request; the window state they share.
#include "Hotspots.h"

HWND mainWindow = nullptr;
int hoverHotspot = HS_NONE;
int pressedHotspot = HS_NONE;

int HitTest(int x, int y)
{
    for (int id = 0; id < HOTSPOT_COUNT; ++id) {
        const RECT& r = hotspotRects[id];
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) return id;
    }
    return HS_NONE;
}

void RequestRepaint(const RECT& rect) { RedrawWindow(mainWindow, &rect, nullptr, RDW_INVALIDATE); }
