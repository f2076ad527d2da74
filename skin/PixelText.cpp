// Setting Windows-1252 text in the system font's glyphs and in the compact link font.
#include "PixelText.h"

#include "system_font.h"

#include <array>

namespace {

// The compact font, drawn for addresses too long for the system font: glyph rows from the cap
// line down ('#' ink), '/' between rows; capitals six rows high, descenders two more.
struct CompactGlyph {
    // Used directly as an index into the 128 unpacked cells, so an entry has to be plain ASCII.
    char character;
    // Leading slashes skip rows: "//.##" puts its first ink on row 2, the x-height. Rows left out
    // at the end stay blank.
    const char* rows;
};
// clang-format off
constexpr CompactGlyph compactGlyphs[] = {
    {'0', ".#./#.#/#.#/#.#/#.#/.#."}, {'1', ".#./##./.#./.#./.#./###"},
    {'2', "##./..#/..#/.#./#../###"}, {'3', "##./..#/.#./..#/..#/##."},
    {'4', "#.#/#.#/#.#/###/..#/..#"}, {'5', "###/#../##./..#/..#/##."},
    {'6', ".##/#../##./#.#/#.#/.#."}, {'7', "###/..#/..#/.#./.#./.#."},
    {'8', ".#./#.#/.#./#.#/#.#/.#."}, {'9', ".#./#.#/#.#/.##/..#/##."},
    {'a', "//.##/#.#/#.#/.##"},       {'b', "#../#../##./#.#/#.#/##."},
    {'c', "//.##/#../#../.##"},       {'d', "..#/..#/.##/#.#/#.#/.##"},
    {'e', "//.#./###/#../.##"},       {'f', ".##/.#./###/.#./.#./.#."},
    {'g', "//.##/#.#/#.#/.##/..#/##."}, {'h', "#../#../##./#.#/#.#/#.#"},
    {'i', "#//#/#/#/#"},              {'j', ".#//.#/.#/.#/.#/.#/#."},
    {'k', "#../#../#.#/##./##./#.#"}, {'l', "#./#./#./#./#./.#"},
    {'m', "//####./#.#.#/#.#.#/#.#.#"}, {'n', "//##./#.#/#.#/#.#"},
    {'o', "//.#./#.#/#.#/.#."},       {'p', "//##./#.#/#.#/##./#../#.."},
    {'q', "//.##/#.#/#.#/.##/..#/..#"}, {'r', "//#.#/##./#../#.."},
    {'s', "//.##/#../..#/##."},       {'t', ".#./.#./###/.#./.#./..#"},
    {'u', "//#.#/#.#/#.#/.##"},       {'v', "//#.#/#.#/#.#/.#."},
    {'w', "//#...#/#.#.#/#.#.#/.#.#."}, {'x', "//#.#/.#./.#./#.#"},
    {'y', "//#.#/#.#/#.#/.##/..#/##."}, {'z', "//###/..#/.#./###"},
    {'A', ".#./#.#/#.#/###/#.#/#.#"}, {'B', "##./#.#/##./#.#/#.#/##."},
    {'C', ".##/#../#../#../#../.##"}, {'D', "##./#.#/#.#/#.#/#.#/##."},
    {'E', "###/#../##./#../#../###"}, {'F', "###/#../##./#../#../#.."},
    {'G', ".##/#../#../#.#/#.#/.##"}, {'H', "#.#/#.#/###/#.#/#.#/#.#"},
    {'I', "###/.#./.#./.#./.#./###"}, {'J', "..#/..#/..#/..#/#.#/.#."},
    {'K', "#.#/#.#/##./#.#/#.#/#.#"}, {'L', "#../#../#../#../#../###"},
    {'M', "#...#/##.##/#.#.#/#...#/#...#/#...#"}, {'N', "#..#/##.#/#.##/#..#/#..#/#..#"},
    {'O', ".##./#..#/#..#/#..#/#..#/.##."}, {'P', "##./#.#/#.#/##./#../#.."},
    {'Q', ".##./#..#/#..#/#..#/#.#./.#.#"}, {'R', "##./#.#/#.#/##./#.#/#.#"},
    {'S', ".##/#../.#./..#/..#/##."}, {'T', "###/.#./.#./.#./.#./.#."},
    {'U', "#.#/#.#/#.#/#.#/#.#/###"}, {'V', "#.#/#.#/#.#/#.#/.#./.#."},
    {'W', "#...#/#...#/#...#/#.#.#/##.##/#...#"}, {'X', "#.#/#.#/.#./.#./#.#/#.#"},
    {'Y', "#.#/#.#/.#./.#./.#./.#."}, {'Z', "###/..#/.#./.#./#../###"},
    {'.', "/////#"},                   {',', "/////#/#"},
    {'@', ".###./#...#/#.###/#.#.#/#.###/#..../.###."},
    {'-', "///###"},                   {'_', "//////###"},
    {'+', "//.#./###/.#."},            {'!', "#/#/#/#//#"},
    {'#', "/.#.#./#####/.#.#./#####/.#.#."}, {'$', ".#./.##/#../.#./..#/##./.#."},
    {'%', "#.#/..#/.#./.#./#../#.#"}, {'&', ".#../#.#./.#../#.##/#.#./.#.#"},
    {'\'', "#/#"},                     {'"', "#.#/#.#"},
    {'*', "/#.#/.#./#.#"},             {'/', "..#/..#/.#./.#./#../#.."},
    {'\\', "#../#../.#./.#./..#/..#"}, {'=', "//###//###"},
    {'?', "##./..#/.#./.#.//.#."},    {'^', ".#./#.#"},
    {'`', "#./.#"},                    {'|', "#/#/#/#/#/#/#"},
    {'{', ".##/.#./#../.#./.#./.##"}, {'}', "##./.#./..#/.#./.#./##."},
    {'~', "//.#.#/#.#."},              {'(', ".#/#./#./#./#./.#"},
    {')', "#./.#/.#/.#/.#/#."},        {'[', "##/#./#./#./#./##"},
    {']', "##/.#/.#/.#/.#/##"},        {'<', "/..#/.#./#../.#./..#"},
    {'>', "/#../.#./..#/.#./#.."},     {':', "//#///#"},
    {';', "//#///#/#"},
};
// clang-format on

constexpr int compactRows = 8;
// Rows 0 to 5 of a capital land on cell rows 6 to 11, and the two descender rows on 12 and 13,
// inside the 16-row cell.
constexpr int compactTopRow = 6;  // so that its baseline is the system font's, below row 11
// The widest glyphs, such as 'm' and '@', use all five columns; ink beyond them would be dropped
// when unpacking.
constexpr int compactWidth = 5;

// A glyph as 16 rows of up to 8 pixels, bit 7 leftmost, whichever face it comes from.
struct GlyphRows {
    // Zeroed by default, so a fresh GlyphRows is a blank glyph.
    std::array<unsigned char, glyphCellRows> rows{};
};

// The compact glyphs unpacked into cells aligned with the system font's baseline.
const std::array<GlyphRows, 128>& CompactCells()
{
    // Built by the lambda on the first call only; later calls return the same array. Characters
    // without an entry keep a blank cell, which CompactFontCovers relies on.
    static const std::array<GlyphRows, 128> cells = [] {
        std::array<GlyphRows, 128> unpacked{};
        for (const CompactGlyph& glyph : compactGlyphs) {
            int row = 0, column = 0;
            for (const char* p = glyph.rows; *p; ++p) {
                if (*p == '/') {
                    ++row;
                    column = 0;
                    continue;
                }
                if (*p == '#' && row < compactRows && column < compactWidth) {
                    auto& bits = unpacked[std::size_t(glyph.character)].rows[compactTopRow + row];
                    // The shift binds tighter than the OR: column 2 adds 0x20 to whatever the row
                    // already holds.
                    bits = static_cast<unsigned char>(bits | 0x80 >> column);
                }
                // Dots reach this line too, so they move the pen without setting a bit.
                ++column;
            }
        }
        return unpacked;
    }();
    return cells;
}

// A byte from 128 up has no compact glyph and comes back blank, which sets as a gap instead of
// failing. Ask CompactFontCovers first when that matters.
GlyphRows Glyph(unsigned char byte, Face face)
{
    GlyphRows glyph;
    if (face == Face::Compact) return byte < 128 ? CompactCells()[byte] : glyph;
    for (int row = 0; row < glyphCellRows; ++row) glyph.rows[row] = systemFontGlyphs[byte][row];
    return glyph;
}

// The columns holding ink; a glyph without ink (the space) is a gap of three pixels.
struct Ink {
    // Counted from bit 7, so 0 means that the ink starts at the cell's left edge.
    int left;
    int width;
};

// ORs all rows together to see which columns are used anywhere. Columns 0x70, for instance, give
// left 1, right 3 and so a width of 3.
Ink InkOf(const GlyphRows& glyph)
{
    unsigned columns = 0;
    for (unsigned char row : glyph.rows) columns |= row;
    // This return also protects the two loops below, which stop only at a set bit.
    if (columns == 0) return {0, 3};
    int left = 0, right = 7;
    while (!(columns & (0x80 >> left))) ++left;
    while (!(columns & (0x80 >> right))) --right;
    return {left, right - left + 1};
}

// Tells a drawn glyph from a blank cell, which InkOf cannot do because it gives blanks a width
// too.
bool HasInk(const GlyphRows& glyph)
{
    for (unsigned char row : glyph.rows)
        if (row) return true;
    return false;
}

}  // namespace

