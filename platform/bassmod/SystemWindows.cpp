// The music layer's operating-system part for Windows: only a regular file on a disk is
// opened, its identity taken from the open handle, and threads as they come (Windows delivers
// no signals to threads).
#include "System.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>

namespace bassmod {

ModuleFile::~ModuleFile()
{
    if (file_) std::fclose(file_);
}

bool ModuleFile::Open(const char* path)
{
    if (!path || file_) return false;
    // Folders and devices are not even opened (opening some has effects of its own).
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    HANDLE handle
        = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Checked again on what was opened: the name may have been replaced in between.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return false;
    }
    if (!(file_ = _fdopen(fd, "rb"))) {
        _close(fd);
        return false;
    }
    stamp_.device = info.dwVolumeSerialNumber;
    stamp_.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp_.size
        = static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // 100 ns steps since 1601; only compared, so the epoch does not matter.
    stamp_.modifiedNs
        = static_cast<std::int64_t>(((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32)
                                        | info.ftLastWriteTime.dwLowDateTime)
            * 100);
    // The decoder reads in many small pieces: a larger buffer saves system calls.
    std::setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
    return true;
}

std::size_t ModuleFile::Read(void* to, std::size_t bytes)
{
    return std::fread(to, 1, bytes, file_);
}

bool ModuleFile::Seek(std::int64_t position) { return _fseeki64(file_, position, SEEK_SET) == 0; }

void ReleaseFreedMemory() { _heapmin(); }

void ShareOneHeap() { }  // the CRT's threads share its one heap

std::thread StartQuietThread(std::function<void()> work) { return std::thread(std::move(work)); }

}  // namespace bassmod
