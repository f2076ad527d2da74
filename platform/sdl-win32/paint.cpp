// The update region and painting: RedrawWindow adds to it, WM_PAINT comes while it is not
// empty, BeginPaint hands out a context clipped to it, EndPaint shows what changed.
#include "layer.h"

#include <algorithm>

// Right and bottom edges are exclusive, so zero-width and inverted rectangles both count as empty.
bool IsEmpty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

// Rectangles that do not meet give inverted edges, not zeros, so the result needs IsEmpty before
// use.
RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
}

namespace {

// Appends the parts of rect outside cut (at most four) to out.
void Subtract(const RECT& rect, const RECT& cut, std::vector<RECT>& out)
{
    const RECT overlap = Intersect(rect, cut);
    if (IsEmpty(overlap)) {
        out.push_back(rect);
        return;
    }
    // Above and below take the full width, left and right only the overlap's height, so no pixel
    // lands in two pieces. Cutting {2,2,4,4} from {0,0,10,10} gives {0,0,10,2}, {0,4,10,10},
    // {0,2,2,4} and {4,2,10,4}.
    const RECT pieces[] = {
        {rect.left, rect.top, rect.right, overlap.top},            // above
        {rect.left, overlap.bottom, rect.right, rect.bottom},      // below
        {rect.left, overlap.top, overlap.left, overlap.bottom},    // left
        {overlap.right, overlap.top, rect.right, overlap.bottom},  // right
    };
    for (const RECT& piece : pieces)
        if (!IsEmpty(piece)) out.push_back(piece);
}

}  // namespace

void Region::Add(RECT rect)
{
    if (IsEmpty(rect)) return;
    // What is left of rect after each kept rectangle is cut away; only this remainder is added,
    // which keeps the region disjoint.
    std::vector<RECT> fresh{rect};
    for (const RECT& kept : rects) {
        std::vector<RECT> next;
        for (const RECT& piece : fresh) Subtract(piece, kept, next);
        fresh.swap(next);
        if (fresh.empty()) return;
    }
    rects.insert(rects.end(), fresh.begin(), fresh.end());
    // The box may cover pixels nobody invalidated: painting too much is harmless, losing an update
    // is not.
    if (rects.size() > maxRegionRects) rects = {Bounds()};
}

RECT Region::Bounds() const
{
    if (rects.empty()) return {0, 0, 0, 0};
    // Starting from zeros instead would stretch the bounds to the window's origin.
    RECT bounds = rects.front();
    for (const RECT& r : rects) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

void InvalidateAll(HWND window) { window->update.Add({0, 0, window->width, window->height}); }

void PresentRects(HWND window, const std::vector<RECT>& rects)
{
    if (rects.empty() || TheLayer().displayLost) return;
    std::vector<SDL_Rect> sdlRects;
    for (const RECT& r : rects)
        sdlRects.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    SDL_UpdateWindowSurfaceRects(
        window->sdl.get(), sdlRects.data(), static_cast<int>(sdlRects.size()));
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags)
{
    if (!LiveWindow(window)) return FALSE;
    if (flags & RDW_INVALIDATE) {
        const RECT client{0, 0, window->width, window->height};
        // A rectangle wholly outside the client area becomes empty here, and Add ignores it.
        window->update.Add(rect ? Intersect(*rect, client) : client);
    }
    return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    // A window has a single paintContext, so a nested BeginPaint would overwrite the one in use.
    if (!LiveWindow(window) || !paint || window->painting) return nullptr;
    HDC dc = &window->paintContext;
    *dc = HDC__{};
    dc->window = window;
    // Copied before the clear below; anything invalidated during the paint collects in update and
    // brings another WM_PAINT after EndPaint.
    dc->clip = window->update;
    window->update.Clear();  // validated: the region belongs to this paint now
    window->painting = true;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = dc->clip.Bounds();
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!LiveWindow(window) || !paint || !window->painting) return FALSE;
    window->painting = false;
    // Shows the region taken at BeginPaint, not update, which may already hold newer, unpainted
    // areas.
    PresentRects(window, window->paintContext.clip.rects);
    window->paintContext.clip.Clear();
    return TRUE;
}
