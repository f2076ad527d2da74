// The lock of one running copy per ballot. The lock file sits beside the file the ballot is
// saved to (a linked vote file's target), as ".<name>.lock"; a lock on the vote file itself
// would not outlive the first save, whose rename puts another file in its place.
#include "VoteFileLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string LockFileName(const char* voteFileName)
{
    std::string target = voteFileName;
    char resolved[PATH_MAX];
    if (realpath(voteFileName, resolved)) target = resolved;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string baseName = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + baseName + ".lock";
}

// The process id a holder wrote into its lock file; 0 when there is none.
unsigned long ReadHolder(int fd)
{
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    return got > 0 ? std::strtoul(text, nullptr, 10) : 0;
}

void WriteHolder(int fd)
{
    const std::string text = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0 && pwrite(fd, text.data(), text.size(), 0) < 0) return;
}

bool SameFile(int fd, const std::string& name)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

}  // namespace

VoteFileLock::VoteFileLock(const char* voteFileName)
{
    std::string name = LockFileName(voteFileName);
    // A copy that ends removes its lock file; one that opened the file just before may then
    // hold a lock on a removed file, which guards nothing: it starts again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int lockFd
            = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (lockFd < 0)  // another voter's lock file: a read-only one locks as well
            lockFd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lockFd < 0) break;
        if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            heldByAnother = errno == EWOULDBLOCK;
            if (heldByAnother) holder = ReadHolder(lockFd);
            close(lockFd);
            return;
        }
        if (SameFile(lockFd, name)) {
            fd = lockFd;
            lockFileName = name;
            WriteHolder(fd);
            return;
        }
        close(lockFd);
    }
    // No lock file can be made (a read-only folder): then no save can rename another file
    // over the vote file either, so a lock on the vote file itself lasts the whole run.
    int voteFd = open(voteFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (voteFd < 0) return;
    if (flock(voteFd, LOCK_EX | LOCK_NB) == 0) {
        fd = voteFd;
        return;
    }
    heldByAnother = errno == EWOULDBLOCK;
    close(voteFd);
}

VoteFileLock::~VoteFileLock()
{
    if (fd < 0) return;
    // Removed while still locked, so no copy starting now can take a lock on it that counts.
    if (!lockFileName.empty()) unlink(lockFileName.c_str());
    close(fd);
}

bool VoteFileLock::HeldByAnother() const { return heldByAnother; }
unsigned long VoteFileLock::HolderProcess() const { return holder; }
