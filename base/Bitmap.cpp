// BMP encoding and reading: file header, info header, palette, pixel rows.
#include "Bitmap.h"

#include "WholeFile.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots an inch

// Writes the low byte first, whatever the host's byte order: 1078 (0x0436) goes out as 0x36, 0x04.
// Bits above the low 16 are dropped.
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

// Joins single bytes, so the offset needs no alignment. Nothing is checked here: the caller must
// know that at + 1 is inside the buffer.
std::uint32_t Get16(const std::uint8_t* in, std::size_t at) { return in[at] | (in[at + 1] << 8); }

std::uint32_t Get32(const std::uint8_t* in, std::size_t at)
{
    return Get16(in, at) | (Get16(in, at + 2) << 16);
}

// Rows are padded to whole 32-bit words.
std::uint32_t RowBytes(int width, int bitsPerPixel)
{
    // Adding 31 rounds up to the next word: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2
    // words, 8 bytes.
    return ((std::uint32_t(width) * bitsPerPixel + 31) / 32) * 4;
}

}  // namespace

// The file is built in a local string and moved to `bytes` at the end, so a refused palette leaves
// `bytes` as it was and sets only `error`.
bool BmpBytes(const PaletteImage& image, std::string& bytes, std::string& error, BmpForm form)
{
    const bool inPlace = form == BmpForm::drawnInPlace;
    const std::size_t colours = image.palette.size();
    if (inPlace ? colours == 0 || colours > 256 : colours != 16 && colours != 256) {
        error = inPlace ? "palette must have 1 to 256 entries"
                        : "palette must have 16 or 256 entries";
        return false;
    }
    // Only the ordinary form packs two pixels into a byte; a drawnInPlace image has 8 bits a pixel
    // even with 16 colours.
    const int bits = !inPlace && colours == 16 ? 4 : 8;
    const std::uint32_t rowBytes = RowBytes(image.width, bits);
    const std::uint32_t paletteBytes = std::uint32_t(colours) * 4;
    std::uint32_t pixelOffset = fileHeaderSize + infoHeaderSize + paletteBytes;
    // Rounds the pixels' start up to a multiple of 16: with 256 colours, 14 + 40 + 1024 = 1078
    // becomes 1088.
    if (inPlace) pixelOffset = (pixelOffset + 15) / 16 * 16;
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
    Put32(out, inPlace ? std::uint32_t(-image.height) : image.height);  // negative: top-down
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, pixelsPerMetre);
    Put32(out, pixelsPerMetre);
    Put32(out, static_cast<std::uint32_t>(colours));
    Put32(out, 0);
    for (const Colour& c : image.palette) {
        out.push_back(char(c.blue));
        out.push_back(char(c.green));
        out.push_back(char(c.red));
        out.push_back(0);
    }
    // Fills the gap that the rounding left before the pixels; without rounding the length already
    // matches.
    out.resize(pixelOffset, '\0');
    for (int row = 0; row < image.height; ++row) {
        // A positive height means bottom-up rows, so the ordinary form writes the image's last row
        // first.
        const int y = inPlace ? row : image.height - 1 - row;
        std::string line(rowBytes, '\0');
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.At(x, y);
            // At 4 bits the even pixel takes the high half of the byte and the odd one the low
            // half: indices 10 and 3 make 0xA3.
            if (bits == 8)
                line[x] = char(index);
            else
                line[x / 2] = char(line[x / 2]
                    | ((x % 2 == 0) ? std::uint8_t(index << 4) : std::uint8_t(index & 0x0F)));
        }
        out += line;
    }

    bytes = std::move(out);
    return true;
}

// Checks the headers and works out where palette and pixels lie, without looking at the pixels'
// values. `layout` is written only on success.
bool ReadBmpLayout(const std::uint8_t* in, std::size_t size, BmpLayout& layout, std::string& error)
{
    const auto fail = [&](const char* why) {
        error = why;
        return false;
    };
    // Must come first: the header fields read below all lie within these 54 bytes.
    if (size < fileHeaderSize + infoHeaderSize || in[0] != 'B' || in[1] != 'M')
        return fail("not a BMP file");
    // Longer info headers are accepted, since the palette is looked for after the size stated
    // here.
    if (Get32(in, 14) < infoHeaderSize) return fail("unknown info header");
    const std::int32_t width = std::int32_t(Get32(in, 18));
    const std::int32_t rawHeight = std::int32_t(Get32(in, 22));
    const int bits = int(Get16(in, 28));
    if (Get32(in, 30) != 0) return fail("compressed (not BI_RGB)");
    if (bits != 4 && bits != 8) return fail("not 4 or 8 bits a pixel");
    // These bounds also keep the negation of a top-down height and the bit count in RowBytes from
    // overflowing.
    if (width <= 0 || width > 65536 || rawHeight == 0 || rawHeight < -65536 || rawHeight > 65536)
        return fail("unreasonable size");
    BmpLayout read;
    read.width = width;
    read.height = rawHeight < 0 ? -rawHeight : rawHeight;
    read.topDown = rawHeight < 0;
    read.bitsPerPixel = bits;
    read.colours = Get32(in, 46);
    // Zero stands for the full palette: 16 colours at 4 bits, 256 at 8.
    if (read.colours == 0) read.colours = 1u << bits;
    if (read.colours > (1u << bits)) return fail("palette larger than the pixel depth allows");
    read.paletteAt = fileHeaderSize + std::size_t(Get32(in, 14));
    read.pixelsAt = Get32(in, 10);
    read.rowBytes = RowBytes(width, bits);
    // Each offset is compared with the size before it is subtracted, as the unsigned difference
    // would wrap. Dividing the bytes that remain, rather than multiplying the counts, avoids
    // overflow: 100 bytes hold 12 whole rows of 8.
    if (read.paletteAt > size || (size - read.paletteAt) / 4 < read.colours || read.pixelsAt > size
        || (size - read.pixelsAt) / read.rowBytes < std::size_t(read.height))
        return fail("truncated");
    layout = read;
    return true;
}

// Relies on ReadBmpLayout for the bounds of palette and rows, then copies both into a new image.
// The caller's `image` and `bitsPerPixel` change only once every pixel has passed.
bool ReadBmpBytes(
    const std::string& bytes, PaletteImage& image, int& bitsPerPixel, std::string& error)
{
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    BmpLayout layout;
    if (!ReadBmpLayout(in, bytes.size(), layout, error)) return false;
    std::vector<Colour> palette(layout.colours);
    for (std::uint32_t i = 0; i < layout.colours; ++i) {
        const std::uint8_t* entry = in + layout.paletteAt + i * 4;
        // The file stores blue, green, red and a spare byte, so the order is turned round here.
        palette[i] = {entry[2], entry[1], entry[0]};
    }
    PaletteImage read(layout.width, layout.height, std::move(palette));
    for (int y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = layout.Row(in, y);
        for (int x = 0; x < layout.width; ++x) {
            const std::uint8_t index = layout.bitsPerPixel == 8
                ? row[x]
                : ((x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
            // A palette may be shorter than the depth allows: with 10 colours at 8 bits, index 10
            // is already refused.
            if (index >= layout.colours) {
                error = "pixel outside the palette";
                return false;
            }
            read.Set(x, y, index);
        }
    }
    image = std::move(read);
    bitsPerPixel = layout.bitsPerPixel;
    return true;
}

// Parsing starts only if the file was read; an error from either step gets the path put before it.
bool ReadBmp(const std::string& path, PaletteImage& image, int& bitsPerPixel, std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error) || !ReadBmpBytes(bytes, image, bitsPerPixel, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
