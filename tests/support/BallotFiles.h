// Test helpers for the ballot: a scratch folder per test, file bytes in and out, a sheet as
// plain data, and ballots written out by hand in the vote file's layout.
#pragma once

#include "VoteSheet.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

struct Entry {
    std::string name;
    int score = 0;
    bool operator==(const Entry&) const = default;
};

struct Category {
    std::string name;
    std::vector<Entry> entries;
    bool operator==(const Category&) const = default;
};

using Sheet = std::vector<Category>;

inline std::ostream& operator<<(std::ostream& out, const Category& category)
{
    out << "{\"" << category.name << "\":";
    for (const Entry& entry : category.entries) out << " \"" << entry.name << "\"=" << entry.score;
    return out << "}";
}

inline Sheet SheetOf(const VoteSheet& sheet)
{
    Sheet result;
    for (int c = 0; c < sheet.GetCategoryCount(); c++) {
        result.push_back({sheet.GetCategoryName(c), {}});
        for (int e = 0; e < sheet.GetEntryCount(c); e++)
            result.back().entries.push_back({sheet.GetEntryName(c, e), sheet.GetScore(c, e)});
    }
    return result;
}

// Text written with "\n" for readability, turned into the file's CR LF.
inline std::string Crlf(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// The vote file of a sheet, built line by line from the file's documented layout.
inline std::string BallotText(const Sheet& sheet)
{
    std::string text;
    for (const Category& category : sheet) {
        std::string rule(category.name.size() + 13, '-');
        text += "- Category " + category.name + " -\r\n\r\n" + rule + "\r\n";
        for (const Entry& entry : category.entries) {
            std::string field = entry.name + ":";
            if (field.size() < 32) field.resize(32, ' ');
            std::string mark = entry.score == 0 ? "[x]" : "[" + std::to_string(entry.score) + "]";
            text += field + mark + "\r\n";
        }
        text += rule + "\r\n\r\n\r\n\r\n";
    }
    return text;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Names in the folder other than the ones given, sorted: temporary files left by a save.
inline std::vector<std::string> OtherFiles(
    const std::filesystem::path& folder, const std::vector<std::string>& expected = {"vote.txt"})
{
    std::vector<std::string> others;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::string name = item.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            others.push_back(name);
    }
    std::sort(others.begin(), others.end());
    return others;
}

// A fresh folder under the temporary directory, removed with everything in it.
class TestFolder {
public:
    TestFolder()
    {
        // A new name each time; create_directory refuses one that exists.
        std::random_device seed;
        std::filesystem::path temp = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path.empty(); attempt++) {
            std::filesystem::path candidate = temp / ("votesheet-" + std::to_string(seed()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path = candidate;
        }
        EXPECT_FALSE(path.empty()) << "cannot create a folder in " << temp;
    }
    ~TestFolder()
    {
        std::error_code ignored;
        for (const auto& item : std::filesystem::recursive_directory_iterator(path, ignored))
            std::filesystem::permissions(item.path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add, ignored);
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::filesystem::path path;
};
