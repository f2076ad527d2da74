// GDI bitmaps and contexts: bitmaps bound into the executable, memory contexts, selection and
// the exact SRCCOPY copy; the stock font and the text settings that DrawTextA reads.
#include "Bitmap.h"
#include "bound_resources.h"
#include "layer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Gdi {
    // Handles are the addresses of these objects. Each object is held by its own pointer, so a
    // handle stays good when the vectors grow or lose other entries.
    std::vector<std::unique_ptr<HBITMAP__>> bitmaps;
    std::vector<std::unique_ptr<HDC__>> memoryContexts;
    std::vector<std::unique_ptr<HBRUSH__>> brushes;
    HBITMAP__ defaultBitmap;  // what a new memory context holds: one black pixel, as on Windows
    HFONT__ systemFont;

    Gdi()
    {
        // RGB888 takes 32 bits a pixel and has no alpha. SDL clears a new surface, so the pixel
        // starts black.
        defaultBitmap.pixels.reset(
            SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGB888));
        defaultBitmap.stock = true;
    }
};

Gdi& TheGdi()
{
    // Built on first use, so the SDL surface of the default bitmap is not made before something
    // asks for GDI.
    static Gdi gdi;
    return gdi;
}

// Only compares addresses and reads nothing through the handle, so it can be asked about a handle
// that is not a bitmap at all.
bool LiveBitmap(HBITMAP bitmap)
{
    Gdi& gdi = TheGdi();
    return bitmap == &gdi.defaultBitmap
        || std::any_of(
            gdi.bitmaps.begin(), gdi.bitmaps.end(), [&](auto& b) { return b.get() == bitmap; });
}

}  // namespace

// Memory contexts are live from CreateCompatibleDC to DeleteDC. A window's context counts only
// while the window lives, is being painted and the handle is its own paintContext. LiveWindow is
// asked first because the later tests read the window.
bool LiveContext(HDC dc)
{
    if (!dc) return false;
    if (dc->window)
        return LiveWindow(dc->window) && dc == &dc->window->paintContext && dc->window->painting;
    auto& contexts = TheGdi().memoryContexts;
    return std::any_of(contexts.begin(), contexts.end(), [&](auto& c) { return c.get() == dc; });
}

// Null when the display is lost or there is no bitmap, so callers must check. The window's surface
// is asked of SDL each time because a resize makes the old one invalid.
SDL_Surface* HDC__::Target() const
{
    if (window) return TheLayer().displayLost ? nullptr : SDL_GetWindowSurface(window->sdl.get());
    return bitmap ? bitmap->pixels.get() : nullptr;
}

// For drawing into a context. A palette bitmap is first replaced by a 32-bit copy, which frees the
// old surface, so a pointer that Target gave earlier for the same bitmap must not be used after
// this.
SDL_Surface* HDC__::WritableTarget()
{
    SDL_Surface* target = Target();
    if (window || !target || target->format->BytesPerPixel == 4) return target;
    SurfacePtr whole(SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_RGB888, 0));
    if (!whole) return nullptr;
    SDL_SetSurfaceBlendMode(whole.get(), SDL_BLENDMODE_NONE);
    bitmap->pixels = std::move(whole);
    return bitmap->pixels.get();
}

// The parts of the rectangle that may be drawn on: cut to the surface and, for a window, to each
// rectangle of its clip region. On a 100 x 80 surface {90, 70, 120, 100} becomes {90, 70, 100, 80}
// before the region is applied. Empty parts are left out, so the result may be empty.
std::vector<RECT> HDC__::ClipRects(const RECT& rect) const
{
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

// Wraps the pixels of an 8-bit top-down BMP without copying them, so the data must outlive the
// surface. For any other kind it returns null, and BitmapFromBmp falls back on SDL's loader.
SDL_Surface* SurfaceOverBmp(const void* data, std::size_t size)
{
    const auto* bmp = static_cast<const std::uint8_t*>(data);
    BmpLayout layout;
    std::string error;
    if (!ReadBmpLayout(bmp, size, layout, error) || layout.bitsPerPixel != 8 || !layout.topDown)
        return nullptr;
    // Never written: whatever draws into a bitmap first makes it a 32-bit copy (WritableTarget).
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(layout.Row(bmp, 0)), layout.width, layout.height, 8,
        static_cast<int>(layout.rowBytes), SDL_PIXELFORMAT_INDEX8);
    if (!surface) return nullptr;
    SDL_Color palette[256] = {};
    for (std::uint32_t i = 0; i < layout.colours; ++i) {
        // A BMP palette entry is four bytes: blue, green, red and one unused. Hence the reversed
        // order here.
        const std::uint8_t* entry = bmp + layout.paletteAt + 4 * i;
        palette[i] = {entry[2], entry[1], entry[0], 255};
    }
    SDL_SetPaletteColors(surface->format->palette, palette, 0, 256);
    return surface;
}

