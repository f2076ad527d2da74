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
