// The hit test over the hotspot table and the repaint request.
#include "Hotspots.h"

#include "FaceScale.h"

int HitTest(int x, int y)
{
    for (int id = 0; id < HOTSPOT_COUNT; ++id) {
        const RECT& r = hotspotRects[id];
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) return id;
    }
    return HS_NONE;
}

void RequestRepaint(HWND window, const RECT& rect)
{
    const RECT inWindow = WindowRect(rect);
    RedrawWindow(window, &inWindow, nullptr, RDW_INVALIDATE);
}
