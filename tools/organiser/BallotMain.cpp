// vexomir-ballot: makes, checks and packs a voting folder. Start at main(); the commands are in
// Make.cpp, Check.cpp and Pack.cpp.
#include "Folders.h"
#include "Organiser.h"
#include "Version.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>
#include <unistd.h>

namespace {

// Goes to standard output when asked for with --help or -h, and to standard error below a problem
// line when the command line is wrong. A new option has to be added here by hand as well as in the
// loop of main().
const char usageText[]
    = "usage: vexomir-ballot make [--force] [--copy-program] [--program FILE] [--allow-8bit] DIR\n"
      "       vexomir-ballot check DIR\n"
      "       vexomir-ballot pack DIR [-o FILE.zip]\n"
      "       vexomir-ballot --version\n"
      "make   writes DIR/vote.txt: each folder of DIR a category, each module in it an entry\n"
      "       (byte order, or the order of DIR/order.txt)\n"
      "       --force         replace a vote.txt that holds votes, or another README.txt\n"
      "       --copy-program  also put the programs (vexomir, and vexomir.exe when built) and\n"
      "                       a voter's README.txt into DIR\n"
      "       --program FILE  a program to copy, Linux or Windows (implies --copy-program)\n"
      "       --allow-8bit    only warn about names with bytes outside printable ASCII\n"
      "check  reads DIR/vote.txt as the program does and shows each entry's module\n"
      "pack   checks DIR, then zips what a voter needs under one folder named after DIR\n"
      "       -o FILE.zip     the zip to write (default: DIR.zip beside DIR)\n";

// Returns the exit status so that main() can print the problem and leave in one statement.
int Usage(const char* problem)
{
    std::fprintf(stderr, "vexomir-ballot: %s\n%s", problem, usageText);
    return exitFailed;
}

// The folder of the running executable, through Linux's /proc, so it does not depend on argv[0] or
// the current folder. Callers take an empty result as unknown and skip the places beside the
// program.
std::string OwnFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    // readlink() writes no terminating zero, so the string is built from the length it returned.
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
}

}  // namespace

// Judges by the first two bytes, the "MZ" of a DOS or Windows executable, not by the file name. A
// file that cannot be opened or is shorter than two bytes gives false, so main() then files it
// under the Linux program.
bool IsWindowsProgram(const std::string& path)
{
    char start[2] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return got == 2 && start[0] == 'M' && start[1] == 'Z';
}

// A copy beside this tool wins over the path set at build time. Only a regular file is asked for,
// not execute permission, as the program is not for this system. Empty when neither is there.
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

// Searches beside this tool, then the build tree, then PATH, and returns the first executable
// file, or an empty string. needsLibraries becomes true in one case: the build tree's own program
// is returned because no portable one could be used.
std::string FindProgram(bool& needsLibraries)
{
    needsLibraries = false;
    // Resolves the path first, so that "../../vexomir" comes back as an absolute path without the
    // dots. realpath() gives null for a path that does not exist, which ends as an empty result.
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
        // An empty PATH element means the current folder: in "/usr/bin::/bin" the second element
        // is searched as ".".
        std::string folder(rest.substr(0, colon));
        std::string candidate = JoinPath(folder.empty() ? "." : folder, "vexomir");
        if (KindOf(candidate) == PathKind::File && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Without a colon this was the last element; colon + 1 would wrap to 0 and the loop would
        // repeat it for ever.
        if (colon == rest.npos) break;
        rest.remove_prefix(colon + 1);
    }
    return "";
}

int main(int argc, char** argv)
{
    if (argc < 2) return Usage("no command given");
    std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(usageText, stdout);
        return exitOk;
    }
    if (command == "--version") {
        std::puts("vexomir-ballot " VEXOMIR_VERSION);
        return exitOk;
    }
    MakeOptions options;
    std::string zipOutput;
    std::vector<std::string> operands;
    // Set by "--", after which an argument starting with '-' is taken as a folder name.
    bool optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnd || arg.empty() || arg[0] != '-') {
            operands.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (command == "make" && arg == "--force") {
            options.force = true;
        } else if (command == "make" && arg == "--copy-program") {
            options.copyProgram = true;
        } else if (command == "make" && arg == "--program") {
            // The file's own first bytes choose the slot, so --program may be given twice, once
            // for each system. Of two files of the same kind the later one stays.
            if (++i == argc) return Usage("--program needs a file");
            (IsWindowsProgram(argv[i]) ? options.windowsProgram : options.program) = argv[i];
            options.copyProgram = true;
        } else if (command == "make" && arg == "--allow-8bit") {
            options.allow8bit = true;
        } else if (command == "pack" && arg == "-o") {
            if (++i == argc || !*argv[i]) return Usage("-o needs a file name");
            zipOutput = argv[i];
        } else {
            return Usage(
                ("unknown option " + std::string(arg) + " for " + std::string(command)).c_str());
        }
    }
    // Checked after the options, so an unknown command followed by an option is reported as an
    // unknown option for that command.
    if (command != "make" && command != "check" && command != "pack")
        return Usage(("unknown command " + std::string(command)).c_str());
    if (operands.size() != 1) return Usage("give exactly one folder");
    if (command == "check") return RunCheck(operands[0]);
    if (command == "pack") return RunPack(operands[0], zipOutput);
    options.dir = operands[0];
    return RunMake(options);
}
