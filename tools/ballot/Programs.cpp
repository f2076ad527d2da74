// The programs `make --copy-program` puts into a voting folder: where they are found and
// which platform each is for.
#include "Programs.h"

#include "Folders.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <string_view>
#include <unistd.h>

namespace {

// Finds the Linux and Windows programs and reads which shared libraries an ELF program asks for.
// Both searches begin beside the running tool, whose folder comes from /proc/self/exe, and return
// an empty string when nothing fits. Separately, LibrariesToInstall reads a program into memory,
// walks its section headers to the dynamic entries and drops the names that belong to the C
// library.
std::string OwnFolder()
{
    char path[PATH_MAX];
    // readlink writes no ending NUL, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
}

}  // namespace

// Looks at the first two bytes only, the "MZ" that opens a Windows executable; a file that cannot
// be opened or is shorter gives false.
bool IsWindowsProgram(const std::string& path)
{
    char start[2] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return got == 2 && start[0] == 'M' && start[1] == 'Z';
}

std::string FindWindowsProgram()
{
    std::string own = OwnFolder();
    std::string beside = own.empty() ? "" : JoinPath(own, "vexomir.exe");
    if (!beside.empty() && KindOf(beside) == PathKind::File) return beside;
#ifdef VEXOMIR_WINDOWS_PROGRAM
    if (KindOf(VEXOMIR_WINDOWS_PROGRAM) == PathKind::File) return VEXOMIR_WINDOWS_PROGRAM;
#endif
    return "";
}

// Candidates are tried in order: beside the tool, in the build tree, then along PATH.
// needsLibraries is cleared first and becomes true only when the build tree's own program is
// returned.
std::string FindProgram(bool& needsLibraries)
{
    needsLibraries = false;
    // Resolves links and ".." first, so the path returned is the real file; a candidate that is
    // missing, not a file or not executable gives "".
    auto runnable = [](const std::string& candidate) {
        char* resolved = realpath(candidate.c_str(), nullptr);
        std::string found = resolved ? resolved : "";
        std::free(resolved);
        return !found.empty() && KindOf(found) == PathKind::File && access(found.c_str(), X_OK) == 0
            ? found
            : "";
    };
    std::string own = OwnFolder();
    if (!own.empty()) {
        // Installed side by side.
        if (std::string beside = runnable(JoinPath(own, "vexomir")); !beside.empty()) return beside;
        // In a build tree, where the tools sit two levels below the program.
        if (std::string built = runnable(JoinPath(own, "../../vexomir")); !built.empty()) {
#ifdef VEXOMIR_PORTABLE_PROGRAM
            if (std::string portable = runnable(VEXOMIR_PORTABLE_PROGRAM); !portable.empty())
                return portable;
#endif
            needsLibraries = true;
            return built;
        }
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        // An empty PATH entry stands for the current folder: in "/a::/b" the second one is
        // searched as ".".
        std::string folder(rest.substr(0, colon));
        std::string candidate = JoinPath(folder.empty() ? "." : folder, "vexomir");
        if (KindOf(candidate) == PathKind::File && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == rest.npos) break;
        rest.remove_prefix(colon + 1);
    }
    return "";
}

namespace {

template <typename Header, typename Section, typename Dynamic>
std::vector<std::string> NeededOf(const std::string& file)
{
    std::vector<std::string> needed;
    // Subtracting instead of adding keeps huge values from wrapping around. In a 100-byte file,
    // offset 90 with size 20 fails, as 20 exceeds the 10 bytes left.
    auto inside = [&](unsigned long long offset, unsigned long long size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    Header header;
    if (!inside(0, sizeof header)) return needed;
    // Structures are copied out because the file's bytes need not be aligned for them.
    std::memcpy(&header, file.data(), sizeof header);
    if (header.e_shentsize != sizeof(Section)
        || !inside(
            header.e_shoff, static_cast<unsigned long long>(header.e_shnum) * sizeof(Section)))
        return needed;
    // Relies on i being below e_shnum: the whole section table was checked against the file's size
    // above.
    auto section = [&](size_t i) {
        Section s;
        std::memcpy(&s, file.data() + header.e_shoff + i * sizeof(Section), sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Section dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= header.e_shnum) continue;
        // A dynamic section's sh_link is the index of the string table that its name offsets point
        // into.
        Section strings = section(dynamic.sh_link);
        if (!inside(dynamic.sh_offset, dynamic.sh_size)
            || !inside(strings.sh_offset, strings.sh_size))
            continue;
        for (size_t at = 0; at + sizeof(Dynamic) <= dynamic.sh_size; at += sizeof(Dynamic)) {
            Dynamic entry;
            std::memcpy(&entry, file.data() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NULL) break;
            if (entry.d_tag != DT_NEEDED || entry.d_un.d_val >= strings.sh_size) continue;
            const char* name = file.data() + strings.sh_offset + entry.d_un.d_val;
            // The length stops at the table's end, so a name without an ending NUL cannot run past
            // it.
            needed.emplace_back(name, strnlen(name, strings.sh_size - entry.d_un.d_val));
        }
    }
    return needed;
}

// Matches by prefix, so any version number fits: "libm.so.6" counts as the C library's, while
// "libmpg123.so.0" does not.
bool IsCLibrary(const std::string& name)
{
    static const char* const glibc[] = {"libc.so.", "libm.so.", "libpthread.so.", "libdl.so.",
        "librt.so.", "libresolv.so.", "libutil.so.", "libanl.so.", "libmvec.so.", "ld-linux"};
    for (const char* own : glibc)
        if (name.rfind(own, 0) == 0) return true;
    return false;
}

}  // namespace

std::vector<std::string> LibrariesToInstall(const std::string& path)
{
    // The size test comes first because the bytes at EI_DATA and EI_CLASS are read by index. An
    // unreadable file, or one that is not little-endian ELF, gives the same empty list as a
    // program that needs nothing more.
    std::string file, error;
    if (!ReadWholeFile(path, file, error) || file.size() < EI_NIDENT
        || file.compare(0, SELFMAG, ELFMAG) != 0 || file[EI_DATA] != ELFDATA2LSB)
        return {};
    // The 32-bit and 64-bit layouts differ in field sizes, so the class byte picks the structures.
    std::vector<std::string> needed = file[EI_CLASS] == ELFCLASS64
        ? NeededOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(file)
        : NeededOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(file);
    std::vector<std::string> others;
    for (const std::string& name : needed)
        if (!IsCLibrary(name)) others.push_back(name);
    return others;
}
