// The program's own file (GetModuleFileNameA, from /proc/self/exe), the working folder and full
// paths from it.
#include "Paths.h"
#include "layer.h"

#include <cerrno>
#include <cstring>
#include <string>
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

DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    if (!fileName || !*fileName) return 0;
    std::string path = fileName;
    if (path[0] != '/') {
        std::vector<char> folder(4096);
        while (!getcwd(folder.data(), folder.size())) {
            if (errno != ERANGE) return 0;
            folder.resize(folder.size() * 2);
        }
        path = JoinPath(folder.data(), path);
    }
    if (path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    if (filePart) {
        const std::size_t slash = path.rfind('/');
        *filePart = slash + 1 < path.size() ? buffer + slash + 1 : nullptr;
    }
    return static_cast<DWORD>(path.size());
}
