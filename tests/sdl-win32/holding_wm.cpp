// A window manager that is slow to show windows, for the layer's tests: it takes the map
// requests of the screen's windows and, as its argument says,
//   late   keeps each request until the next request of any window comes in, then maps the
//          windows it kept (openbox does so with a request that comes in while it starts)
//   never  maps nothing
// It prints "READY" once the requests come to it, and runs until it is killed.
#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const bool late = argc == 2 && std::strcmp(argv[1], "late") == 0;
    if (!late && !(argc == 2 && std::strcmp(argv[1], "never") == 0)) {
        std::fprintf(stderr, "usage: holding_wm late|never\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "holding_wm: no display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);  // a second window manager would have had an error by now
    std::printf("READY\n");
    std::fflush(stdout);
    std::vector<Window> kept;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (late) {
            for (Window window : kept) XMapWindow(display, window);
            kept.clear();
        }
        if (event.type == MapRequest) {
            kept.push_back(event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{request.x, request.y, request.width, request.height,
                request.border_width, request.above, request.detail};
            XConfigureWindow(
                display, request.window, static_cast<unsigned>(request.value_mask), &changes);
        }
        XFlush(display);
    }
}
