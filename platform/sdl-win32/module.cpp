// The program's own file (GetModuleFileNameA, from /proc/self/exe) and the working folder.
#include "layer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    // Only the program itself: the layer loads no modules the program could name.
    if (module != nullptr || size == 0) return 0;
    std::vector<char> path(4096);
    ssize_t length;
    while ((length = readlink("/proc/self/exe", path.data(), path.size())) >= 0
        && static_cast<std::size_t>(length) == path.size())
        path.resize(path.size() * 2);
    if (length < 0) return 0;
    // As Windows does: a name too long for the buffer is cut to it, still NUL-terminated, and
    // the whole buffer's size is returned.
    DWORD copied = static_cast<DWORD>(length) < size ? static_cast<DWORD>(length) : size - 1;
    std::memcpy(fileName, path.data(), copied);
    fileName[copied] = '\0';
    return static_cast<DWORD>(length) < size ? copied : size;
}

BOOL SetCurrentDirectoryA(LPCSTR path) { return chdir(path) == 0; }
