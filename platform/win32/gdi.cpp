// GDI bitmaps and contexts: bitmaps bound into the executable, memory contexts, selection and
// the exact SRCCOPY copy; the stock font and the text settings that DrawTextA reads.
#include "bound_resources.h"
#include "layer.h"

#include <algorithm>

namespace {

// Holds the bitmaps and memory contexts behind the program's raw handles, each handle being the
// address of an object owned here. BitmapFromBmp and CreateCompatibleDC add to the two lists;
// DeleteObject and DeleteDC take from them. SelectObject ties a bitmap to a memory context and
// counts it in `selections`, which bars its deletion until another bitmap takes its place or the
// context goes. BitBlt then copies between the surfaces that Target finds, within the parts that
// ClipRects allows.
struct Gdi {
    // Held by pointer so that an object's address, which is its handle, stays the same when the
    // vector grows.
    std::vector<std::unique_ptr<HBITMAP__>> bitmaps;
    std::vector<std::unique_ptr<HDC__>> memoryContexts;
    HBITMAP__ defaultBitmap;  // what a new memory context holds: one black pixel, as on Windows
    HFONT__ systemFont;

    Gdi() {
        defaultBitmap.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGB888));
        // The stock flag lets many contexts hold this one bitmap at once; SelectObject would
        // otherwise allow it in one only.
        defaultBitmap.stock = true;
    }
};

Gdi& TheGdi() {
    static Gdi gdi;
    return gdi;
}

// Compares addresses only, so a handle that is not in the list is turned down without being read.
bool LiveBitmap(HBITMAP bitmap) {
    Gdi& gdi = TheGdi();
    return bitmap == &gdi.defaultBitmap ||
           std::any_of(gdi.bitmaps.begin(), gdi.bitmaps.end(), [&](auto& b) { return b.get() == bitmap; });
}

}  // namespace

bool LiveContext(HDC dc) {
    if (!dc) return false;
    // A window's context counts only while that window is painting, and only if it is the window's
    // own paintContext; a handle kept after painting ends is refused.
    if (dc->window) return LiveWindow(dc->window) && dc == &dc->window->paintContext && dc->window->painting;
    auto& contexts = TheGdi().memoryContexts;
    return std::any_of(contexts.begin(), contexts.end(), [&](auto& c) { return c.get() == dc; });
}

SDL_Surface* HDC__::Target() const {
    // The window surface belongs to SDL and is replaced when the window changes size, so it is
    // fetched on each call and must be neither kept nor freed.
    if (window) return TheLayer().displayLost ? nullptr : SDL_GetWindowSurface(window->sdl.get());
    return bitmap ? bitmap->pixels.get() : nullptr;
}

// Cuts `rect` to the target's bounds and, for a window, to each rectangle of its clip region. With
// a clip of 0..50 and 80..100 across, a rectangle spanning 40..90 yields 40..50 and 80..90. No
// target or no overlap gives an empty list, so the caller's loop draws nothing.
std::vector<RECT> HDC__::ClipRects(const RECT& rect) const {
    std::vector<RECT> parts;
    const SDL_Surface* target = Target();
    if (!target) return parts;
    const RECT bounded = Intersect(rect, {0, 0, target->w, target->h});
    if (!window) {
        if (!IsEmpty(bounded)) parts.push_back(bounded);
        return parts;
    }
    for (const RECT& allowed : clip.rects) {
        const RECT part = Intersect(bounded, allowed);
        if (!IsEmpty(part)) parts.push_back(part);
    }
    return parts;
}

HBITMAP BitmapFromBmp(const void* data, std::size_t size) {
    // The final 1 makes SDL close the memory stream itself, also when loading fails.
    SurfacePtr loaded(SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1));
    if (!loaded) return nullptr;
    auto bitmap = std::make_unique<HBITMAP__>();
    // Palette images become 32-bit here, the same format as the default bitmap, so later blits
    // need no palette.
    bitmap->pixels.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!bitmap->pixels) return nullptr;
    SDL_SetSurfaceBlendMode(bitmap->pixels.get(), SDL_BLENDMODE_NONE);
    HBITMAP handle = bitmap.get();
    TheGdi().bitmaps.push_back(std::move(bitmap));
    return handle;
}

