// Which category and entry names travel: printable ASCII reads the same in every code page,
// and Windows refuses a few characters, a trailing dot or space, and its device names.
#include "PortableNames.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view windowsForbidden = "<>:\"/\\|?*";

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows, with any extension too.
bool IsWindowsDeviceName(std::string_view name)
{
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT"))
        && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

void CheckPortableName(
    const std::string& path, const std::string& name, bool allow8bit, Messages& messages)
{
    bool eightBit = std::any_of(
        name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 126; });
    if (eightBit && allow8bit)
        messages.Warning(path,
            "name holds bytes outside printable ASCII: Windows shows them "
            "in its own code page, and a UTF-8 name will not find its file");
    else if (eightBit)
        messages.Error(path,
            "name holds bytes outside printable ASCII, which Windows reads "
            "otherwise, so the entry would not find its file there "
            "(--allow-8bit keeps such names)");
    // Line ends and byte 26 have their own messages where the ballot is made.
    if (std::any_of(name.begin(), name.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 32 || c == 127) && c != '\r' && c != '\n'
                && c != '\x1a';
        }))
        messages.Error(path, "name holds control characters, which Windows cannot store");
    size_t forbidden = name.find_first_of(windowsForbidden);
    if (forbidden != name.npos)
        messages.Error(path,
            std::string("name holds '") + name[forbidden]
                + "', which Windows cannot store in a file name");
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        messages.Error(path,
            std::string("name ends in ") + (name.back() == '.' ? "a dot" : "a space")
                + ", which Windows drops from file names");
    if (IsWindowsDeviceName(name))
        messages.Error(path,
            "name is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, "
            "LPT1-9), which no file can have there");
}
