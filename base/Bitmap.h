// A palette image in memory and its Windows BMP form: 4- or 8-bit BI_RGB. For the skin's files,
// the skin checks, the build tool that binds images into the Linux program, and the Win32 layer,
// which draws a bound image from where its bytes lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    std::uint8_t red, green, blue;
};

struct PaletteImage {
    int width = 0;
    int height = 0;
    std::vector<Colour> palette;       // 16 or 256 entries
    std::vector<std::uint8_t> pixels;  // palette indices, rows top-down

    PaletteImage(int w, int h, std::vector<Colour> colours)
        : width(w), height(h), palette(std::move(colours)), pixels(std::size_t(w) * h, 0)
    { }
    PaletteImage() = default;

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    void Set(int x, int y, std::uint8_t index)
    {
        if (Contains(x, y)) pixels[std::size_t(y) * width + x] = index;
    }
};

enum class BmpForm {
    smallest,      // as many bits a pixel as the palette needs (16 entries: 4, 256: 8), bottom-up
    drawnInPlace,  // 8 bits a pixel, rows top-down from a 16-byte boundary: a surface can lie over
                   // the bytes as they are
};

// The BMP file's bytes in that form. On failure, `error` says why.
bool BmpBytes(const PaletteImage& image, std::string& bytes, std::string& error,
    BmpForm form = BmpForm::smallest);

// Where the parts of a 4- or 8-bit BI_RGB BMP lie.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t colours = 0;  // palette entries
    std::size_t paletteAt = 0;
    std::size_t pixelsAt = 0;
    std::size_t rowBytes = 0;

    // Row y of the image as it shows, 0 at the top.
    const std::uint8_t* Row(const std::uint8_t* bmp, int y) const
    {
        return bmp + pixelsAt + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    }
};

// The layout of the BMP in these bytes, checked to lie within them; on failure `error` says why.
bool ReadBmpLayout(
    const std::uint8_t* bmp, std::size_t size, BmpLayout& layout, std::string& error);

// Reads a 4- or 8-bit BI_RGB BMP, bottom-up or top-down; `bitsPerPixel` tells which it was.
bool ReadBmpBytes(
    const std::string& bytes, PaletteImage& image, int& bitsPerPixel, std::string& error);
bool ReadBmp(const std::string& path, PaletteImage& image, int& bitsPerPixel, std::string& error);
