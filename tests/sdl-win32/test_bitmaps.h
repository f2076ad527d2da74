// The two test images, as data: a 256-colour and a 16-colour 464 x 481 picture whose every
// pixel the tests can compute, and the BMP files that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testbitmaps {

constexpr int width = 464, height = 481;

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Colour depth 8: neighbouring pixels differ, and every palette entry is used.
inline int Index8(int x, int y) { return (x * 7 + y * 13 + (x * y) % 17) & 255; }
inline Rgb Palette8(int i)
{
    return {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 91 + 5),
        static_cast<std::uint8_t>(255 - i)};
}
inline Rgb Pixel8(int x, int y) { return Palette8(Index8(x, y)); }

// Colour depth 4: 8 x 8 checks in 16 colours.
inline int Index4(int x, int y) { return (x / 8 + y / 8 * 3) & 15; }
inline Rgb Palette4(int i)
{
    return {static_cast<std::uint8_t>(i * 16 + 8), static_cast<std::uint8_t>(250 - i * 15),
        static_cast<std::uint8_t>(i * 77)};
}
inline Rgb Pixel4(int x, int y) { return Palette4(Index4(x, y)); }

// A bottom-up BI_RGB BMP with a palette, as paint programs write them.
inline std::vector<std::uint8_t> Bmp(int bits)
{
    const int colours = 1 << bits;
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    const std::uint32_t dataOffset = 14 + 40 + colours * 4;
    const std::uint32_t fileSize = dataOffset + rowBytes * height;
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::uint32_t v) {
        out.push_back(v & 255);
        out.push_back((v >> 8) & 255);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    put32(fileSize);
    put32(0);
    put32(dataOffset);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(bits);
    put32(0);
    put32(rowBytes * height);
    put32(2835);
    put32(2835);
    put32(colours);
    put32(0);
    for (int i = 0; i < colours; ++i) {
        const Rgb c = bits == 8 ? Palette8(i) : Palette4(i);
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (bits == 8)
                row[x] = static_cast<std::uint8_t>(Index8(x, y));
            else
                row[x / 2]
                    = static_cast<std::uint8_t>(row[x / 2] | Index4(x, y) << (x % 2 ? 0 : 4));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace testbitmaps