HBITMAP BitmapFromBmp(const void* data, std::size_t size)
{
    SurfacePtr loaded(SurfaceOverBmp(data, size));
    // The last argument has SDL close the stream itself, also when loading fails.
    if (!loaded) loaded.reset(SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1));
    if (!loaded) return nullptr;
    auto bitmap = std::make_unique<HBITMAP__>();
    // A palette image keeps its indices until something draws into it; all others become 32-bit
    // now. StretchBlt reads just these two pixel sizes.
    if (loaded->format->palette)
        bitmap->pixels = std::move(loaded);
    else
        bitmap->pixels.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!bitmap->pixels) return nullptr;
    // Blits must replace the destination's pixels, never mix with them.
    SDL_SetSurfaceBlendMode(bitmap->pixels.get(), SDL_BLENDMODE_NONE);
    HBITMAP handle = bitmap.get();
    TheGdi().bitmaps.push_back(std::move(bitmap));
    return handle;
}

// Each successful call makes a new bitmap, even for the same id, and the caller ends it with
// DeleteObject.
HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name)
{
    // Only numeric ids (MAKEINTRESOURCEA) are bound; a real string pointer is never below 64K.
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    if (id == 0 || id > 0xFFFF) return nullptr;
    const BoundResource* resource = FindBoundResource(static_cast<int>(id));
    return resource ? BitmapFromBmp(resource->data, resource->size) : nullptr;
}

HDC CreateCompatibleDC(HDC)
{
    Gdi& gdi = TheGdi();
    auto dc = std::make_unique<HDC__>();
    // As long as a memory context lives it has some bitmap, so SelectObject and DeleteDC can use
    // dc->bitmap without a null test.
    dc->bitmap = &gdi.defaultBitmap;
    dc->font = &gdi.systemFont;
    HDC handle = dc.get();
    gdi.memoryContexts.push_back(std::move(dc));
    return handle;
}

// Returns what was selected before, for the caller to put back later. Null means the selection was
// refused and nothing changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!LiveContext(dc) || !object) return nullptr;
    Gdi& gdi = TheGdi();
    // The font is tested first because the handle is untyped and whatever follows treats it as a
    // bitmap. Unlike bitmaps, it can go into a window's context too.
    if (object == &gdi.systemFont) {
        HFONT previous = dc->font ? dc->font : &gdi.systemFont;
        dc->font = &gdi.systemFont;
        return previous;
    }
    auto bitmap = static_cast<HBITMAP>(object);
    // A window's context draws on the screen; only memory contexts take bitmaps.
    if (dc->window || !LiveBitmap(bitmap)) return nullptr;
    // Selecting the bitmap that the context already holds is allowed, and the stock bitmap may be
    // in many contexts at once.
    if (bitmap != dc->bitmap && bitmap->selections > 0 && !bitmap->stock)
        return nullptr;  // one context at a time
    HBITMAP previous = dc->bitmap;
    // When old and new are the same bitmap, the decrement and increment cancel out.
    --previous->selections;
    dc->bitmap = bitmap;
    ++bitmap->selections;
    return previous;
}

