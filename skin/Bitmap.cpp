// BMP encoding and reading for the skin images: file header, info header, palette, pixel rows.
#include "Bitmap.h"

#include "WholeFile.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a palette image into the bytes of a BMP file and back. BmpBytes appends headers, palette
// and rows through Put16 and Put32; ReadBmp loads the whole file, checks the header fields and
// sizes, and only then takes palette and pixels by offset through Get16 and Get32. Both sides
// share RowBytes, so they agree on row padding. Rows are top-down in memory and are turned over on
// the way out, and on the way in when the file is bottom-up.
constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots an inch

// Writes the low byte first by shifting, so the file is the same whatever the machine's own byte
// order.
void Put16(std::string& out, std::uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Does no range check: the caller must know that `at` + 1 lies inside the data.
std::uint32_t Get16(const std::vector<std::uint8_t>& in, std::size_t at)
{
    return in[at] | (in[at + 1] << 8);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& in, std::size_t at)
{
    return Get16(in, at) | (Get16(in, at + 2) << 16);
}

// Rows are padded to whole 32-bit words.
std::uint32_t RowBytes(int width, int bitsPerPixel)
{
    // Rounds the bits up to whole words: 9 pixels at 4 bits are 36 bits, (36 + 31) / 32 = 2 words,
    // so 8 bytes.
    return ((std::uint32_t(width) * bitsPerPixel + 31) / 32) * 4;
}

}  // namespace

bool BmpBytes(const PaletteImage& image, std::string& bytes, std::string& error)
{
    // The 8 is provisional for other palette sizes, which the next test rejects.
    const int bits = image.palette.size() == 16 ? 4 : 8;
    if (image.palette.size() != 16 && image.palette.size() != 256) {
        error = "palette must have 16 or 256 entries";
        return false;
    }
    const std::uint32_t rowBytes = RowBytes(image.width, bits);
    const std::uint32_t paletteBytes = std::uint32_t(image.palette.size()) * 4;
    // 14 + 40 + 64 = 118 for 16 colours, 14 + 40 + 1024 = 1078 for 256.
    const std::uint32_t pixelOffset = fileHeaderSize + infoHeaderSize + paletteBytes;
    const std::uint32_t imageBytes = rowBytes * image.height;

    std::string out;
    out.reserve(pixelOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + imageBytes);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, infoHeaderSize);
    Put32(out, image.width);
    Put32(out, image.height);  // positive: bottom-up
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, pixelsPerMetre);
    Put32(out, pixelsPerMetre);
    Put32(out, static_cast<std::uint32_t>(image.palette.size()));
    Put32(out, 0);
    // Palette entries are stored blue first, with a fourth byte of zero.
    for (const Colour& c : image.palette) {
        out.push_back(char(c.blue));
        out.push_back(char(c.green));
        out.push_back(char(c.red));
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        // The zeros serve as row padding and as the start value for the 4-bit case, which ORs two
        // pixels into each byte: the left one in the high half, so indices 3 and 10 give 0x3A.
        std::string row(rowBytes, '\0');
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.At(x, y);
            if (bits == 8)
                row[x] = char(index);
            else
                row[x / 2] = char(row[x / 2]
                    | ((x % 2 == 0) ? std::uint8_t(index << 4) : std::uint8_t(index & 0x0F)));
        }
        out += row;
    }

    // `bytes` is replaced only here, so a failed call leaves it as it was.
    bytes = std::move(out);
    return true;
}

bool ReadBmp(const std::string& path, PaletteImage& image, int& bitsPerPixel, std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    const std::vector<std::uint8_t> in(bytes.begin(), bytes.end());
    const auto fail = [&](const char* why) {
        error = path + ": " + why;
        return false;
    };
    // The length test also covers the fixed-offset header reads below, the last of which ends at
    // byte 49.
    if (in.size() < fileHeaderSize + infoHeaderSize || in[0] != 'B' || in[1] != 'M')
        return fail("not a BMP file");
    if (Get32(in, 14) < infoHeaderSize) return fail("unknown info header");
    const std::int32_t width = std::int32_t(Get32(in, 18));
    const std::int32_t rawHeight = std::int32_t(Get32(in, 22));
    const int bits = int(Get16(in, 28));
    if (Get32(in, 30) != 0) return fail("compressed (not BI_RGB)");
    if (bits != 4 && bits != 8) return fail("not 4 or 8 bits a pixel");
    // The limits keep the negation of a top-down height and the row size from overflowing.
    if (width <= 0 || width > 65536 || rawHeight == 0 || rawHeight < -65536 || rawHeight > 65536)
        return fail("unreasonable size");
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    std::uint32_t colours = Get32(in, 46);
    // A count of 0 means the full palette for the depth: 16 or 256 entries.
    if (colours == 0) colours = 1u << bits;
    if (colours > (1u << bits)) return fail("palette larger than the pixel depth allows");

    const std::size_t paletteAt = fileHeaderSize + Get32(in, 14);
    const std::size_t pixelAt = Get32(in, 10);
    const std::uint32_t rowBytes = RowBytes(width, bits);
    // Checked before the image is allocated, so a header claiming a huge size in a short file
    // fails here.
    if (paletteAt + colours * 4 > in.size() || pixelAt + std::size_t(rowBytes) * height > in.size())
        return fail("truncated");

    std::vector<Colour> palette(colours);
    for (std::uint32_t i = 0; i < colours; ++i)
        palette[i] = {in[paletteAt + i * 4 + 2], in[paletteAt + i * 4 + 1], in[paletteAt + i * 4]};
    // From here on `image` is overwritten, so a bad pixel further down returns false with the
    // image partly filled. Failures before this point leave it untouched.
    image = PaletteImage(width, height, std::move(palette));
    for (int row = 0; row < height; ++row) {
        const std::size_t at = pixelAt + std::size_t(row) * rowBytes;
        // Bottom-up files hold the last row first: with a height of 481, file row 0 becomes y =
        // 480.
        const int y = rawHeight > 0 ? height - 1 - row : row;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = bits == 8
                ? in[at + x]
                : ((x % 2 == 0) ? in[at + x / 2] >> 4 : in[at + x / 2] & 0x0F);
            // Keeps every stored index usable with the palette, which may be shorter than the
            // depth allows.
            if (index >= colours) return fail("pixel outside the palette");
            image.Set(x, y, index);
        }
    }
    bitsPerPixel = bits;
    return true;
}
