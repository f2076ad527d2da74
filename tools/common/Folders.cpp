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

// Answers what a path leads to, lists folders, reads whole files and tells whether two paths mean
// one file, directly with POSIX calls. Nothing is kept between calls: failures come back in the
// return value, and listing and reading add a text in `error`. Links are followed throughout,
// except where a link itself is looked for. Any failure of stat counts as missing here, so a path
// inside a folder that may not be searched does too.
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
        // The name is copied because the next readdir may overwrite the entry.
        if (name[0] != '.' || (hidden && name != "." && name != "..")) names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
    return true;
}

// Use `bytes` only when this returns true: after a read error it may hold the first part of the
// file.
bool ReadWholeFile(
    const std::string& path, std::string& bytes, std::string& error, bool anyKind, size_t limit)
{
    bytes.clear();
    struct stat info;
    // A device is not even opened: opening some has effects of its own.
    if (anyKind && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)
        && !S_ISFIFO(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file or pipe";
        return false;
    }
    int fd
        = anyKind ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : OpenRegularFile(path.c_str(), info);
    // The kind is taken again from the open descriptor, since the path may have changed since the
    // first look. The error text is made before close, which could change errno.
    if (fd < 0 || (anyKind && fstat(fd, &info) != 0)) {
        error = OpenFileError(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // The size only saves reallocations; the limit is enforced on the bytes really read, as a pipe
    // has no size and a file may grow.
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) <= limit)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);  // EISDIR lands here
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // Checked after each block, so at most one block beyond the limit is held in memory; a
        // file of exactly `limit` bytes passes.
        if (bytes.size() > limit) {
            error = limit >= (1 << 20)
                ? "longer than " + std::to_string(limit >> 20) + " MB: no ballot is that long"
                : "longer than " + std::to_string(limit)
                    + " bytes: no ballot of this competition is";
            bytes.clear();
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool IsDanglingLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)
        && stat(path.c_str(), &info) != 0;
}

// `id` is left untouched when this returns false.
bool IdOf(const std::string& path, FileId& id)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// The prefixes "file " and "path " keep the two forms from ever being equal.
std::string FileIdentity(const std::string& path)
{
    FileId id;
    if (IdOf(path, id)) return "file " + std::to_string(id.device) + ":" + std::to_string(id.inode);
    size_t slash = path.rfind('/');
    // "out/a.txt" gives the folder "out/" and the name "a.txt"; a bare "a.txt" gives ".", so it
    // matches "./a.txt".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    std::string identity = "path " + std::string(real ? real : folder) + "/"
        + path.substr(slash == std::string::npos ? 0 : slash + 1);
    // realpath allocated this buffer; it is null when the folder can't be resolved, and then the
    // folder stands as written.
    std::free(real);
    return identity;
}
