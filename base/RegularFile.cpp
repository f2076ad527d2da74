// Opening only regular files, with the C library's open() and fstat() on POSIX and mingw.
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

#ifdef _WIN32
constexpr int openFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
// Non-blocking, so that a FIFO without a writer cannot hold the caller in open().
constexpr int openFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
#endif

bool Refused(const struct stat& info)
{
    if (S_ISREG(info.st_mode)) return false;
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    return true;
}

}  // namespace

int OpenRegularFile(const char* path, struct stat& info)
{
    if (stat(path, &info) == 0 && Refused(info)) return -1;
    int fd = open(path, openFlags);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || Refused(info)) {
        int reason = errno;
        close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

std::string OpenFileError(int error)
{
    return error == ENODEV ? notRegularFile : std::strerror(error);
}
