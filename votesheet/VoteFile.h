// What every reader and writer of the ballot agrees on: the file's name, the width of the name
// field and the score marks the program writes.
#pragma once

#include "Paths.h"

#include <cstddef>
#include <string>
#include <string_view>

// The ballot in the voter's folder, beside the program.
inline constexpr char voteFileName[] = "vote.txt";

// Where an entry's module lies: <category>/<entry> in the voting folder `folder` (relative to
// the working folder when empty). The same '/' on both platforms, which Windows takes too.
inline std::string ModulePath(
    const std::string& folder, const std::string& category, const std::string& entry)
{
    return JoinPath(JoinPath(folder, category), entry);
}

// A category's header: "- Category NAME -", the rule lines around its entries as long as it.
// A reader takes any line that starts with '-' and holds the word for a header, and the name
// from one character after the word.
inline constexpr std::string_view categoryWord = "Category";
inline constexpr std::string_view headerBefore = "- Category ", headerAfter = " -";
static_assert(headerBefore.substr(2, categoryWord.size()) == categoryWord);

// An entry line is the name and its colon padded with spaces to this width, then the mark.
inline constexpr std::size_t nameFieldWidth = 32;
// The longest entry name, in bytes, that fits the field with its colon.
inline constexpr std::size_t longestEntryName = nameFieldWidth - 1;

// The marks the program writes, by score: no vote, then 1 to 10.
inline constexpr std::string_view writtenMarks[]
    = {"[x]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "[10]"};
inline constexpr std::string_view noVoteMark = writtenMarks[0];
// The same marks as the tools' messages name them.
inline constexpr char writtenMarksShown[] = "[x], [1] to [10]";
