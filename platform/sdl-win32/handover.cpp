// ShellExecuteA: the desktop's open request through xdg-open, started with fork and exec so that
// no character of the name can reach a shell (StartDesktopProgram, which the mail's hand-over
// to xdg-email uses too). File names become absolute file:// URLs. It
// fails when xdg-open is missing or fails; while one for the same target is still starting,
// no other is started.
#include "Paths.h"
#include "layer.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ShellExecuteA's results: above 32 is success.
constexpr ULONG_PTR shellOk = 42, shellFileNotFound = 2, shellOutOfResources = 0,
                    shellNoAssociation = 31;

HINSTANCE ShellResult(ULONG_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// "mailto:x", "https://x": a scheme of two or more letters, digits, '+', '-' or '.' before ':'
// (one letter would be a drive, as in "C:").
bool HasUrlScheme(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2
        || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string PercentEncodePath(const std::string& path)
{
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

std::string CurrentDirectory()
{
    std::string directory(256, '\0');
    while (!getcwd(directory.data(), directory.size())) {
        if (errno != ERANGE) return "/";
        directory.resize(directory.size() * 2);
    }
    directory.resize(std::strlen(directory.c_str()));
    return directory;
}

// A relative name is taken from the directory; an absolute one stands as it is.
std::string Join(const std::string& directory, const std::string& name)
{
    return !name.empty() && name[0] == '/' ? name : JoinPath(directory, name);
}

// How long a start waits for xdg-open (or xdg-email) to tell whether the desktop took the
// request. A failing one ends in well under a second; one still running by then has found an
// application, which on some desktops keeps it waiting until it ends.
constexpr auto startWait = std::chrono::seconds(2);
// A hand-over that worked counts as starting a little longer after the start returned,
// while the application comes up: a burst of clicks opens the thing once.
constexpr auto settleTime = std::chrono::seconds(2);

struct HandOver {
    std::string target;
    pid_t pid = -1;
    bool running = true;
    bool failed = false;
    std::chrono::steady_clock::time_point started;
};
std::vector<HandOver> handOvers;

// True once the child has ended, with *failed telling how; reaps it.
bool Ended(HandOver& handOver)
{
    if (!handOver.running) return true;
    int status = 0;
    pid_t done = waitpid(handOver.pid, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) return false;
    handOver.running = false;
    handOver.failed = done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return true;
}

bool StillStarting(HandOver& handOver)
{
    if (!Ended(handOver)) return true;
    return !handOver.failed && std::chrono::steady_clock::now() - handOver.started < settleTime;
}

}  // namespace

// Starts the program, unless one for the same key is still starting. Its exec failing (no such
// program) comes back through a pipe closed on a successful exec.
DesktopStart StartDesktopProgram(const std::vector<std::string>& arguments, const std::string& key)
{
    std::erase_if(handOvers, [](HandOver& h) { return Ended(h) && !StillStarting(h); });
    for (HandOver& handOver : handOvers)
        if (handOver.target == key && StillStarting(handOver)) return DesktopStart::Started;

    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    int execStatus[2];
    if (pipe2(execStatus, O_CLOEXEC) != 0) return DesktopStart::NoResources;
    const pid_t child = fork();
    if (child < 0) {
        close(execStatus[0]);
        close(execStatus[1]);
        return DesktopStart::NoResources;
    }
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGPIPE, SIG_DFL);
        setsid();
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        const int error = errno;
        ssize_t ignored = write(execStatus[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(execStatus[1]);
    int execError = 0;
    ssize_t got;
    while ((got = read(execStatus[0], &execError, sizeof execError)) < 0 && errno == EINTR) { }
    close(execStatus[0]);

    HandOver handOver{key, child, true, false, std::chrono::steady_clock::now()};
    if (got > 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        return DesktopStart::Missing;
    }
    while (!Ended(handOver) && std::chrono::steady_clock::now() - handOver.started < startWait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (handOver.failed) return DesktopStart::Failed;
    handOver.started = std::chrono::steady_clock::now();  // the settling counts from here
    handOvers.push_back(std::move(handOver));
    return DesktopStart::Started;
}

namespace {

ULONG_PTR StartOpener(const std::string& target)
{
    switch (StartDesktopProgram({"xdg-open", target}, target)) {
    case DesktopStart::Started: return shellOk;
    case DesktopStart::NoResources: return shellOutOfResources;
    default: return shellNoAssociation;
    }
}

}  // namespace

HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR directory, INT)
{
    if (!file || !*file) return ShellResult(shellFileNotFound);
    const std::string target = file;
    std::string opened = target;
    if (!HasUrlScheme(target)) {
        const std::string path = Join(Join(CurrentDirectory(), directory ? directory : ""), target);
        struct stat info;
        if (stat(path.c_str(), &info) != 0) return ShellResult(shellFileNotFound);
        char* real = realpath(path.c_str(), nullptr);
        opened = "file://" + PercentEncodePath(real ? real : path.c_str());
        std::free(real);
    }
    return ShellResult(StartOpener(opened));
}
