// The Win32 layer's private state: what the handles of win32.h point to, and the one struct
// holding the layer (classes, windows, message queues). Start reading at messages.cpp.
#pragma once

#include "win32.h"

#include <SDL.h>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

// Up to this many rectangles an update region stays exact; beyond, it becomes its bounding box.
constexpr std::size_t maxRegionRects = 32;

// A set of disjoint rectangles in client pixels.
struct Region {
    std::vector<RECT> rects;

    bool Empty() const { return rects.empty(); }
    void Add(RECT rect);
    void Clear() { rects.clear(); }
    RECT Bounds() const;
};

RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& rect);

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// SelectObject tells the one font from bitmaps by its address, and bitmaps by the layer's list
// of live ones.
struct HBITMAP__ {
    // As loaded: for a bound image, 8-bit over the executable's own bytes (no copy to hold, and
    // blitted to the screen as fast); 32-bit XRGB, a copy, once something draws into it.
    SurfacePtr pixels;
    int selections = 0;  // contexts holding it: such a bitmap cannot be deleted
    bool stock = false;
};

struct HFONT__ { };

struct HBRUSH__ {
    COLORREF color;
};

// An icon: its pixels (a bound image's, over its bytes), or none for the system's (the window
// then keeps SDL's).
struct HICON__ {
    SurfacePtr pixels;
};

// A drawing context: a window's (from BeginPaint, drawing on its screen surface and clipped to
// the update region) or a memory one (drawing on its selected bitmap).
struct HDC__ {
    HWND window = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    int backgroundMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    Region clip;  // window contexts only

    SDL_Surface* Target() const;
    // The target, made 32-bit first if drawing is to change it; null when it cannot be.
    SDL_Surface* WritableTarget();
    // The parts of rect (in the target's pixels) that drawing may touch.
    std::vector<RECT> ClipRects(const RECT& rect) const;
};

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};

struct WindowFree {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

struct HWND__ {
    WNDPROC procedure = nullptr;
    HICON icons[2] = {nullptr, nullptr};  // WM_SETICON's, small and big
    std::unique_ptr<SDL_Window, WindowFree> sdl;
    unsigned long x11Window = 0;  // 0 unless the display is X11
    int width = 0, height = 0;
    Region update;
    HDC__ paintContext;
    bool painting = false;
    bool destroying = false;
    bool leftButtonDown = false;  // pressed inside the window and not yet released
    bool pointerInside = false;   // on X11, between the pointer's entering and leaving
    POINT pointer{0, 0};          // last pointer position seen, in screen pixels, even outside
};

// A SetTimer: WM_TIMER for the window every `elapse` ms, the next at `due` (SDL ticks).
struct WindowTimer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    Uint32 due;
};

struct Layer {
    bool videoStarted = false;
    bool x11 = false;
    bool displayLost = false;
    bool closeRequested = false;  // a signal or the loss of the display asked to close, once
    bool showFailed = false;      // a window never appeared: the run ends as a failure
    std::vector<WindowClass> classes;
    std::vector<std::unique_ptr<HWND__>> windows;
    std::deque<MSG> posted;
    std::deque<MSG> input;  // mouse and keys, in the order they came
    std::vector<WindowTimer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    pthread_t mainThread{};
    Uint32 sessionEvent = 0;  // SDL user event type for signals and the display's loss
    // PostMessageA from another thread: queued here, and an SDL event of this type wakes the
    // message loop, which moves them to `posted`.
    std::mutex otherThreadsLock;
    std::deque<MSG> fromOtherThreads;  // guarded by otherThreadsLock
    Uint32 postedEvent = 0;
};

Layer& TheLayer();

// Starts SDL's video once; false (with SDL's reason kept) when no display can be opened.
bool StartVideo();
HWND LiveWindow(HWND window);  // the window if it still exists, else null
HWND WindowOfSdlId(Uint32 id);
HWND WindowOfX11(unsigned long x11Window);
void InvalidateAll(HWND window);
LRESULT SetWindowIcon(HWND window, WPARAM which, HICON icon);  // WM_SETICON's default
void PresentRects(HWND window, const std::vector<RECT>& rects);
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Turns one SDL event into messages, invalidations or a close request.
void TranslateEvent(const SDL_Event& event);
// Keys: the virtual-key code of an SDL key (0 for none), and the key message (keyboard.cpp).
WPARAM VirtualKey(const SDL_Keysym& key);
void TranslateKey(const SDL_KeyboardEvent& event);

// Timers (timers.cpp): a due one as its WM_TIMER; ms until the next is due (-1: none).
bool TakeDueTimer(MSG* msg);
int MsUntilNextTimer();
void KillTimersOf(HWND window);

// Starts a desktop program (xdg-open, xdg-email) with fork and exec, no shell between, and waits
// a little for it to tell whether it took the request (handover.cpp). While one started with
// the same key is still starting, none is started and Started is returned.
enum class DesktopStart { Started, Failed, Missing, NoResources };
DesktopStart StartDesktopProgram(const std::vector<std::string>& argv, const std::string& key);
// Whether a program of that name is on the search path, as execvp would find it.
bool OnSearchPath(const std::string& program);

// The modal loop of a caption drag: moves the window with the pointer until the release.
void RunMoveLoop(HWND window, LPARAM pressPoint);

// Signals and the display's loss become one close request (session.cpp).
void BlockSessionSignals();
void StartSessionWatch();
void WatchDisplay();   // on X11, once SDL holds its connections
void FilterXErrors();  // before SDL's video starts
void* SdlXlib();       // the libX11 SDL uses, for calls into it; null without X
void HandleSessionEvent();
// The libX11 that SDL uses, for the layer's own calls; null without an X display.
void* SdlXlib();

// Maps a window on X11 and waits, with a bound, until the window manager has mapped it
// (mapping.cpp). LeftToSdl when the window is not an X11 one.
enum class MapResult { Mapped, Failed, LeftToSdl };
MapResult MapX11Window(HWND window);
// Gives a bound image (8 bits a pixel) as the window's icon on X11; false: left to SDL.
bool SetX11Icon(HWND window, const SDL_Surface* icon);

// Keeps the window's class on its X window, for FindWindowA in other processes (others.cpp).
void MarkWindowClass(HWND window, const char* className);

// A context that may be drawn on now: a memory one not deleted, or a window's during its paint.
bool LiveContext(HDC dc);

// Bitmaps from BMP bytes (gdi.cpp). A bound palette image's surface lies over its bound bytes
// (SurfaceOverBmp: null for any other form); other images are decoded into a surface of their own.
HBITMAP BitmapFromBmp(const void* data, std::size_t size);
SDL_Surface* SurfaceOverBmp(const void* data, std::size_t size);
