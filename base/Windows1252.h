// Windows-1252, the code page of every text the program draws: Latin-1 plus 27 typographic
// characters in 0x80..0x9F; and the UTF-8 decoder that every conversion to it starts from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Code points of the bytes 0x80..0x9F; 0 for the five bytes the code page leaves undefined.
// clang-format off
inline constexpr char32_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

// The code point of a byte; 0 for the five undefined ones.
constexpr char32_t Windows1252ToCodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : byte;
}

// The byte of a code point, or -1 when the code page lacks it.
int CodePointToWindows1252(char32_t codePoint);

// What DecodeUtf8 gives for bytes that are not UTF-8.
constexpr char32_t notUtf8 = 0xFFFFFFFF;

// Decodes the character at text[at] and moves `at` past it. Bytes that are not UTF-8 (a byte
// that starts no character, a cut or broken sequence, an overlong form, a surrogate, a value
// past U+10FFFF) give notUtf8, with `at` moved past the bytes looked at, at least one.
char32_t DecodeUtf8(std::string_view text, std::size_t& at);

// Characters the code page lacks, and bytes that are not UTF-8, become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);

// Text beyond ASCII that is UTF-8 throughout: a mail's text, say, that may hold a ballot whose
// names are Windows-1252 bytes.
bool IsUtf8BeyondAscii(std::string_view text);
