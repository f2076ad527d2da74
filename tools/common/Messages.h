// One-line messages for the organiser, each naming the file it is about, and their count;
// names shown in them and padded in tables.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Control bytes shown as \xNN, so that a name holding a line end still gives one line.
inline std::string Printable(std::string_view text)
{
    std::string shown;
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// A name in quotes, cut to a readable length: a broken ballot may hold a whole file in one line.
inline std::string Quoted(std::string_view name)
{
    constexpr size_t shownMost = 60;
    if (name.size() <= shownMost) return "'" + std::string(name) + "'";
    size_t cut = shownMost;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a UTF-8 character
    return "'" + std::string(name.substr(0, cut)) + "...' (" + std::to_string(name.size())
        + " bytes)";
}

// Columns a name takes on a terminal when it is UTF-8: East Asian wide letters two, combining
// marks and zero-width characters none, others one; a name that is no UTF-8 its bytes.
size_t DisplayWidth(std::string_view text);
// The characters of a UTF-8 name, or its bytes when it is no UTF-8.
size_t CharacterCount(std::string_view text);
// How many of the first bytes of `text` take at most `columns` columns, never cutting a
// character nor leaving a combining mark from its letter.
size_t FittingBytes(std::string_view text, size_t columns);

inline std::string PadRight(std::string_view text, size_t width)
{
    std::string padded(text);
    size_t shown = DisplayWidth(text);
    if (shown < width) padded.append(width - shown, ' ');
    return padded;
}

struct Messages {
    int errors = 0;
    int warnings = 0;

    void Error(std::string_view where, std::string_view what)
    {
        std::fprintf(stderr, "%s: %s\n", Printable(where).c_str(), Printable(what).c_str());
        ++errors;
    }
    void Error(std::string_view where, int line, std::string_view what)
    {
        std::fprintf(
            stderr, "%s:%d: %s\n", Printable(where).c_str(), line, Printable(what).c_str());
        ++errors;
    }
    void Warning(std::string_view where, std::string_view what)
    {
        std::fprintf(
            stderr, "%s: warning: %s\n", Printable(where).c_str(), Printable(what).c_str());
        ++warnings;
    }
};
