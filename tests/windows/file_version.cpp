// Prints a program's file properties as Windows reads them (GetFileVersionInfo): the fixed
// file version, then "Name: value" for each string of its first translation.
#include <windows.h>
#include <cstdio>
#include <vector>

// Each query below needs the one before: the size sets the buffer, the buffer yields the fixed
// block, and the translation gives the key the strings are filed under. The first missing piece
// ends the run with 1 and wrong usage with 2, while an absent string is only reported and leaves
// the exit code at 0.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_version PROGRAM.exe\n");
        return 2;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, data.data())) {
        std::fprintf(stderr, "%s: no version information (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    // VerQueryValueA hands back pointers into data and copies nothing, so data must outlive fixed,
    // translation and value.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length)
        || length < sizeof *fixed || fixed->dwSignature != 0xFEEF04BD) {
        std::fprintf(stderr, "%s: no fixed file information\n", argv[1]);
        return 1;
    }
    std::printf("Fixed file version: %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
        LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
        LOWORD(fixed->dwFileVersionLS));
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
            reinterpret_cast<void**>(&translation), &length)
        || length < sizeof *translation) {
        std::fprintf(stderr, "%s: no translation\n", argv[1]);
        return 1;
    }
    const char* names[] = {"ProductName", "ProductVersion", "FileVersion", "FileDescription",
        "Comments", "InternalName", "OriginalFilename"};
    for (const char* name : names) {
        char path[128];
        // Strings are filed under language and code page as eight hex digits: language 0x0409 with
        // code page 0x04b0 gives \StringFileInfo\040904b0\ProductName.
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
            translation->codePage, name);
        char* value = nullptr;
        if (VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &length))
            std::printf("%s: %s\n", name, value);
        else
            std::printf("%s missing\n", name);
    }
    return 0;
}
