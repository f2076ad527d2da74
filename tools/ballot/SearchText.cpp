// Decoding a module's texts again from their bytes, and folding texts for the search.
#include "SearchText.h"

#include "Windows1252.h"

namespace {

// clang-format off
// The code points of CP437's bytes 0x80..0xFF.
constexpr char32_t cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// The folded form of U+00C0..U+017F (Latin-1's letters and Latin Extended-A); null for the
// two that are no letters (multiplication and division signs).
constexpr const char* latinFolded[0x180 - 0xC0] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e",
    "i", "i", "i", "i", "d", "n", "o", "o", "o", "o", "o", nullptr,
    "o", "u", "u", "u", "u", "y", "th", "ss", "a", "a", "a", "a",
    "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u",
    "u", "y", "th", "y", "a", "a", "a", "a", "a", "a", "c", "c",
    "c", "c", "c", "c", "c", "c", "d", "d", "d", "d", "e", "e",
    "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i",
    "i", "i", "i", "i", "i", "i", "ij", "ij", "j", "j", "k", "k",
    "k", "l", "l", "l", "l", "l", "l", "l", "l", "l", "l", "n",
    "n", "n", "n", "n", "n", "n", "ng", "ng", "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s",
    "s", "s", "s", "s", "s", "s", "t", "t", "t", "t", "t", "t",
    "u", "u", "u", "u", "u", "u", "u", "u", "u", "u", "u", "u",
    "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",
};
// clang-format on

void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string CodePoints(std::string_view utf8, bool& valid)
{
    std::u32string points;
    valid = true;
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = DecodeUtf8(utf8, at);
        if (c == notUtf8) valid = false;
        points += c == notUtf8 ? U'?' : c;
    }
    return points;
}

bool IsCombining(char32_t c)
{
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF)
        || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF)
        || (c >= 0xFE20 && c <= 0xFE2F);
}

// Letters of the scripts names are written in: Latin, Greek, Cyrillic and the East Asian ones.
// Symbols, box drawing and punctuation are not.
bool IsLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
        || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7)
        || (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) || (c >= 0x400 && c <= 0x52F)
        || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF)
        || (c >= 0xAC00 && c <= 0xD7A3);
}

// Letters beyond ASCII that stand beside an ASCII letter: what a right decoding gives ("Björn")
// and a wrong one breaks ("Bj÷rn"); box drawing decoded wrongly gives letters beside none.
size_t LettersInWords(const std::u32string& text)
{
    auto ascii = [&](size_t i) { return i < text.size() && text[i] < 0x80 && IsLetter(text[i]); };
    size_t letters = 0;
    for (size_t i = 0; i < text.size(); ++i)
        letters
            += text[i] >= 0x80 && IsLetter(text[i]) && ((i > 0 && ascii(i - 1)) || ascii(i + 1));
    return letters;
}

// The bytes libopenmpt decoded from, if it decoded with this code page: false when the text
// holds a character the code page lacks.
bool Encoded(const std::u32string& text, bool cp437, std::string& bytes)
{
    bytes.clear();
    for (char32_t c : text) {
        int byte = -1;
        if (c < 0x80) {
            byte = static_cast<int>(c);
        } else if (cp437) {
            for (int b = 0; b < 128 && byte < 0; ++b)
                if (cp437High[b] == c) byte = 0x80 + b;
        } else {
            byte = CodePointToWindows1252(c);
        }
        if (byte < 0) return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

std::u32string FromWindows1252(std::string_view bytes)
{
    std::u32string text;
    for (unsigned char b : bytes)
        text += Windows1252ToCodePoint(b) ? Windows1252ToCodePoint(b) : U'?';
    return text;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string utf8;
    for (char32_t c : text) AppendUtf8(utf8, c);
    return utf8;
}

}  // namespace

std::string ModuleText(std::string_view fromLibrary)
{
    bool valid = true;
    std::u32string given = CodePoints(fromLibrary, valid), best = given;
    std::string bytes;
    bool ascii = true;
    for (char32_t c : given) ascii = ascii && c < 0x80;
    if (ascii) return std::string(fromLibrary);
    for (bool cp437 : {true, false}) {
        if (!Encoded(given, cp437, bytes)) continue;
        std::u32string again = CodePoints(bytes, valid);
        if (valid) return ToUtf8(again);  // bytes that are UTF-8 are meant as UTF-8
        std::u32string windows = FromWindows1252(bytes);
        if (LettersInWords(windows) > LettersInWords(best)) best = windows;
    }
    return ToUtf8(best);
}

std::string TextFileLine(std::string_view bytes)
{
    bool valid = true;
    CodePoints(bytes, valid);
    return valid ? std::string(bytes) : ToUtf8(FromWindows1252(bytes));
}

std::vector<std::u32string> FoldedWords(std::string_view utf8)
{
    bool valid = true;
    std::vector<std::u32string> words(1);
    for (char32_t c : CodePoints(utf8, valid)) {
        if (IsCombining(c)) continue;  // an accent written after its letter
        std::u32string folded;
        if (c >= '0' && c <= '9') {
            folded = c;
        } else if (c < 0x80 && IsLetter(c)) {
            folded = c | 0x20;
        } else if (c >= 0xC0 && c < 0x180) {
            if (const char* latin = latinFolded[c - 0xC0])
                for (const char* l = latin; *l; ++l) folded += static_cast<char32_t>(*l);
        } else if (IsLetter(c)) {
            // Greek and Cyrillic capitals to small ones; other scripts as they are.
            bool capital = (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F);
            folded = capital ? c + 0x20 : (c >= 0x400 && c <= 0x40F) ? c + 0x50 : c;
        }
        if (!folded.empty())
            words.back() += folded;
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}
