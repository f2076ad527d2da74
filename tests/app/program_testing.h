// Voting folders for the in-process tests of the program's parts: files in and out, and one
// category block as the organiser writes it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace programtest {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void Spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// One category block as the organiser writes it; marks are the entries' score marks.
inline std::string Block(
    const std::string& name, const std::vector<std::pair<const char*, const char*>>& entries)
{
    std::string header = "- Category " + name + " -";
    std::string rule(header.size(), '-');
    std::string text = header + "\r\n\r\n" + rule + "\r\n";
    for (const auto& [entry, mark] : entries) {
        std::string field = std::string(entry) + ":";
        field.resize(std::max<size_t>(field.size(), 32), ' ');
        text += field + mark + "\r\n";
    }
    return text + rule + "\r\n\r\n\r\n\r\n";
}

}  // namespace programtest
