// Drives a program under test for the whole-program benchmarks and prints raw samples, one a
// line, in milliseconds; bench/program/run takes the medians. Stamps are read from the log that
// frame_clock.so writes (lines "f <CLOCK_MONOTONIC ns>" for frames, "a <ns>" for audio starts).
//   program_probe startup LOG -- PROGRAM [ARG...]   exec to first frame, then ends the program
//   program_probe click LOG KIND COUNT X Y [RX RY]  release of a click at screen point (X, Y) to
//                                                   the next stamp of KIND (f or a); with RX RY,
//                                                   a click there first sets the state back
//   program_probe close LOG PX PY CX CY -- PROGRAM [ARG...]
//                                                   starts the program, clicks play at (PX, PY),
//                                                   waits for sound, clicks close at (CX, CY);
//                                                   prints the release's distance to the window
//                                                   hidden, the ballot saved, the sound output
//                                                   closed (-1 when not before the exit) and
//                                                   the process's exit, on one line
//   program_probe key LOG KIND COUNT KEY [RKEY]     the same for a key (an X keysym name such
//                                                   as "7" or "Right"), from its press
//   program_probe train LOG COUNT GAP_MS KEY1 KEY2  COUNT presses of KEY1 and KEY2 in turn,
//                                                   GAP_MS apart after each frame: each press
//                                                   to its frame (f), while the votes' autosaves
//                                                   run among them
//   program_probe pace BYTES_PER_SECOND CHUNK       reads standard input at that rate, CHUNK
//                                                   bytes at a time
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void SleepNs(long long ns)
{
    timespec pause{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
}

// Follows the stamp log as it grows; the file may not exist until the first stamp.
class StampLog {
public:
    StampLog(const char* path, char kind) : path_(path), kind_(kind) { }
    ~StampLog()
    {
        if (fd_ >= 0) close(fd_);
    }
    StampLog(const StampLog&) = delete;
    StampLog& operator=(const StampLog&) = delete;

    // The first stamp after `afterNs`, or -1 when none came before `deadlineNs`.
    long long WaitAfter(long long afterNs, long long deadlineNs)
    {
        for (;;) {
            for (long long stamp; NextStamp(stamp);)
                if (stamp > afterNs) return stamp;
            if (NowNs() > deadlineNs) return -1;
            SleepNs(100000);
        }
    }

private:
    bool NextStamp(long long& stamp)
    {
        for (;;) {
            size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (line.size() > 2 && line[0] == kind_ && line[1] == ' ') {
                    stamp = std::atoll(line.c_str() + 2);
                    return true;
                }
                continue;
            }
            if (fd_ < 0 && (fd_ = open(path_, O_RDONLY | O_CLOEXEC)) < 0) return false;
            char buffer[4096];
            ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) return false;
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }

    const char* path_;
    char kind_;
    int fd_ = -1;
    std::string pending_;
};

void EndChild(pid_t child)
{
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        SleepNs(10000000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

int Startup(const char* logPath, char** command)
{
    StampLog log(logPath, 'f');
    long long start = NowNs();
    pid_t child;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) {
        std::fprintf(
            stderr, "program_probe: cannot start %s: %s\n", command[0], std::strerror(errno));
        return 1;
    }
    long long frame = log.WaitAfter(start, start + 30000000000LL);
    EndChild(child);
    if (frame < 0) {
        std::fprintf(stderr, "program_probe: %s showed no frame within 30 s\n", command[0]);
        return 1;
    }
    std::printf("%.3f\n", static_cast<double>(frame - start) / 1e6);
    return 0;
}

void ClickAt(Display* display, const int point[2], bool release)
{
    XTestFakeMotionEvent(display, -1, point[0], point[1], 0);
    XFlush(display);
    SleepNs(150000000);  // the hover repaint settles
    XTestFakeButtonEvent(display, 1, True, 0);
    XFlush(display);
    SleepNs(150000000);
    if (release) {
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        SleepNs(300000000);
    }
}

int Click(const char* logPath, char kind, int count, const int point[2], const int* resetPoint)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "program_probe: cannot open the X display\n");
        return 1;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "program_probe: the X server has no XTest\n");
        XCloseDisplay(display);
        return 1;
    }
    StampLog log(logPath, kind);
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        if (resetPoint) ClickAt(display, resetPoint, true);
        ClickAt(display, point, false);
        log.WaitAfter(NowNs(), 0);  // pass over the stamps made so far
        long long release = NowNs();
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        long long stamp = log.WaitAfter(release, release + 5000000000LL);
        if (stamp < 0) {
            std::fprintf(
                stderr, "program_probe: nothing stamped '%c' within 5 s of a click\n", kind);
            status = 1;
        } else {
            std::printf("%.3f\n", static_cast<double>(stamp - release) / 1e6);
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return status;
}

