// The ballot against its category folders: one listing of each folder, one look-up per name.
// The listing is dirent's, whose names are the system's bytes (the ANSI code page on Windows,
// as the program opens its modules), never converted.
#include "FolderCheck.h"

#include "Paths.h"

#include <algorithm>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

namespace {

// The regular files (links followed) in `folder` whose names do not start with '.', sorted.
std::vector<std::string> RegularFiles(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info;
        if (name.empty() || name[0] == '.') continue;
        if (stat(JoinPath(folder, name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files.push_back(name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

FolderDifferences CompareWithFolders(const VoteSheet& sheet, const std::string& folder)
{
    FolderDifferences differences;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
        const std::string category = sheet.GetCategoryName(c);
        const std::vector<std::string> files = RegularFiles(JoinPath(folder, category));
        std::unordered_set<std::string_view> entries;
        for (int e = 0; e < sheet.GetEntryCount(c); ++e) {
            const std::string_view entry = sheet.GetEntryName(c, e);
            entries.insert(entry);
            if (!std::binary_search(files.begin(), files.end(), entry))
                differences.missing.push_back(category + "/" + std::string(entry));
        }
        for (const std::string& file : files)
            if (!entries.count(file)) differences.unlisted.push_back(category + "/" + file);
    }
    return differences;
}
