// Calls ShellExecuteA the way Vexomir does: shell_open DIRECTORY PARAMETER [TIMES] opens
// PARAMETER ("vote.txt", "mailto:...") through the desktop, TIMES times in a row (1 if not
// given), as clicks would; prints ShellExecuteA's result of each call on a line.
#include "win32.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: shell_open DIRECTORY PARAMETER [TIMES]\n");
        return 2;
    }
    const int times = argc == 4 ? std::atoi(argv[3]) : 1;
    for (int i = 0; i < times; ++i) {
        HINSTANCE result = ShellExecuteA(nullptr, "open", argv[2], nullptr, argv[1], SW_SHOWNORMAL);
        std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(result)));
    }
    return 0;
}
