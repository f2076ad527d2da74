// The lock of one running copy per ballot, on Windows: the lock file ".<name>.lock" beside the
// vote file, held open sharing only reads (of the holder's process id) and deleted when closed,
// which Windows also does when the process ends. Where no file can be made, the vote file itself is
// locked.
#include "VoteFileLock.h"

#include <windows.h>
#include <cstdlib>
#include <io.h>
#include <string>

namespace {

std::string LockFileName(const std::string& voteFileName)
{
    size_t slash = voteFileName.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? "" : voteFileName.substr(0, slash + 1);
    std::string baseName
        = slash == std::string::npos ? voteFileName : voteFileName.substr(slash + 1);
    return folder + "." + baseName + ".lock";
}

// The handle, kept as a C runtime descriptor (the class holds one); closing it closes the handle.
int Adopt(HANDLE handle)
{
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

}  // namespace

VoteFileLock::VoteFileLock(const char* voteFileName)
{
    std::string name = LockFileName(voteFileName);
    // Another copy's open asks for writing, which the share mode refuses: only reads are shared.
    HANDLE lock = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
        const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
        DWORD written = 0;
        SetEndOfFile(lock);
        WriteFile(lock, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
        fd = Adopt(lock);
        lockFileName = name;
        return;
    }
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
        heldByAnother = true;
        HANDLE held = CreateFileA(name.c_str(), GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held != INVALID_HANDLE_VALUE) {
            char text[32] = {};
            DWORD got = 0;
            if (ReadFile(held, text, sizeof text - 1, &got, nullptr) && got > 0)
                holder = std::strtoul(text, nullptr, 10);
            CloseHandle(held);
        }
        return;
    }
    // No lock file can be made (a read-only folder). The vote file is locked on one byte far
    // beyond any ballot's end: a lock here keeps others from the bytes it covers, and the
    // program must still read and write the file's own.
    HANDLE vote = CreateFileA(voteFileName, GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (vote == INVALID_HANDLE_VALUE) return;
    OVERLAPPED farByte = {};
    farByte.Offset = 0xFFFFFFFE;
    farByte.OffsetHigh = 0x7FFFFFFF;
    if (LockFileEx(vote, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &farByte)) {
        fd = Adopt(vote);
        return;
    }
    heldByAnother = GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(vote);
}

VoteFileLock::~VoteFileLock()
{
    // Closing deletes the lock file and releases the vote file's lock.
    if (fd >= 0) _close(fd);
}

bool VoteFileLock::HeldByAnother() const { return heldByAnother; }
unsigned long VoteFileLock::HolderProcess() const { return holder; }
