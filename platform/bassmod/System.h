// What the music layer needs from the operating system, one source file per system
// (SystemPosix.cpp, SystemWindows.cpp): module files read only when they are regular files,
// their identity, and threads that never take the process's signals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>

namespace bassmod {

// What tells one state of a file from another without reading it: the same file, unchanged,
// has the same stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// A module file open for reading. Opening never waits: a FIFO, a device or a folder is
// refused, only a regular file is ever read.
class ModuleFile {
public:
    ModuleFile() = default;
    ~ModuleFile();
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    bool Open(const char* path);  // false for anything but a readable regular file
    const FileStamp& Stamp() const { return stamp_; }
    std::size_t Read(void* to, std::size_t bytes);
    bool Seek(std::int64_t position);  // from the file's start

private:
    std::FILE* file_ = nullptr;
    FileStamp stamp_;
};

// Hands the heap's free pages back to the system, where the C library lets a program ask.
void ReleaseFreedMemory();

// Every thread allocates from the one heap, where the C library would give threads heaps of
// their own (each holding pages of its own). Called before the first thread starts.
void ShareOneHeap();

// Runs `work` on a new thread that blocks every signal, so that the signals the process
// waits for itself are never taken by it.
std::thread StartQuietThread(std::function<void()> work);

}  // namespace bassmod