void PressKey(Display* display, KeyCode code, bool release)
{
    XTestFakeKeyEvent(display, code, True, 0);
    XFlush(display);
    SleepNs(50000000);
    if (release) {
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
        SleepNs(300000000);  // past the autosave's settling, so its save is not the next one
    }
}

Display* OpenDisplayWithXTest();

// The key's press to the next stamp of KIND: the program acts on the press, as it acts on a
// click's release.
int Key(const char* logPath, char kind, int count, const char* key, const char* resetKey)
{
    Display* display = OpenDisplayWithXTest();
    if (!display) return 1;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    const KeyCode reset = resetKey ? XKeysymToKeycode(display, XStringToKeysym(resetKey)) : 0;
    if (!code || (resetKey && !reset)) {
        std::fprintf(stderr, "program_probe: no key %s on this keyboard\n", code ? resetKey : key);
        XCloseDisplay(display);
        return 1;
    }
    StampLog log(logPath, kind);
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        if (reset) PressKey(display, reset, true);
        log.WaitAfter(NowNs(), 0);  // pass over the stamps made so far
        long long press = NowNs();
        PressKey(display, code, false);
        long long stamp = log.WaitAfter(press, press + 5000000000LL);
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
        if (stamp < 0) {
            std::fprintf(stderr, "program_probe: nothing stamped '%c' within 5 s of a key\n", kind);
            status = 1;
        } else {
            std::printf("%.3f\n", static_cast<double>(stamp - press) / 1e6);
            std::fflush(stdout);
        }
        SleepNs(300000000);
    }
    XCloseDisplay(display);
    return status;
}

// Keys in a steady train, two scores in turn: every press changes the vote, and the autosave's
// deadline saves during the train.
int Train(const char* logPath, int count, int gapMs, const char* first, const char* second)
{
    Display* display = OpenDisplayWithXTest();
    if (!display) return 1;
    const KeyCode codes[2] = {XKeysymToKeycode(display, XStringToKeysym(first)),
        XKeysymToKeycode(display, XStringToKeysym(second))};
    if (!codes[0] || !codes[1]) {
        std::fprintf(
            stderr, "program_probe: no key %s on this keyboard\n", codes[0] ? second : first);
        XCloseDisplay(display);
        return 1;
    }
    StampLog log(logPath, 'f');
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        log.WaitAfter(NowNs(), 0);
        const long long press = NowNs();
        XTestFakeKeyEvent(display, codes[i % 2], True, 0);
        XFlush(display);
        const long long stamp = log.WaitAfter(press, press + 5000000000LL);
        XTestFakeKeyEvent(display, codes[i % 2], False, 0);
        XFlush(display);
        if (stamp < 0) {
            std::fprintf(stderr, "program_probe: no frame within 5 s of a key\n");
            status = 1;
        } else {
            std::printf("%.3f\n", static_cast<double>(stamp - press) / 1e6);
            std::fflush(stdout);
        }
        SleepNs(gapMs * 1000000LL);
    }
    XCloseDisplay(display);
    return status;
}