// Each successful call makes a new bitmap, even for the same id, and it stays in the list until
// DeleteObject.
HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    // Only numeric ids (MAKEINTRESOURCEA) are bound; a real string pointer is never below 64K.
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    if (id == 0 || id > 0xFFFF) return nullptr;
    const BoundResource* resource = FindBoundResource(static_cast<int>(id));
    return resource ? BitmapFromBmp(resource->data, resource->size) : nullptr;
}

HDC CreateCompatibleDC(HDC) {
    Gdi& gdi = TheGdi();
    auto dc = std::make_unique<HDC__>();
    dc->bitmap = &gdi.defaultBitmap;
    dc->font = &gdi.systemFont;
    HDC handle = dc.get();
    gdi.memoryContexts.push_back(std::move(dc));
    return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!LiveContext(dc) || !object) return nullptr;
    Gdi& gdi = TheGdi();
    if (object == &gdi.systemFont) {
        // A context whose font was never set reports the system font, so the caller gets a handle
        // it can select back later.
        HFONT previous = dc->font ? dc->font : &gdi.systemFont;
        dc->font = &gdi.systemFont;
        return previous;
    }
    auto bitmap = static_cast<HBITMAP>(object);
    // A window's context draws on the screen; only memory contexts take bitmaps.
    if (dc->window || !LiveBitmap(bitmap)) return nullptr;
    // Selecting the bitmap the context already holds passes this test, and the count goes down and
    // up again by one.
    if (bitmap != dc->bitmap && bitmap->selections > 0 && !bitmap->stock) return nullptr;  // one context at a time
    HBITMAP previous = dc->bitmap;
    --previous->selections;
    dc->bitmap = bitmap;
    ++bitmap->selections;
    return previous;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    if (rop != SRCCOPY || !LiveContext(dest) || !LiveContext(source)) return FALSE;
    SDL_Surface* to = dest->Target();
    SDL_Surface* from = source->Target();
    if (!to || !from) return FALSE;
    // Adding dx, dy turns a destination position into a source position. With x = 10, sourceX = -5
    // and width = 20, dx is -15: a source 100 wide covers 15..115 of the destination, so 15..30 is
    // copied from source column 0 and columns 10..14 keep their pixels.
    const int dx = sourceX - x, dy = sourceY - y;
    // Only the part that exists in the source is copied.
    RECT wanted = Intersect({x, y, x + width, y + height}, {-dx, -dy, from->w - dx, from->h - dy});
    // A clip left on the surface would shrink the copy a second time; ClipRects alone sets the
    // limits.
    SDL_SetClipRect(to, nullptr);
    for (const RECT& part : dest->ClipRects(wanted)) {
        SDL_Rect src{part.left + dx, part.top + dy, part.right - part.left, part.bottom - part.top};
        // SDL writes the clipped result back into this rectangle, so each part gets a fresh one.
        SDL_Rect dst{part.left, part.top, src.w, src.h};
        SDL_BlitSurface(from, &src, to, &dst);
    }
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
    Gdi& gdi = TheGdi();
    if (object == &gdi.systemFont || object == &gdi.defaultBitmap) return TRUE;  // stock: kept
    auto bitmap = static_cast<HBITMAP>(object);
    // A bitmap still selected into a context is refused, since that context points at its pixels.
    if (!object || !LiveBitmap(bitmap) || bitmap->selections > 0) return FALSE;
    std::erase_if(gdi.bitmaps, [&](auto& b) { return b.get() == bitmap; });
    return TRUE;
}

BOOL DeleteDC(HDC dc) {
    if (!dc || dc->window || !LiveContext(dc)) return FALSE;
    // Releases the selected bitmap so that DeleteObject will accept it afterwards. This has to
    // come before the erase, which frees the context.
    --dc->bitmap->selections;
    std::erase_if(TheGdi().memoryContexts, [&](auto& c) { return c.get() == dc; });
    return TRUE;
}

HGDIOBJ GetStockObject(int object) {
    return object == SYSTEM_FIXED_FONT ? &TheGdi().systemFont : nullptr;
}

int SetBkMode(HDC dc, int mode) {
    // 0 is the failure result; a mode other than the two leaves the context unchanged.
    if (!LiveContext(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!LiveContext(dc)) return 0xFFFFFFFFu;  // CLR_INVALID
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}
