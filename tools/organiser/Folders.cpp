// Folder listings and path kinds on POSIX.
#include "Folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

PathKind KindOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return PathKind::Missing;
    if (S_ISREG(info.st_mode))
        return PathKind::File;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    return PathKind::Other;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& error)
{
    names.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    while (dirent* item = readdir(dir)) {
        if (item->d_name[0] != '.')
            names.push_back(item->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
    return true;
}
