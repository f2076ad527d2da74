// Text between code pages: UTF-8 and the ANSI code page, which here is Windows-1252, the code
// page of the one font, to and from UTF-16 as on Windows.
#include "Windows1252.h"
#include "layer.h"

#include <string>

namespace {

constexpr char32_t replacement = 0xFFFD;

// The text's length: -1 means up to and with its terminating zero, as on Windows.
template <typename Char> std::size_t Length(const Char* text, int length)
{
    if (length >= 0) return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (text[n]) ++n;
    return n + 1;
}

// The result into the caller's buffer, or its size when the buffer's size is 0; 0 when it
// does not fit (or there was nothing).
template <typename Char> int Deliver(const std::basic_string<Char>& result, Char* out, int size)
{
    if (size == 0) return static_cast<int>(result.size());
    if (!out || result.size() > static_cast<std::size_t>(size)) return 0;
    result.copy(out, result.size());
    return static_cast<int>(result.size());
}

void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The code point at wide[at], moving past it; an unpaired surrogate is the replacement mark.
char32_t DecodeUtf16(const WCHAR* wide, std::size_t length, std::size_t& at)
{
    const char32_t unit = wide[at++];
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit <= 0xDBFF && at < length && wide[at] >= 0xDC00 && wide[at] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (wide[at++] - 0xDC00);
    return replacement;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR wide, int wideLength)
{
    if (!text || (codePage != CP_ACP && codePage != CP_UTF8)) return 0;
    const std::string_view bytes(text, Length(text, length));
    std::u16string result;
    for (std::size_t at = 0; at < bytes.size();) {
        if (codePage == CP_UTF8) {
            const char32_t code = DecodeUtf8(bytes, at);
            AppendUtf16(result, code == notUtf8 ? replacement : code);
        } else {
            const char32_t code = Windows1252ToCodePoint(static_cast<unsigned char>(bytes[at++]));
            AppendUtf16(result, code == 0 && bytes[at - 1] != 0 ? replacement : code);
        }
    }
    return Deliver(result, wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int length, LPSTR text, int textLength,
    LPCSTR defaultChar, LPBOOL usedDefault)
{
    if (!wide || (codePage != CP_ACP && codePage != CP_UTF8)) return 0;
    // As on Windows, UTF-8 has every character and takes no default one.
    if (codePage == CP_UTF8 && (defaultChar || usedDefault)) return 0;
    if (usedDefault) *usedDefault = FALSE;
    const std::size_t size = Length(wide, length);
    std::string result;
    for (std::size_t at = 0; at < size;) {
        const char32_t code = DecodeUtf16(wide, size, at);
        if (codePage == CP_UTF8) {
            AppendUtf8(result, code);
            continue;
        }
        const int byte = CodePointToWindows1252(code);
        if (byte >= 0) {
            result.push_back(static_cast<char>(byte));
        } else {
            result.push_back(defaultChar ? *defaultChar : '?');
            if (usedDefault) *usedDefault = TRUE;
        }
    }
    return Deliver(result, text, textLength);
}
