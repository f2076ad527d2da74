// Calls ShellExecuteA the way Vexomir does: shell_open DIRECTORY PARAMETER opens PARAMETER
// ("vote.txt", "mailto:...") through the desktop; prints ShellExecuteA's result.
#include "win32.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shell_open DIRECTORY PARAMETER\n");
        return 2;
    }
    HINSTANCE result = ShellExecuteA(nullptr, "open", "start", argv[2], argv[1], SW_HIDE);
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(result)));
    return 0;
}
