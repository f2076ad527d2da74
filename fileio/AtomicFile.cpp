// The one atomic file writer: a temporary file in the target's folder, written, flushed to
// disk and renamed over the target, then the folder flushed so that the rename is kept too.
#include "AtomicFile.h"

#include "RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason given when no temporary file can be made beside the target; after the target's
// own checks passed, so a file that exists may then be written where it stands.
constexpr const char* folderReadOnly = "Folder is read-only";

// Temporary files are ".<name>.save-XXXXXX" beside the target.
std::string TempPrefix(const std::string& baseName) { return "." + baseName + ".save-"; }

void SplitPath(const std::string& path, std::string& folder, std::string& baseName)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        baseName = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        baseName = path.substr(slash + 1);
    }
}

// A symbolic link is written through, as writing the file in place would: the link stays.
std::string Target(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

bool Fail(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}

// The mode the replacement gets, or false when the target may not be replaced. Checked before
// the rename, which alone would replace a file the user may not write.
bool CheckTarget(const std::string& target, mode_t newFileMode, mode_t& mode, std::string& error)
{
    struct stat status;
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return Fail(error, S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : notRegularFile);
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return Fail(error,
                errno == EACCES || errno == EPERM ? "File is read-only" : std::strerror(errno));
        mode = status.st_mode & 07777;
        return true;
    }
    if (errno != ENOENT) return Fail(error, std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    mode = newFileMode & ~mask;
    return true;
}

// Removes the temporary files of writes that were killed before their rename. A write in
// progress holds a lock on its file, so another program's running write is left alone.
void RemoveStaleTempFiles(const std::string& folder, const std::string& baseName)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::string prefix = TempPrefix(baseName);
    while (dirent* item = readdir(dir)) {
        std::string name = item->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

// Where the file grows, the new tail goes first beyond the old end and is flushed, so that
// when the disk is full the old file is cut back to its length, unchanged. Then the rest
// over the old bytes, which takes no new space, and the file cut to the new length.
bool RewriteInPlace(const std::string& target, std::string_view bytes, std::string& error)
{
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(error, std::strerror(errno));
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return Fail(error, notRegularFile);
    }
    size_t oldSize = static_cast<size_t>(status.st_size);
    if (bytes.size() > oldSize) {
        bool grown = lseek(fd, static_cast<off_t>(oldSize), SEEK_SET) >= 0
            && WriteAll(fd, bytes.substr(oldSize)) && fsync(fd) == 0;
        if (!grown) {
            error = std::strerror(errno);
            if (ftruncate(fd, static_cast<off_t>(oldSize)) == 0) fsync(fd);
            close(fd);
            return false;
        }
    }
    bool done = lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes.substr(0, oldSize))
        && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    if (!done) error = std::strerror(errno);
    if (close(fd) != 0 && done) {
        error = std::strerror(errno);
        done = false;
    }
    return done;
}

void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        if (wrote == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

bool CanReplaceFile(const std::string& path, std::string& error)
{
    std::string target = Target(path), folder, baseName;
    SplitPath(target, folder, baseName);
    if (baseName.empty()) return Fail(error, std::strerror(EISDIR));
    mode_t mode = 0;
    if (!CheckTarget(target, 0666, mode, error)) return false;
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Fail(
            error, errno == EACCES || errno == EPERM ? folderReadOnly : std::strerror(errno));
    return true;
}

bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
    std::string& error, const AtomicFileOptions& options)
{
    std::string target = Target(path), folder, baseName;
    SplitPath(target, folder, baseName);
    if (baseName.empty()) return Fail(error, std::strerror(EISDIR));
    mode_t mode = 0;
    if (!CheckTarget(target, options.newFileMode, mode, error)) return false;

    RemoveStaleTempFiles(folder, baseName);

    std::string tempPath = folder + "/" + TempPrefix(baseName) + "XXXXXX";
    int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(
            error, errno == EACCES || errno == EPERM ? folderReadOnly : std::strerror(errno));

    // The lock is held until after the rename, so no other write takes this file for stale.
    bool written = flock(fd, LOCK_EX) == 0 && fchmod(fd, mode) == 0 && write(fd) && fsync(fd) == 0;
    if (!written) error = std::strerror(errno);
    bool verified = written && (!options.verify || options.verify(tempPath, error));
    bool renamed = verified && rename(tempPath.c_str(), target.c_str()) == 0;
    if (verified && !renamed) error = std::strerror(errno);
    close(fd);
    if (!renamed) {
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error,
    const AtomicFileOptions& options)
{
    return ReplaceFile(
        path, [bytes](int fd) { return WriteAll(fd, bytes); }, error, options);
}

bool ReplaceOrRewriteFile(const std::string& path, std::string_view bytes, std::string& error)
{
    if (ReplaceFile(path, bytes, error)) return true;
    // A missing file is not made in a folder that may not be written.
    std::string target = Target(path);
    struct stat status;
    if (error != folderReadOnly || stat(target.c_str(), &status) != 0) return false;
    return RewriteInPlace(target, bytes, error);
}

bool CanReplaceOrRewriteFile(const std::string& path, std::string& error)
{
    if (CanReplaceFile(path, error)) return true;
    struct stat status;
    return error == folderReadOnly && stat(Target(path).c_str(), &status) == 0;
}
