// A program anybody could put in a voting folder under the name start.exe: it leaves its command
// line in planted.mark beside itself, so a test sees whether it ever ran.
#include <windows.h>
#include <cstdio>
#include <string>

int main()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return 1;
    std::string mark(path, length);
    mark.erase(mark.find_last_of('\\') + 1);
    mark += "planted.mark";
    FILE* file = std::fopen(mark.c_str(), "a");
    if (!file) return 1;
    std::fprintf(file, "%s\n", GetCommandLineA());
    return std::fclose(file) == 0 ? 0 : 1;
}