BOOL BitBlt(
    HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    if (rop != SRCCOPY || !LiveContext(dest) || !LiveContext(source)) return FALSE;
    // The destination comes first: if both contexts are the same, WritableTarget may replace the
    // surface, and a source pointer taken before it would be left dangling.
    SDL_Surface* to = dest->WritableTarget();
    SDL_Surface* from = source->Target();
    if (!to || !from) return FALSE;
    // Added to a destination coordinate, these give the source coordinate. With x = 10, sourceX =
    // 3 and a source 20 wide, dx is -7 and the source covers columns 7 to 27 of the destination; a
    // copy 30 wide is cut to 10 to 27, which reads source columns 3 to 20.
    const int dx = sourceX - x, dy = sourceY - y;
    // Only the part that exists in the source is copied.
    RECT wanted = Intersect({x, y, x + width, y + height}, {-dx, -dy, from->w - dx, from->h - dy});
    // SDL also clips to the surface's own rectangle; clearing it leaves ClipRects alone to decide.
    SDL_SetClipRect(to, nullptr);
    for (const RECT& part : dest->ClipRects(wanted)) {
        SDL_Rect src{part.left + dx, part.top + dy, part.right - part.left, part.bottom - part.top};
        SDL_Rect dst{part.left, part.top, src.w, src.h};
        SDL_BlitSurface(from, &src, to, &dst);
    }
    return TRUE;
}

namespace {

// Source pixels as the destination's pixel values: through the palette, or converted.
class PixelReader {
public:
    PixelReader(const SDL_Surface* source, const SDL_PixelFormat* target) : from(source), to(target)
    {
        // The palette is converted once here, so that reading an 8-bit pixel is a single table
        // lookup.
        if (source->format->BytesPerPixel == 1 && source->format->palette) {
            const SDL_Palette* palette = source->format->palette;
            for (int i = 0; i < palette->ncolors && i < 256; ++i)
                mapped[i] = SDL_MapRGB(
                    target, palette->colors[i].r, palette->colors[i].g, palette->colors[i].b);
        }
    }
    Uint32 At(int x, int y) const
    {
        const Uint8* row = static_cast<const Uint8*>(from->pixels) + y * from->pitch;
        if (from->format->BytesPerPixel == 1) return mapped[row[x]];
        // Anything that is not one byte a pixel is read as four; StretchBlt has refused other
        // sizes by then.
        Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
        if (from->format->format == to->format) return value;
        Uint8 r, g, b;
        SDL_GetRGB(value, from->format, &r, &g, &b);
        return SDL_MapRGB(to, r, g, b);
    }

private:
    const SDL_Surface* from;
    const SDL_PixelFormat* to;
    Uint32 mapped[256] = {};
};

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY || !LiveContext(dest) || !LiveContext(source) || width <= 0 || height <= 0
        || sourceWidth <= 0 || sourceHeight <= 0)
        return FALSE;
    // Destination before source, for the same reason as in BitBlt.
    SDL_Surface* to = dest->WritableTarget();
    SDL_Surface* from = source->Target();
    if (!to || !from || to->format->BytesPerPixel != 4
        || (from->format->BytesPerPixel != 4 && from->format->BytesPerPixel != 1))
        return FALSE;
    const PixelReader reader(from, to->format);
    if (SDL_MUSTLOCK(to)) SDL_LockSurface(to);
    // Clipping only limits which pixels are visited. The scale is still worked out from x, y and
    // the full size, so a partly covered image does not shift.
    for (const RECT& part : dest->ClipRects({x, y, x + width, y + height})) {
        for (int ty = part.top; ty < part.bottom; ++ty) {
            // Each destination pixel shows the source pixel its centre falls on.
            const int sy
                = sourceY + static_cast<int>((2LL * (ty - y) + 1) * sourceHeight / (2LL * height));
            // Where the source has no such row or column, the destination keeps its pixel.
            if (sy < 0 || sy >= from->h) continue;
            Uint32* row
                = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + ty * to->pitch);
            for (int tx = part.left; tx < part.right; ++tx) {
                // Halving 4 columns to 2 gives 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3; doubling 2 to 4
                // gives 0, 0, 1, 1. The 64-bit product keeps large sizes from overflowing.
                const int sx = sourceX
                    + static_cast<int>((2LL * (tx - x) + 1) * sourceWidth / (2LL * width));
                if (sx >= 0 && sx < from->w) row[tx] = reader.At(sx, sy);
            }
        }
    }
    if (SDL_MUSTLOCK(to)) SDL_UnlockSurface(to);
    return TRUE;
}

