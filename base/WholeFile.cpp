// Reading a whole file with open() and read(), on POSIX and mingw alike.
#include "WholeFile.h"

#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

#ifdef _WIN32
constexpr int pipeOpenFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
bool IsPipe(const struct stat&) { return false; }
#else
// Blocking, unlike the flags OpenRegularFile uses: open() waits for a pipe's writer and read() for
// its data, where O_NONBLOCK could give an early end of file or EAGAIN.
constexpr int pipeOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
bool IsPipe(const struct stat& info) { return S_ISFIFO(info.st_mode); }
#endif

// A descriptor for a regular file or, with RegularOrPipe, a pipe; -1 with `error` set.
int OpenForReading(const std::string& path, FileKinds kinds, struct stat& info, std::string& error)
{
    if (kinds == FileKinds::Regular) {
        int fd = OpenRegularFile(path.c_str(), info);
        if (fd < 0) error = OpenFileError(errno);
        return fd;
    }
    // A device is not even opened: opening some has effects of its own.
    auto refused = [&] {
        if (S_ISREG(info.st_mode) || IsPipe(info)) return false;
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        error = errno == EISDIR ? std::strerror(EISDIR) : std::string(notRegularFile) + " or pipe";
        return true;
    };
    // A failed stat is passed over here, as the open() below then reports the reason.
    if (stat(path.c_str(), &info) == 0 && refused()) return -1;
    int fd = open(path.c_str(), pipeOpenFlags);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // The name may have been replaced since the stat, so what was opened is checked too. refused()
    // sets `error` itself; it is still empty only when fstat failed, which relies on the caller
    // having cleared it.
    if (fstat(fd, &info) != 0 || refused()) {
        const int reason = errno;
        if (error.empty()) error = std::strerror(reason);
        close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

std::string TooLong(std::size_t limit)
{
    // The shift rounds down: a limit of 1572864 bytes reads as "1 MB".
    return limit >= (1 << 20) ? "longer than " + std::to_string(limit >> 20) + " MB"
                              : "longer than " + std::to_string(limit) + " bytes";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, FileKinds kinds,
    std::size_t limit)
{
    bytes.clear();
    error.clear();
    struct stat info;
    int fd = OpenForReading(path, kinds, info, error);
    if (fd < 0) return false;
    // The size only saves reallocations. The loop reads on to the end of file, so a file that
    // grows meanwhile, or a pipe, still comes whole.
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) <= limit)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const auto n = read(fd, buffer, sizeof buffer);
        // A signal that came before any data is no failure; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int reason = errno;
            error = std::strerror(reason);
            bytes.clear();
            close(fd);
            errno = reason;
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Tested after the append, so `bytes` may pass the limit by up to one buffer before it is
        // dropped; a file of exactly `limit` bytes is accepted.
        if (bytes.size() > limit) {
            error = TooLong(limit);
            bytes.clear();
            close(fd);
            errno = EFBIG;
            return false;
        }
    }
    close(fd);
    return true;
}
