// The .ico format: a directory of images, each a BMP without its file header, twice as high
// (the colour rows, then a 1-bit mask of the transparent pixels, none here), rows bottom-up.
#include "Icon.h"

#include <cstdint>
#include <vector>

namespace {

void Put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char(value >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct Rgb {
    std::uint8_t red, green, blue;
};

// The art at `size` pixels, each the average of the art's pixels it covers (the art enlarged
// first when it does not divide, so every pixel covers whole ones).
std::vector<Rgb> Averaged(const PaletteImage& art, int size)
{
    int up = 1;
    while ((art.width * up) % size != 0) ++up;
    const int block = art.width * up / size;
    std::vector<Rgb> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < block; ++dy)
                for (int dx = 0; dx < block; ++dx) {
                    const Colour c
                        = art.palette[art.At((x * block + dx) / up, (y * block + dy) / up)];
                    red += c.red, green += c.green, blue += c.blue;
                }
            const unsigned n = unsigned(block * block);
            pixels.push_back({std::uint8_t((red + n / 2) / n), std::uint8_t((green + n / 2) / n),
                std::uint8_t((blue + n / 2) / n)});
        }
    return pixels;
}

// One image of the directory: its header, palette, colour rows and mask rows.
std::string IconImage(const PaletteImage& art, int size)
{
    const bool paletted = size == 256;
    const int bits = paletted ? 8 : 32;
    const std::size_t colourStride = std::size_t(size) * bits / 8;  // a multiple of 4 already
    const std::size_t maskStride = (std::size_t(size) + 31) / 32 * 4;
    std::string out;
    Put32(out, 40);
    Put32(out, std::uint32_t(size));
    Put32(out, std::uint32_t(size * 2));
    Put16(out, 1);
    Put16(out, unsigned(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, std::uint32_t((colourStride + maskStride) * size));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, paletted ? 256 : 0);
    Put32(out, 0);
    if (paletted) {
        const PaletteImage big = Enlarged(art, size / art.width);
        for (std::size_t i = 0; i < 256; ++i) {
            const Colour c = i < big.palette.size() ? big.palette[i] : Colour{0, 0, 0};
            out += char(c.blue), out += char(c.green), out += char(c.red), out += char(0);
        }
        for (int y = size - 1; y >= 0; --y)
            for (int x = 0; x < size; ++x) out += char(big.At(x, y));
    } else {
        const std::vector<Rgb> pixels = Averaged(art, size);
        for (int y = size - 1; y >= 0; --y)
            for (int x = 0; x < size; ++x) {
                const Rgb& p = pixels[std::size_t(y) * size + x];
                out += char(p.blue), out += char(p.green), out += char(p.red), out += char(255);
            }
    }
    out.append(maskStride * size, '\0');  // every pixel shown
    return out;
}

}  // namespace

PaletteImage Enlarged(const PaletteImage& image, int scale)
{
    PaletteImage big(image.width * scale, image.height * scale, image.palette);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) big.Set(x, y, image.At(x / scale, y / scale));
    return big;
}

bool IcoBytes(const PaletteImage& art, std::string& bytes, std::string& error)
{
    static const int sizes[] = {16, 32, 48, 256};
    if (art.width != art.height || art.width <= 0 || 256 % art.width != 0
        || art.palette.size() > 256) {
        error = "icon art must be square, with a side that divides 256, in 256 colours at most";
        return false;
    }
    std::vector<std::string> images;
    for (int size : sizes) images.push_back(IconImage(art, size));
    bytes.clear();
    Put16(bytes, 0);
    Put16(bytes, 1);  // icons
    Put16(bytes, unsigned(images.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        bytes += char(size == 256 ? 0 : size);  // 0 stands for 256
        bytes += char(size == 256 ? 0 : size);
        bytes += char(0);  // colours: 0 for 256 or more
        bytes += char(0);
        Put16(bytes, 1);
        Put16(bytes, size == 256 ? 8 : 32);
        Put32(bytes, std::uint32_t(images[i].size()));
        Put32(bytes, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const std::string& image : images) bytes += image;
    return true;
}
