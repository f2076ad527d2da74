// ShellExecuteA: the desktop's open request through xdg-open, started with fork and exec so that
// no character of the name can reach a shell. File names become absolute file:// URLs.
#include "layer.h"
#include "Paths.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ShellExecuteA's results: above 32 is success.
constexpr ULONG_PTR shellOk = 42, shellFileNotFound = 2, shellOutOfResources = 0;

HINSTANCE ShellResult(ULONG_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// "mailto:x", "https://x": a scheme of two or more letters, digits, '+', '-' or '.' before ':'
// (one letter would be a drive, as in "C:").
bool HasUrlScheme(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string PercentEncodePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string CurrentDirectory() {
    std::string directory(256, '\0');
    while (!getcwd(directory.data(), directory.size())) {
        if (errno != ERANGE) return "/";
        directory.resize(directory.size() * 2);
    }
    directory.resize(std::strlen(directory.c_str()));
    return directory;
}

// A relative name is taken from the directory; an absolute one stands as it is.
std::string Join(const std::string& directory, const std::string& name) {
    return !name.empty() && name[0] == '/' ? name : JoinPath(directory, name);
}

// Starts xdg-open with the one argument and does not wait for it: the child forks again and
// exits at once, so the opener runs on its own and leaves no zombie behind.
bool StartOpener(const std::string& target) {
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGPIPE, SIG_DFL);
        setsid();
        if (fork() == 0) {
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The program asks for "start" with the thing to open as its parameter; any other file is
// itself the thing to open.
HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (!file) return ShellResult(shellFileNotFound);
    const std::string target = std::strcmp(file, "start") == 0 ? (parameters ? parameters : "") : file;
    if (target.empty()) return ShellResult(shellFileNotFound);
    std::string opened = target;
    if (!HasUrlScheme(target)) {
        const std::string path = Join(Join(CurrentDirectory(), directory ? directory : ""), target);
        struct stat info;
        if (stat(path.c_str(), &info) != 0) return ShellResult(shellFileNotFound);
        char* real = realpath(path.c_str(), nullptr);
        opened = "file://" + PercentEncodePath(real ? real : path.c_str());
        std::free(real);
    }
    return ShellResult(StartOpener(opened) ? shellOk : shellOutOfResources);
}