// The space is let through by name because its cell is blank by design; another blank cell counts
// as not covered. Empty text is covered.
bool CompactFontCovers(std::string_view text)
{
    for (unsigned char byte : text)
        if (byte != ' ' && (byte >= 128 || !HasInk(CompactCells()[byte]))) return false;
    return true;
}

// Adds one pixel after each glyph and takes the last one back. Compact "il" is (1 + 1) + (2 + 1) -
// 1 = 4 pixels.
int TextWidth(std::string_view text, Face face)
{
    int width = 0;
    // The unsigned char matters: as a signed char, Windows-1252 bytes from 128 up would become
    // negative indices.
    for (unsigned char byte : text) width += InkOf(Glyph(byte, face)).width + 1;
    // Without the test, empty text would measure -1.
    return text.empty() ? 0 : width - 1;
}

void DrawText(
    PaletteImage& image, int x, int top, std::string_view text, std::uint8_t colour, Face face)
{
    // Advances exactly as TextWidth counts, so text placed by its measured width ends where
    // expected. A space moves the pen four pixels.
    for (unsigned char byte : text) {
        const GlyphRows glyph = Glyph(byte, face);
        const Ink ink = InkOf(glyph);
        for (int row = 0; row < glyphCellRows; ++row)
            for (int column = 0; column < ink.width; ++column)
                if (glyph.rows[row] & (0x80 >> (ink.left + column)))
                    image.Set(x + column, top + row, colour);
        x += ink.width + 1;
    }
}

