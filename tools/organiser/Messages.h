// One-line messages for the organiser, each naming the file it is about, and their count.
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
        std::fprintf(stderr, "%s:%d: %s\n", Printable(where).c_str(), line,
                     Printable(what).c_str());
        ++errors;
    }
    void Warning(std::string_view where, std::string_view what)
    {
        std::fprintf(stderr, "%s: warning: %s\n", Printable(where).c_str(),
                     Printable(what).c_str());
        ++warnings;
    }
};
