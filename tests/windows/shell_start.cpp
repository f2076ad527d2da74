// Asks for a "start" program with a file as its parameter, as the hand-over once did:
// shell_start FILE prints ShellExecuteA's result. It shows that a program planted as start.exe
// in the working folder is what such a request runs.
#include <windows.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shell_start FILE\n");
        return 2;
    }
    HINSTANCE result = ShellExecuteA(nullptr, "open", "start", argv[1], ".", SW_HIDE);
    std::printf("%lld\n", static_cast<long long>(reinterpret_cast<INT_PTR>(result)));
    return 0;
}
