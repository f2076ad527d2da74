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
#include <sys/stat.h>
#include <unistd.h>

// Any failure of stat() gives Missing, so a path that may not be searched or a link to nothing
// looks the same as no file.
PathKind KindOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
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
        // Also drops "." and "..", which readdir() returns like other names.
        if (item->d_name[0] != '.') names.push_back(item->d_name);
    }
    closedir(dir);
    // readdir() promises no order, so without the sort the result could differ between file
    // systems.
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
    return true;
}

// With anyKind the path may also be a pipe, as RunTally allows for the master. On a read error
// bytes may hold the part already read, so callers must go by the result.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, bool anyKind)
{
    bytes.clear();
    struct stat info;
    int fd
        = anyKind ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : OpenRegularFile(path.c_str(), info);
    // OpenRegularFile has filled info itself; only the plain open() needs fstat(). errno is used
    // before close(), which could change it.
    if (fd < 0 || (anyKind && fstat(fd, &info) != 0)) {
        error = OpenFileError(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // Only a hint: the loop reads until read() returns 0, so a file that grew, or a pipe without a
    // size, is still read to its end.
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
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
    }
    close(fd);
    return true;
}

// Reads at most the first 65536 bytes, in one pread() from offset 0. A shorter file gives just its
// own bytes, and a failure gives an empty string.
bool ReadFileHead(const std::string& path, std::string& bytes, std::string& error)
{
    constexpr size_t headSize = 65536;
    struct stat info;
    int fd = OpenRegularFile(path.c_str(), info);
    if (fd < 0) {
        error = OpenFileError(errno);
        return false;
    }
    bytes.resize(headSize);
    ssize_t got;
    while ((got = pread(fd, bytes.data(), headSize, 0)) < 0 && errno == EINTR) { }
    if (got < 0) error = std::strerror(errno);
    close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return got >= 0;
}

bool IdOf(const std::string& path, FileId& id)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    // Device and inode together name a file, since inode numbers repeat across devices. Hard links
    // to one file get equal ids.
    id = {info.st_dev, info.st_ino};
    return true;
}

// An existing file goes by device and inode; one not yet there by its resolved folder and name, so
// with /srv as the current folder "out.csv" and "./out.csv" both give "path /srv/out.csv". A
// folder that cannot be resolved stays as spelled.
std::string FileIdentity(const std::string& path)
{
    FileId id;
    if (IdOf(path, id)) return "file " + std::to_string(id.device) + ":" + std::to_string(id.inode);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    std::string identity = "path " + std::string(real ? real : folder) + "/"
        + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::free(real);
    return identity;
}
