// The layout of a palette BMP, read by embed_resources and by the layer. Bound palette images are
// rewritten at build time as 8-bit with their rows top-down (TopDownEightBit), the form an SDL
// surface can use where it lies: the executable's bytes are the bitmap's only copy.
#pragma once

#include <cstddef>
#include <string>

struct PaletteBmp {
    int width = 0;
    int rows = 0;
    bool topDown = false;
    int bitsPerPixel = 0;  // 4 or 8
    unsigned colours = 0;  // palette entries
    std::size_t paletteAt = 0;
    std::size_t pixelsAt = 0;
    std::size_t stride = 0;  // bytes a row

    // Row y of the image as it shows, 0 at the top.
    const unsigned char* Row(const unsigned char* bmp, int y) const
    {
        return bmp + pixelsAt + stride * static_cast<std::size_t>(topDown ? y : rows - 1 - y);
    }
};

// An uncompressed 4- or 8-bit BMP whose palette and rows all lie within `size` bytes.
bool ReadPaletteBmp(const unsigned char* bmp, std::size_t size, PaletteBmp& layout);

// The same image as an 8-bit top-down BMP.
std::string TopDownEightBit(const unsigned char* bmp, const PaletteBmp& layout);
