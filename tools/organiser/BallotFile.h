// Ballot files as the organiser's tools handle them: whole-file reads and atomic writes, the
// lines behind the entries the program reads, and the ballot text the program writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Writes a hidden temporary file beside `path` and renames it over `path`, so that a failure
// leaves the old file as it was. `verify`, when given, sees the written temporary file first
// and may refuse it (with a reason in `error`).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, int mode,
                         std::string& error,
                         const std::function<bool(const std::string&)>& verify = {});

// The file lines (counted from 1) that the program's reader takes each category header and each
// entry from, found by the same rules, and every entry line's score mark as it stands (from its
// last '['). Category c and entry e here are category c and entry e of the sheet.
struct EntryLine {
    int line;
    std::string_view mark;
};
struct CategoryLines {
    int headerLine;
    std::vector<EntryLine> entries;
};
std::vector<CategoryLines> FindBallotLines(std::string_view bytes);

// "[x]" and "[1]" to "[10]": the marks the program writes.
bool IsWrittenMark(std::string_view mark);

// The ballot text the program writes for these categories and entries, every score "[x]".
struct BallotCategory {
    std::string name;
    std::vector<std::string> entries;
};
std::string BallotText(const std::vector<BallotCategory>& categories);

// Entry names longer than this do not fit the name field with its colon.
constexpr std::size_t kMaxEntryName = 31;
