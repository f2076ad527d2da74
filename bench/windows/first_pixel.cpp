// Exec to first painted frame, seen from the X server: starts a program and polls one screen
// pixel every 0.5 ms until it shows the wanted colour; prints the milliseconds, then ends the
// program. Usage: first_pixel X Y RRGGBB -- PROGRAM [ARG...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

static long long NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char** argv)
{
    if (argc < 6 || std::string(argv[4]) != "--") {
        std::fprintf(stderr, "usage: first_pixel X Y RRGGBB -- PROGRAM [ARG...]\n");
        return 2;
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    unsigned long wanted = std::strtoul(argv[3], nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_pixel: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    long long start = NowNs();
    pid_t child;
    if (posix_spawnp(&child, argv[5], nullptr, nullptr, argv + 5, environ) != 0) {
        std::perror(argv[5]);
        return 1;
    }
    long long seen = -1;
    while (NowNs() - start < 60000000000LL) {
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image) XDestroyImage(image);
        if (pixel == wanted) {
            seen = NowNs();
            break;
        }
        timespec pause{0, 500000};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (seen < 0) {
        std::fprintf(stderr, "first_pixel: the colour never showed\n");
        return 1;
    }
    std::printf("%.1f\n", static_cast<double>(seen - start) / 1e6);
    return 0;
}