// Works in font pixels and multiplies by the scale only when writing. The sizing loop and the
// drawing loop must advance alike, or glyphs would run past the mask's width.
Mask BannerMask(std::string_view text, int scale)
{
    // Emboldened: every pixel doubled to the right, so strokes are two pixels wide.
    int columns = -1;
    // A glyph takes its ink, one column for the doubling and one of gap; the initial -1 drops the
    // last gap. Two glyphs five wide give -1 + 7 + 7 = 13 columns, 39 pixels at scale 3.
    for (unsigned char byte : text) columns += InkOf(Glyph(byte, Face::System)).width + 2;
    Mask mask;
    // Empty text leaves columns at -1, hence the explicit zero.
    mask.width = text.empty() ? 0 : columns * scale;
    mask.height = glyphCellRows * scale;
    mask.bits.assign(std::size_t(mask.width) * mask.height, false);
    int left = 0;
    for (unsigned char byte : text) {
        const GlyphRows glyph = Glyph(byte, Face::System);
        const Ink ink = InkOf(glyph);
        for (int row = 0; row < glyphCellRows; ++row) {
            // Shifting by the left margin trims the glyph, so the columns below count from its
            // first ink.
            const unsigned plain = unsigned(glyph.rows[row]) << ink.left;  // bit 7 first ink column
            // The shifted copy is the original stroke and the unshifted one lies a column to its
            // right: 0x80 becomes 0x180, columns 0 and 1.
            const unsigned bold = (plain << 1) | plain;                    // bit 8 first column
            // Runs up to and including ink.width, since the doubling makes the glyph one column
            // wider.
            for (int column = 0; column <= ink.width; ++column) {
                if (!(bold & (0x100u >> column))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        mask.bits[std::size_t(row * scale + dy) * mask.width
                            + (left + column) * scale + dx]
                            = true;
            }
        }
        left += ink.width + 2;
    }
    return mask;
}
