// How a ballot and its voting folder differ: the modules in a category's folder that the ballot
// does not list (a line deleted by hand), and the entries whose file is not there. The program
// says so at start and `vexomir-ballot check` for any ballot against a folder, both through this.
#pragma once

#include "VoteSheet.h"

#include <string>
#include <vector>

struct FolderDifferences {
    // "<category>/<file>", in ballot order of the categories and byte order within one: regular
    // files (links followed) whose names do not start with '.'.
    std::vector<std::string> unlisted;
    // "<category>/<entry>", in ballot order: no regular file at the name.
    std::vector<std::string> missing;
    bool Any() const { return !unlisted.empty() || !missing.empty(); }
};

// The folder's names are used as the bytes the ballot holds (the ANSI code page on Windows).
FolderDifferences CompareWithFolders(const VoteSheet& sheet, const std::string& folder);