Display* OpenDisplayWithXTest()
{
    Display* display = XOpenDisplay(nullptr);
    int eventBase, errorBase, major, minor;
    if (display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return display;
    std::fprintf(stderr, "program_probe: no X display with XTest\n");
    if (display) XCloseDisplay(display);
    return nullptr;
}

int Close(const char* logPath, const int play[2], const int close[2], char** command)
{
    Display* display = OpenDisplayWithXTest();
    if (!display) return 1;
    StampLog frames(logPath, 'f'), sound(logPath, 'a');
    long long start = NowNs();
    pid_t child;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) {
        std::fprintf(
            stderr, "program_probe: cannot start %s: %s\n", command[0], std::strerror(errno));
        return 1;
    }
    bool ready = frames.WaitAfter(start, start + 30000000000LL) >= 0;
    if (ready) {
        ClickAt(display, play, true);
        ready = sound.WaitAfter(start, NowNs() + 5000000000LL) >= 0;
    }
    if (!ready) {
        std::fprintf(stderr, "program_probe: %s showed no frame or made no sound\n", command[0]);
        EndChild(child);
        return 1;
    }
    ClickAt(display, close, false);
    long long release = NowNs();
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    int status = 0;
    long long exited = -1;
    while (exited < 0 && NowNs() < release + 10000000000LL) {
        if (waitpid(child, &status, WNOHANG) == child)
            exited = NowNs();
        else
            SleepNs(100000);
    }
    XCloseDisplay(display);
    if (exited < 0) {
        std::fprintf(
            stderr, "program_probe: %s did not end within 10 s of the close\n", command[0]);
        EndChild(child);
        return 1;
    }
    auto after = [&](char kind) {
        StampLog log(logPath, kind);
        long long stamp = log.WaitAfter(release, 0);
        return stamp < 0 ? -1.0 : static_cast<double>(stamp - release) / 1e6;
    };
    std::printf("%.3f %.3f %.3f %.3f\n", after('h'), after('s'), after('c'),
        static_cast<double>(exited - release) / 1e6);
    return 0;
}

int Pace(long bytesPerSecond, long chunk)
{
    // One chunk a tick, each tick on its own absolute time, so the writer is held to real time
    // and woken as often as a sound device taking buffers of that size would wake it.
    const long long tickNs = chunk * 1000000000LL / bytesPerSecond;
    std::string buffer(static_cast<size_t>(chunk), '\0');
    timespec tick;
    clock_gettime(CLOCK_MONOTONIC, &tick);
    for (;;) {
        long wanted = chunk;
        while (wanted > 0) {
            ssize_t got = read(STDIN_FILENO, buffer.data(), static_cast<size_t>(wanted));
            if (got == 0) return 0;
            if (got < 0) {
                if (errno == EINTR) continue;
                return 1;
            }
            wanted -= got;
        }
        long long next = tick.tv_nsec + tickNs;
        tick.tv_sec += static_cast<time_t>(next / 1000000000LL);
        tick.tv_nsec = static_cast<long>(next % 1000000000LL);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr) == EINTR) { }
    }
}

int Usage()
{
    std::fprintf(stderr,
        "usage: program_probe startup LOG -- PROGRAM [ARG...]\n"
        "       program_probe click LOG KIND COUNT X Y [RX RY]\n"
        "       program_probe key LOG KIND COUNT KEY [RKEY]\n"
        "       program_probe close LOG PX PY CX CY -- PROGRAM [ARG...]\n"
        "       program_probe train LOG COUNT GAP_MS KEY1 KEY2\n"
        "       program_probe pace BYTES_PER_SECOND CHUNK\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "startup" && argc >= 5 && std::strcmp(argv[3], "--") == 0)
        return Startup(argv[2], argv + 4);
    if (command == "click" && (argc == 7 || argc == 9) && std::strlen(argv[3]) == 1) {
        int count = std::atoi(argv[4]);
        int points[4] = {};
        for (int i = 5; i < argc; ++i) points[i - 5] = std::atoi(argv[i]);
        if (count <= 0) return Usage();
        return Click(argv[2], argv[3][0], count, points, argc == 9 ? points + 2 : nullptr);
    }
    if (command == "close" && argc >= 9 && std::strcmp(argv[7], "--") == 0) {
        const int play[2] = {std::atoi(argv[3]), std::atoi(argv[4])};
        const int close[2] = {std::atoi(argv[5]), std::atoi(argv[6])};
        return Close(argv[2], play, close, argv + 8);
    }
    if (command == "key" && (argc == 6 || argc == 7) && std::strlen(argv[3]) == 1)
        return Key(argv[2], argv[3][0], std::atoi(argv[4]), argv[5], argc == 7 ? argv[6] : nullptr);
    if (command == "train" && argc == 7 && std::atoi(argv[3]) > 0 && std::atoi(argv[4]) >= 0)
        return Train(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    if (command == "pace" && argc == 4 && std::atol(argv[2]) > 0 && std::atol(argv[3]) > 0)
        return Pace(std::atol(argv[2]), std::atol(argv[3]));
    return Usage();
}
