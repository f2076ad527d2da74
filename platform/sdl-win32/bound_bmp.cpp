// Reading a palette BMP's layout, and its rewriting as 8-bit top-down (see bound_bmp.h).
#include "bound_bmp.h"

#include <cstdint>

namespace {

// Turns a 4- or 8-bit palette BMP into one fixed form. ReadPaletteBmp checks the headers and
// records where palette and rows lie; TopDownEightBit trusts that layout without further bounds
// checks, so it takes only one that ReadPaletteBmp accepted for the same bytes. Both go through
// little-endian helpers, so neither the host's byte order nor alignment matters.
constexpr std::size_t fileHeader = 14, infoHeader = 40;

std::uint32_t Le(const unsigned char* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

void PutLe(std::string& to, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) to += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

bool ReadPaletteBmp(const unsigned char* bmp, std::size_t size, PaletteBmp& layout)
{
    // This size check comes first: every header field read below lies within these 54 bytes.
    if (size < fileHeader + infoHeader || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const unsigned char* info = bmp + fileHeader;
    const std::uint32_t infoSize = Le(info, 4);
    const auto width = static_cast<std::int32_t>(Le(info + 4, 4));
    const auto height = static_cast<std::int32_t>(Le(info + 8, 4));
    const int bits = static_cast<int>(Le(info + 14, 2));
    std::uint32_t colours = Le(info + 32, 4);
    // The height limits also make the negation below safe, as the lowest 32-bit value has no
    // positive counterpart.
    if (infoSize < infoHeader || infoSize > size || (bits != 4 && bits != 8)
        || Le(info + 16, 4) != 0 || width <= 0 || width > 32768 || height == 0 || height < -32768
        || height > 32768 || colours > (1u << bits))
        return false;
    PaletteBmp read;
    read.width = width;
    read.rows = height < 0 ? -height : height;
    read.topDown = height < 0;
    read.bitsPerPixel = bits;
    // A count of 0 means the full palette: 16 entries at 4 bits, 256 at 8.
    read.colours = colours == 0 ? 1u << bits : colours;
    read.paletteAt = fileHeader + infoSize;
    read.pixelsAt = Le(bmp + 10, 4);
    // Rows are padded to 4 bytes: 5 pixels at 4 bits are 20 bits, so 4 bytes.
    read.stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // The subtraction relies on the test before it, and dividing avoids a product that could
    // overflow.
    if (read.paletteAt + 4 * read.colours > size || read.pixelsAt > size
        || (size - read.pixelsAt) / read.stride < static_cast<std::size_t>(read.rows))
        return false;
    // The caller's layout changes only on success.
    layout = read;
    return true;
}

std::string TopDownEightBit(const unsigned char* bmp, const PaletteBmp& layout)
{
    const std::size_t stride = (static_cast<std::size_t>(layout.width) + 3) / 4 * 4;
    // The rows start on a 16-byte boundary of the file, as the bound array is aligned.
    const std::size_t pixelsAt = (fileHeader + infoHeader + 4 * layout.colours + 15) / 16 * 16;
    const std::size_t fileSize = pixelsAt + stride * static_cast<std::size_t>(layout.rows);
    std::string out = "BM";
    out.reserve(fileSize);
    PutLe(out, static_cast<std::uint32_t>(fileSize), 4);
    PutLe(out, 0, 4);
    PutLe(out, static_cast<std::uint32_t>(pixelsAt), 4);
    PutLe(out, infoHeader, 4);
    PutLe(out, static_cast<std::uint32_t>(layout.width), 4);
    // A negative height marks the rows as top-down.
    PutLe(out, static_cast<std::uint32_t>(-layout.rows), 4);
    PutLe(out, 1, 2);  // planes
    PutLe(out, 8, 2);  // bits a pixel
    PutLe(out, 0, 4);  // BI_RGB
    PutLe(out, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(layout.rows)), 4);
    PutLe(out, 2835, 4);  // 72 DPI, both ways
    PutLe(out, 2835, 4);
    PutLe(out, layout.colours, 4);
    PutLe(out, 0, 4);
    out.append(reinterpret_cast<const char*>(bmp + layout.paletteAt), 4 * layout.colours);
    out.resize(pixelsAt, '\0');
    const int bits = layout.bitsPerPixel, perByte = 8 / bits, mask = (1 << bits) - 1;
    for (int y = 0; y < layout.rows; ++y) {
        const unsigned char* row = layout.Row(bmp, y);
        for (int x = 0; x < layout.width; ++x) {
            // The leftmost pixel sits in the high bits: at 4 bits the shift is 4 for even x and 0
            // for odd; at 8 bits it is 0.
            const int shift = 8 - bits * (x % perByte + 1);
            out += static_cast<char>(row[x / perByte] >> shift & mask);
        }
        out.resize(out.size() + stride - static_cast<std::size_t>(layout.width), '\0');
    }
    return out;
}
