// UTF-8 decoding and the conversion to Windows-1252.
#include "Windows1252.h"

// Converts UTF-8 text to single bytes one character at a time. DecodeUtf8 moves the caller's index
// on by at least one byte even on failure, so the loops over it always end.
int CodePointToWindows1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return int(codePoint);
    // The zeros in the table match nothing, as code point 0 has returned above; 0x20AC is found at
    // 0 and gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (windows1252High[i] == codePoint) return 0x80 + i;
    return -1;
}

char32_t DecodeUtf8(std::string_view text, std::size_t& at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xC2 && lead <= 0xDF ? 1
        : lead >= 0xE0 && lead <= 0xEF             ? 2
        : lead >= 0xF0 && lead <= 0xF4             ? 3
                                                   : 0;
    if (extra == 0) return notUtf8;
    // Keeps the lead's payload bits: E2 82 AC starts with 0xE2 & 0x0F = 2, then becomes 0x82 and
    // 0x20AC.
    char32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed: E2 41 gives notUtf8, then 'A'.
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return notUtf8;
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    // Indexed by `extra`: E0 80 80 decodes to 0, below 0x800, so it is refused as overlong.
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return notUtf8;
    return code;
}

std::string Utf8ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code = DecodeUtf8(utf8, at);
        const int byte = code == notUtf8 ? -1 : CodePointToWindows1252(code);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

bool IsUtf8BeyondAscii(std::string_view text)
{
    bool beyondAscii = false;
    for (std::size_t at = 0; at < text.size();) {
        // Looks at the lead byte before DecodeUtf8 moves `at`.
        beyondAscii |= static_cast<unsigned char>(text[at]) >= 0x80;
        if (DecodeUtf8(text, at) == notUtf8) return false;
    }
    return beyondAscii;
}