// The mode is kept and handed back, but StretchBlt samples pixel centres whatever it is. 0 means
// refused.
int SetStretchBltMode(HDC dc, int mode)
{
    if (!LiveContext(dc) || mode < BLACKONWHITE || mode > 4) return 0;
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

// The bitmap is 32-bit whatever the context holds, and a null context is accepted.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if ((dc && !LiveContext(dc)) || width <= 0 || height <= 0) return nullptr;
    auto bitmap = std::make_unique<HBITMAP__>();
    bitmap->pixels.reset(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    if (!bitmap->pixels) return nullptr;
    SDL_SetSurfaceBlendMode(bitmap->pixels.get(), SDL_BLENDMODE_NONE);
    HBITMAP handle = bitmap.get();
    TheGdi().bitmaps.push_back(std::move(bitmap));
    return handle;
}

BOOL DeleteObject(HGDIOBJ object)
{
    Gdi& gdi = TheGdi();
    if (object == &gdi.systemFont || object == &gdi.defaultBitmap) return TRUE;  // stock: kept
    // The handle's type is unknown, so it is looked up among the brushes before it is taken for a
    // bitmap.
    if (std::erase_if(gdi.brushes, [&](auto& b) { return b.get() == object; }) > 0) return TRUE;
    auto bitmap = static_cast<HBITMAP>(object);
    // A bitmap still selected in a context is refused, since that context points to it. LiveBitmap
    // must come before the read of selections.
    if (!object || !LiveBitmap(bitmap) || bitmap->selections > 0) return FALSE;
    std::erase_if(gdi.bitmaps, [&](auto& b) { return b.get() == bitmap; });
    return TRUE;
}

BOOL DeleteDC(HDC dc)
{
    if (!dc || dc->window || !LiveContext(dc)) return FALSE;
    // Releases the bitmap, which outlives the context and can then be selected elsewhere or
    // deleted. This has to precede the erase, which frees dc.
    --dc->bitmap->selections;
    std::erase_if(TheGdi().memoryContexts, [&](auto& c) { return c.get() == dc; });
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return TheGdi().brushes.emplace_back(new HBRUSH__{color}).get();
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    auto& brushes = TheGdi().brushes;
    // The brush is found by address before its colour is read. A rectangle wholly outside the
    // target still counts as success.
    if (!rect || !LiveContext(dc)
        || std::none_of(brushes.begin(), brushes.end(), [&](auto& b) { return b.get() == brush; }))
        return 0;
    SDL_Surface* target = dc->WritableTarget();
    if (!target) return 0;
    // A COLORREF has red in its low byte: pure red is 0x0000FF there but 0xFF0000 in an RGB888
    // surface, so the channels are mapped one by one.
    const Uint32 colour = SDL_MapRGB(
        target->format, GetRValue(brush->color), GetGValue(brush->color), GetBValue(brush->color));
    for (const RECT& part : dc->ClipRects(*rect)) {
        SDL_Rect area{part.left, part.top, part.right - part.left, part.bottom - part.top};
        SDL_FillRect(target, &area, colour);
    }
    return 1;
}

HGDIOBJ GetStockObject(int object)
{
    return object == SYSTEM_FIXED_FONT ? &TheGdi().systemFont : nullptr;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer)
{
    if (object != &TheGdi().systemFont) return 0;  // only the font is described
    // Without a buffer the answer is the size the caller needs.
    if (!buffer) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    LOGFONTA font = {};
    // Height and width match the 8 x 16 glyphs of the system font.
    font.lfHeight = 16;
    font.lfWidth = 8;
    font.lfWeight = 400;
    font.lfPitchAndFamily = 1 | 0x30;  // FIXED_PITCH | FF_MODERN
    std::strncpy(font.lfFaceName, "Terminus", LF_FACESIZE - 1);
    std::memcpy(buffer, &font, sizeof font);
    return sizeof font;
}

// Any description gives the one font. Nothing is allocated, and DeleteObject accepts the handle
// and keeps the font.
HFONT CreateFontIndirectA(const LOGFONTA* font) { return font ? &TheGdi().systemFont : nullptr; }

int SetBkMode(HDC dc, int mode)
{
    if (!LiveContext(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    // 0 cannot signal failure here, because it is black.
    if (!LiveContext(dc)) return 0xFFFFFFFFu;  // CLR_INVALID
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}
