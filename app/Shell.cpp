// The program's entry: start-up, the message loop, the main window's message dispatch and
// the shutdown that saves the ballot. Start reading at WinMain.
#include "FaceScale.h"
#include "MainWindow.h"
#include "VotingFolder.h"
#include "bassmod.h"

#include <cstdio>

// The one main window's state, owned here; every handler is given it.
static App theApp;

static const char windowClassName[] = "MainWndClass";
static const char windowTitle[] = "Vexomir";

// The voter's close (the close mark, the window manager's close): when the save fails the
// window stays once, showing why; the next close really closes. At the end of the session
// the window is destroyed all the same, and the shutdown below saves. After the session's own
// save, the ballot on disk stays the one the session ended with.
static LRESULT OnClose(App& app, HWND window, WPARAM, LPARAM)
{
    if (app.savedAtSessionEnd || SaveBeforeClose(app.playList)) DestroyWindow(window);
    return 0;
}

void CloseMainWindow(App& app) { SendMessageA(app.mainWindow, WM_CLOSE, 0, 0); }

// Releases everything and saves the ballot: the window is going, whatever destroyed it.
static LRESULT OnDestroy(App& app, HWND, WPARAM, LPARAM)
{
    BASSMOD_Free();
    DeleteObject(app.litBitmap);
    DeleteObject(app.backgroundBitmap);
    DeleteDC(app.skinDC);
    DeleteDC(app.faceDC);
    DeleteObject(app.faceBitmap);
    if (app.faceFont) DeleteObject(app.faceFont);
    // Votes that could not be written make the run a failure, for whoever started it. After
    // the session's save, the ballot on disk is the one the session ended with.
    bool saved = app.savedAtSessionEnd ? (FreePlayList(app.playList), app.sessionSaveWorked)
                                       : SaveAndFreePlayList(app.playList);
    PostQuitMessage(saved ? 0 : 1);
    return 1;
}

// Windows ends the process soon after this, without destroying the window: the ballot is
// saved now, once.
static LRESULT OnEndSession(App& app, HWND, WPARAM sessionEnds, LPARAM)
{
    if (sessionEnds && !app.savedAtSessionEnd) {
        app.savedAtSessionEnd = true;
        app.sessionSaveWorked = app.playList.trackCount == 0 || SaveVotes(app.playList);
    }
    return 0;
}

// Moved to a monitor of another scale: lParam is the place the system suggests.
static LRESULT OnDpiChanged(App&, HWND window, WPARAM, LPARAM lParam)
{
    FollowDpiChange(window, *reinterpret_cast<const RECT*>(lParam));
    return 0;
}

static LRESULT OnTimer(App& app, HWND, WPARAM timer, LPARAM)
{
    if (timer == autosaveTimer) Autosave(app);
    if (timer == clockTimer) ClockTick(app);
    if (timer == retryTimer) RetrySave(app);
    if (timer == volumeNoticeTimer) {
        KillTimer(app.mainWindow, volumeNoticeTimer);
        ClearVolumeNotice(app.playList);
    }
    return 0;
}

static LRESULT OnSaved(App& app, HWND, WPARAM, LPARAM)
{
    TakeSaveResults(app);
    return 0;
}

// The messages the main window handles itself; all others take the default handling.
static const struct {
    UINT message;
    LRESULT (*handle)(App& app, HWND window, WPARAM wParam, LPARAM lParam);
} messageHandlers[] = {
    {WM_CLOSE, OnClose},
    {WM_DESTROY, OnDestroy},
    {WM_ENDSESSION, OnEndSession},
    {WM_PAINT, OnPaint},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONDOWN, OnLeftButtonDown},
    {WM_LBUTTONUP, OnLeftButtonUp},
    {WM_KEYDOWN, OnKeyDown},
    {WM_TIMER, OnTimer},
    {WM_DPICHANGED, OnDpiChanged},
    {savedMessage, OnSaved},
};

// After each message: the repaints of what changed, the save of new votes, the clock.
static void FollowChanges(App& app)
{
    const PlayListChange change = app.playList.TakeChange();
    RepaintChanges(app, change);
    if (change.votes) ScheduleAutosave(app);
    FollowSaveFailure(app);
    UpdateClock(app, change);
}

static LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const auto& handler : messageHandlers) {
        if (handler.message != message) continue;
        const LRESULT result = handler.handle(theApp, window, wParam, lParam);
        FollowChanges(theApp);
        return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A second copy started on the ballot brings the first copy's window forward (the copy that
// holds the lock, whose process the lock file names) and ends without a window of its own.
// When that window cannot be found, the second copy's window says why it offers nothing.
static bool BringFirstCopyForward(unsigned long first)
{
    if (first == 0 || first == GetCurrentProcessId()) return false;
    for (HWND window = nullptr;
         (window = FindWindowExA(nullptr, window, windowClassName, windowTitle));) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != first) continue;
        // Asynchronous: a first copy that is busy (or hung) must not hold up this one.
        ShowWindowAsync(window, SW_RESTORE);  // shown and activated, restored when minimised
        SetForegroundWindow(window);
        return true;
    }
    return false;
}

static BOOL InitInstance(HINSTANCE instance, int showCommand)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1);
    windowClass.lpszClassName = windowClassName;
    if (!RegisterClassA(&windowClass)) {
        std::fprintf(stderr, "vexomir: the window class could not be registered\n");
        return FALSE;
    }

    theApp.mainWindow = CreateWindowExA(0, windowClassName, windowTitle, WS_POPUP, CW_USEDEFAULT,
        CW_USEDEFAULT, windowWidth, windowHeight, nullptr, nullptr, instance, nullptr);
    if (!theApp.mainWindow) {
        std::fprintf(stderr, "vexomir: the window could not be opened (is a display available?)\n");
        return FALSE;
    }

    // The window's own icon, for the taskbar and the window list; the class keeps the system's.
    if (HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VEXOMIR))) {
        SendMessageA(theApp.mainWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(theApp.mainWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    FitWindowToScreen(theApp.mainWindow);
    FindVotingFolder();
    PlayList& list = theApp.playList;
    HWND window = theApp.mainWindow;
    bool handedOver = false;
    BuildPlayList(
        list, [window] { PostMessageA(window, savedMessage, 0, 0); },
        [&](unsigned long first) { return handedOver = BringFirstCopyForward(first); });
    if (handedOver) {
        DestroyWindow(window);  // never shown; its shutdown writes nothing and ends the run with 0
        return TRUE;
    }
    CheckFolders(list);
    theApp.pressedHotspot = HS_NONE;
    theApp.hoverHotspot = HS_NONE;
    theApp.backgroundBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_BACKGROUND));
    theApp.litBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_LIT));
    theApp.skinDC = CreateCompatibleDC(nullptr);
    BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL);
    list.currentTrack = 0;
    list.isPlaying = false;
    list.litScore = 0;
    LoadCurrentTrack(list);
    FollowChanges(theApp);
    ShowWindow(theApp.mainWindow, showCommand);
    UpdateWindow(theApp.mainWindow);
    return TRUE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // Without a window there is nothing to vote with: that is a failed start.
    if (!InitInstance(instance, showCommand)) return 1;
    MSG msg = {};
    BOOL got;
    // -1 is an error, not a message: the loop ends, and so does the run, as a failure.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got < 0 ? 1 : static_cast<int>(msg.wParam);
}
