// How many terminal columns a UTF-8 text takes, for the tables and the results file: a table of
// the code point ranges that take none and of those that take two.
#include "Messages.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct Range {
    char32_t first, last;
};

// Combining marks (Mn, Me), the zero-width and the variation selectors most texts carry.
// clang-format off
constexpr Range zeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x0901, 0x0902}, {0x093C, 0x093C}, {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0954}, {0x0962, 0x0963}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
    {0xE0100, 0xE01EF},
};
// East Asian Wide and Fullwidth: Hangul Jamo, CJK, kana, Hangul syllables, fullwidth forms,
// the emoji blocks, and the supplementary ideographic planes.
constexpr Range doubleWidth[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x2614, 0x2615},
    {0x2E80, 0x303E}, {0x3041, 0x3096}, {0x309B, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};
// clang-format on

template <size_t count> bool Within(const Range (&ranges)[count], char32_t c)
{
    auto after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

size_t Columns(char32_t c) { return Within(zeroWidth, c) ? 0 : Within(doubleWidth, c) ? 2 : 1; }

// The length of the UTF-8 character at `at` and its code point; 0 when the bytes are no UTF-8.
size_t Decode(std::string_view text, size_t at, char32_t& c)
{
    unsigned char first = static_cast<unsigned char>(text[at]);
    size_t length = first < 0x80        ? 1
        : first >= 0xF0 && first < 0xF5 ? 4
        : first >= 0xE0 && first < 0xF0 ? 3
        : first >= 0xC2 && first < 0xE0 ? 2
                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    c = length == 1 ? first : first & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    return length;
}

bool IsUtf8(std::string_view text)
{
    char32_t c;
    for (size_t at = 0, length; at < text.size(); at += length)
        if ((length = Decode(text, at, c)) == 0) return false;
    return true;
}

}  // namespace

size_t DisplayWidth(std::string_view text)
{
    if (!IsUtf8(text)) return text.size();
    size_t width = 0;
    char32_t c;
    for (size_t at = 0; at < text.size(); at += Decode(text, at, c)) {
        Decode(text, at, c);
        width += Columns(c);
    }
    return width;
}

size_t CharacterCount(std::string_view text)
{
    if (!IsUtf8(text)) return text.size();
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

size_t FittingBytes(std::string_view text, size_t columns)
{
    if (!IsUtf8(text)) return std::min(text.size(), columns);
    size_t bytes = 0, used = 0;
    char32_t c;
    while (bytes < text.size()) {
        size_t length = Decode(text, bytes, c);
        size_t width = Columns(c);
        if (used + width > columns) break;
        used += width;
        bytes += length;
    }
    return bytes;
}
