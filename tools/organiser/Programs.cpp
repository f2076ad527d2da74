// The programs `make --copy-program` puts into a voting folder: where they are found and
// which platform each is for.
#include "Programs.h"

#include "Folders.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

// Folder of the running tool, without a trailing slash, read from Linux's /proc link. Empty when
// the link cannot be read; both callers then skip the places relative to the tool.
std::string OwnFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
}

}  // namespace

bool IsWindowsProgram(const std::string& path)
{
    char start[2] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    // Windows executables begin with the bytes "MZ". A file that cannot be opened or has fewer
    // than two bytes counts as not a Windows program.
    return got == 2 && start[0] == 'M' && start[1] == 'Z';
}

std::string FindWindowsProgram()
{
    std::string own = OwnFolder();
    std::string beside = own.empty() ? "" : JoinPath(own, "vexomir.exe");
    // A copy beside the tool wins over the path compiled in by the build.
    if (!beside.empty() && KindOf(beside) == PathKind::File) return beside;
#ifdef VEXOMIR_WINDOWS_PROGRAM
    if (KindOf(VEXOMIR_WINDOWS_PROGRAM) == PathKind::File) return VEXOMIR_WINDOWS_PROGRAM;
#endif
    return "";
}

// Tries the tool's own folder, then the build tree, then PATH, and returns the first hit or an
// empty string. `needsLibraries` becomes true only for the plain program of a build tree.
std::string FindProgram(bool& needsLibraries)
{
    needsLibraries = false;
    // Gives the candidate's full path with links and ".." resolved, or an empty string unless it
    // is an executable file. realpath allocates its result with malloc, hence the free, which
    // accepts null.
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
            // The portable program is considered only once the build tree's own program has been
            // found, and then takes its place.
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
        // Without a colon, substr takes all that is left, and the break below ends the walk after
        // that last folder.
        size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // An empty PATH element means the current folder: "/usr/bin::/opt" tries /usr/bin, then
        // ".", then /opt. Unlike the hits above, this path is returned as built, without resolving
        // links.
        std::string candidate = JoinPath(folder.empty() ? "." : folder, "vexomir");
        if (KindOf(candidate) == PathKind::File && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == rest.npos) break;
        rest.remove_prefix(colon + 1);
    }
    return "";
}
