// The music layer's operating-system part for POSIX: only regular files are opened (without
// blocking, checked with fstat(2) before any read), and threads start with every signal blocked.
#include "System.h"

#include "RegularFile.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bassmod {

ModuleFile::~ModuleFile()
{
    if (file_) std::fclose(file_);
}

bool ModuleFile::Open(const char* path)
{
    if (!path || file_) return false;
    struct stat info;
    int fd = OpenRegularFile(path, info);
    if (fd < 0) return false;
    if (!(file_ = fdopen(fd, "rb"))) {
        close(fd);
        return false;
    }
    stamp_.device = info.st_dev;
    stamp_.inode = info.st_ino;
    stamp_.size = info.st_size;
    stamp_.modifiedNs = info.st_mtim.tv_sec * 1000000000ll + info.st_mtim.tv_nsec;
    // The decoder reads in many small pieces: a larger buffer saves system calls.
    std::setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
    return true;
}

std::size_t ModuleFile::Read(void* to, std::size_t bytes)
{
    return std::fread(to, 1, bytes, file_);
}

bool ModuleFile::Seek(std::int64_t position) { return fseeko(file_, position, SEEK_SET) == 0; }

void ReleaseFreedMemory()
{
#ifdef __GLIBC__
    // glibc keeps freed pages below the top of the heap, and after a large block is freed it
    // raises its own threshold for giving any back: only an explicit trim returns them.
    malloc_trim(0);
#endif
}

void ShareOneHeap()
{
#ifdef __GLIBC__
    // The program's threads hardly allocate at once: an arena per thread only keeps pages.
    mallopt(M_ARENA_MAX, 1);
#endif
}

std::thread StartQuietThread(std::function<void()> work)
{
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &kept);  // a new thread starts with its creator's mask
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    return thread;
}

}  // namespace bassmod
