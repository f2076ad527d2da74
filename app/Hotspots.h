// The window's clickable areas as the program uses them: the hotspot table's rectangles and
// the text area as RECTs, the hit test and the repaint request. The rows are in HotspotTable.h.
#pragma once

#include "HotspotTable.h"
#include "win32.h"

#include <array>

constexpr RECT ToRect(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Indexed by hotspot id.
inline constexpr std::array<RECT, HOTSPOT_COUNT> hotspotRects = [] {
    std::array<RECT, HOTSPOT_COUNT> rects{};
    for (int id = 0; id < HOTSPOT_COUNT; ++id) rects[id] = ToRect(hotspotTable[id].rect);
    return rects;
}();

inline constexpr RECT INFO_RECT = ToRect(infoArea);
inline constexpr RECT NOTICE_RECT = ToRect(noticeArea);
inline constexpr RECT NOTICE_GROUND = ToRect(noticeGround);
inline constexpr RECT LEVELS_RECT = ToRect(levelsArea);
inline constexpr RECT RATED_RECT = ToRect(ratedArea);

// The hotspot strictly containing the point (edges are outside), or HS_NONE.
int HitTest(int x, int y);

// Marks the rectangle (in the face's pixels) for the next WM_PAINT, without erasing or
// painting at once.
void RequestRepaint(HWND window, const RECT& rect);
