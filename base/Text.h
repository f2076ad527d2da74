// Small text helpers shared by the tools and the layers.
#pragma once

#include <string>
#include <string_view>

// ASCII letters lower-cased, every other byte kept: for names and addresses that compare
// without case, whatever the locale.
inline std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}
