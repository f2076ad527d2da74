// A palette image in memory and its Windows BMP form: 4- or 8-bit BI_RGB, rows bottom-up.
#pragma once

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

// The BMP file's bytes, with as many bits a pixel as the palette needs (16 entries: 4, 256: 8).
// On failure, `error` says why.
bool BmpBytes(const PaletteImage& image, std::string& bytes, std::string& error);

// Reads a 4- or 8-bit BI_RGB BMP, bottom-up or top-down; `bitsPerPixel` tells which it was.
bool ReadBmp(const std::string& path, PaletteImage& image, int& bitsPerPixel, std::string& error);
