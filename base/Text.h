// Small text helpers shared by the tools and the layers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// ASCII letters lower-cased, every other byte kept: for names and addresses that compare
// without case, whatever the locale.
inline std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Windows editors start a UTF-8 file they save with a byte-order mark, which is no part of its
// text: true, and the mark taken off, when `text` starts with one.
inline bool SkipByteOrderMark(std::string_view& text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (!text.starts_with(mark)) return false;
    text.remove_prefix(mark.size());
    return true;
}
inline bool SkipByteOrderMark(std::string& text)
{
    std::string_view view = text;
    if (!SkipByteOrderMark(view)) return false;
    text.erase(0, text.size() - view.size());
    return true;
}

// The text without the blanks at either end: spaces, tabs, CRs, vertical tabs and form feeds,
// what a hand-edited list may carry around a word.
inline std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\v\f";
    const size_t start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// For a URL: every byte but the letters, digits and "-._~" (and those of `kept`, such as '/'
// in a path) becomes %XX, whatever the locale.
inline std::string PercentEncoded(std::string_view text, std::string_view kept = "")
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~'
            || kept.find(static_cast<char>(c)) != std::string_view::npos;
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

// The lines of a text, each without its LF or CR LF; a last line without an end counts too.
inline std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A line of a hand-written list or settings file that says something: trimmed, with its number
// in the file (from 1).
struct ListLine {
    int number;
    std::string_view text;
};

// The lines of a list or settings file that say something: blank lines and '#' comments are left
// out.
inline std::vector<ListLine> ListLines(std::string_view text)
{
    std::vector<ListLine> said;
    int number = 0;
    for (std::string_view line : Lines(text)) {
        ++number;
        line = Trimmed(line);
        if (!line.empty() && line[0] != '#') said.push_back({number, line});
    }
    return said;
}
