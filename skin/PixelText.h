// Text for the skin: the system font's 8 x 16 glyphs set proportionally for labels, a compact
// font of our own for long links, and glyph masks scaled up for the banner.
#pragma once

#include "Bitmap.h"

#include <string>
#include <string_view>

enum class Face { System, Compact };

// Both faces set their glyphs in cells of 16 rows with the same baseline, below row 11; the
// system font's capitals start on row 2, the compact font's on row 6.
constexpr int glyphCellRows = 16;

// Width in pixels of Windows-1252 text, each glyph trimmed to its ink and set one pixel apart.
int TextWidth(std::string_view text, Face face = Face::System);

// Draws the text with its cell's top-left corner at (x, top); only ink pixels are set.
void DrawText(PaletteImage& image, int x, int top, std::string_view text, std::uint8_t colour,
    Face face = Face::System);

// The compact font covers printable ASCII only.
bool CompactFontCovers(std::string_view text);

// On/off pixels, rows top-down.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<bool> bits;
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && bits[std::size_t(y) * width + x];
    }
};

// The text in emboldened system font glyphs, each pixel a scale x scale block, glyphs one block
// apart. Height 16 * scale.
Mask BannerMask(std::string_view text, int scale);
