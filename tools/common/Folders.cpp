// Files and folders on POSIX for the organiser's tools.
#include "Folders.h"

#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

PathKind KindOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

bool ListFolder(
    const std::string& folder, std::vector<std::string>& names, std::string& error, bool hidden)
{
    names.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    while (dirent* item = readdir(dir)) {
        std::string_view name = item->d_name;
        if (name[0] != '.' || (hidden && name != "." && name != "..")) names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
    return true;
}

bool IsDanglingLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)
        && stat(path.c_str(), &info) != 0;
}

bool IdOf(const std::string& path, FileId& id)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

std::string FileIdentity(const std::string& path)
{
    FileId id;
    if (IdOf(path, id)) return "file " + std::to_string(id.device) + ":" + std::to_string(id.inode);
    std::string folder = FolderOf(path);
    if (folder.empty()) folder = ".";
    char* real = realpath(folder.c_str(), nullptr);
    std::string identity = "path " + std::string(real ? real : folder) + "/" + NameOf(path);
    std::free(real);
    return identity;
}
