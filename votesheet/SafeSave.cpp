// Saving without ever destroying the ballot: the sheet goes to a temporary file in the same
// folder, which is flushed to disk and then renamed over the vote file in one step.
#include "VoteSheet.h"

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

// Temporary files are ".<name>.save-XXXXXX" beside the vote file.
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

// Removes the temporary files of saves that were killed before their rename. A save in
// progress holds a lock on its file, so another program's running save is left alone.
void RemoveStaleTempFiles(const std::string& folder, const std::string& baseName)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::string prefix = TempPrefix(baseName);
    while (dirent* item = readdir(dir)) {
        std::string name = item->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool VoteSheet::Fail(const std::string& reason)
{
    saveError = reason;
    return false;
}

bool VoteSheet::FailWithErrno() { return Fail(std::strerror(errno)); }

// A symbolic link is saved through, as writing the file in place would: the link stays.
std::string VoteSheet::SaveTarget() const
{
    struct stat status;
    if (lstat(fileName.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(fileName.c_str(), resolved))
            return resolved;
    }
    return fileName;
}

bool VoteSheet::IsWritable() const
{
    if (!loaded)
        return false;
    std::string target = SaveTarget(), folder, baseName;
    SplitPath(target, folder, baseName);
    // A file that may be written is saved even in a folder that may not (in place).
    struct stat status;
    if (stat(target.c_str(), &status) != 0)
        return errno == ENOENT && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    return S_ISREG(status.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

bool VoteSheet::Save()
{
    // A ballot that was never read is not replaced by what little the sheet holds.
    if (!loaded)
        return Fail(loadError);

    std::string target = SaveTarget(), folder, baseName;
    SplitPath(target, folder, baseName);

    // Checked before the rename, which alone would replace a file the user may not write.
    mode_t mode = 0;
    bool exists = false;
    struct stat status;
    if (stat(target.c_str(), &status) == 0) {
        exists = true;
        if (!S_ISREG(status.st_mode))
            return Fail(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return errno == EACCES || errno == EPERM ? Fail("File is read-only") : FailWithErrno();
        mode = status.st_mode & 07777;
    } else if (errno == ENOENT) {
        // Removed while the program ran: written anew, as a new file would be.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else {
        return FailWithErrno();
    }

    RemoveStaleTempFiles(folder, baseName);

    std::string tempPath = folder + "/" + TempPrefix(baseName) + "XXXXXX";
    stream.Reset(mkostemp(tempPath.data(), O_CLOEXEC));
    if (stream.Get() < 0) {
        // A folder that may not be written holding a vote file that may (a shared folder):
        // the file is rewritten where it stands.
        if ((errno == EACCES || errno == EPERM) && exists)
            return SaveInPlace(target);
        return errno == EACCES || errno == EPERM ? Fail("Folder is read-only") : FailWithErrno();
    }

    // The lock is held until after the rename, so no other save takes this file for stale.
    bool done = flock(stream.Get(), LOCK_EX) == 0 && fchmod(stream.Get(), mode) == 0
        && WriteSheet(stream.Get()) && fsync(stream.Get()) == 0
        && rename(tempPath.c_str(), target.c_str()) == 0;
    int failure = errno;
    stream.Close();
    if (done) {
        SyncFolder(folder);
        saveError.clear();
        return true;
    }
    unlink(tempPath.c_str());
    errno = failure;
    return FailWithErrno();
}

// Not atomic, so only where the atomic save cannot be made: the new length is reserved first,
// so that a full disk fails before any byte changes; then the sheet is written over the old
// one from the start, flushed to disk, and the file cut to the new length.
bool VoteSheet::SaveInPlace(const std::string& target)
{
    stream.Reset(open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (stream.Get() < 0)
        return FailWithErrno();
    struct stat status;
    if (fstat(stream.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        stream.Close();
        return Fail("Not a regular file");
    }
    off_t reserved = static_cast<off_t>(SheetSize());
    int reserveError = reserved > status.st_size ? posix_fallocate(stream.Get(), 0, reserved) : 0;
    // Where the file system cannot reserve space the write itself finds out.
    if (reserveError != 0 && reserveError != EOPNOTSUPP && reserveError != EINVAL) {
        stream.Close();
        errno = reserveError;
        return FailWithErrno();
    }
    off_t written = 0;
    bool done = WriteSheet(stream.Get()) && (written = lseek(stream.Get(), 0, SEEK_CUR)) >= 0
        && fsync(stream.Get()) == 0 && ftruncate(stream.Get(), written) == 0
        && fsync(stream.Get()) == 0;
    int failure = errno;
    if (stream.Close() != 0 && done) {
        failure = errno;
        done = false;
    }
    if (!done) {
        errno = failure;
        return FailWithErrno();
    }
    saveError.clear();
    return true;
}
