// What the shell, painting, pointer and key input of the main window share: the one App the
// shell owns and the message handlers. Start reading at Shell.cpp.
#pragma once

#include "BallotSheet.h"
#include "Hotspots.h"
#include "PlayList.h"

#include <string>

// The main window's timers (WM_TIMER's wParam).
enum : UINT_PTR {
    autosaveTimer = 1,      // the votes given since the last save go to disk
    clockTimer = 2,         // the time shown moves on a second, while playing
    volumeNoticeTimer = 3,  // the volume's notice goes
    retryTimer = 4,         // a failed save is tried again, until one works
};
constexpr UINT volumeNoticeMs = 1500;

// Posted by the saver's thread when a save of the ballot is done.
constexpr UINT savedMessage = WM_APP + 1;

// The main window's state, from start-up to the end of WinMain.
struct App {
    HWND mainWindow = nullptr;
    int hoverHotspot = HS_NONE;    // under the pointer; lit
    int pressedHotspot = HS_NONE;  // where the left button went down
    HDC skinDC = nullptr;
    HBITMAP backgroundBitmap = nullptr;
    HBITMAP litBitmap = nullptr;
    // Above 1x the face is painted here first, then enlarged onto the window.
    HDC faceDC = nullptr;
    HBITMAP faceBitmap = nullptr;
    HFONT faceFont = nullptr;  // the stock font at 96 DPI's size, when the system's is larger
    PlayList playList;
    BallotSheet sheet;

    bool autosavePending = false;  // votes given that are not on disk yet
    DWORD firstUnsavedAt = 0;      // GetTickCount of the first of them
    bool clockRunning = false;
    bool retryRunning = false;
    // Set once the ballot was saved because the session ends, and whether that save worked:
    // from then on the ballot on disk stays the one the session ended with.
    bool savedAtSessionEnd = false;
    bool sessionSaveWorked = false;
};

// Message handlers; each returns the window procedure's result.
LRESULT OnPaint(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnMouseMove(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonDown(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonUp(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyDown(App& app, HWND window, WPARAM wParam, LPARAM lParam);

// Requests the repaint of what the play list changed.
void RepaintChanges(App& app, const PlayListChange& change);

// Autosave.cpp: after a vote, a save within the second (a burst of votes saves once); the
// timer's save, handed to the saver's thread; its result taken when its message comes; the
// retry of a failed save, every 2 s while it fails.
void ScheduleAutosave(App& app);
void Autosave(App& app);
void TakeSaveResults(App& app);
void FollowSaveFailure(App& app);
void RetrySave(App& app);

// Clock.cpp: the time shown follows the music once a second while it plays, and never wakes
// the program otherwise.
void UpdateClock(App& app, const PlayListChange& change);
void ClockTick(App& app);

// Asks the main window to close, as the window manager's close does: the close saves the
// ballot and may keep the window to say why it could not.
void CloseMainWindow(App& app);

// What a click on hotspot `id` does; x is where it was released, for the progress bar.
void RunCommand(App& app, int id, int x);
void OpenVoteFile(App& app);

// HandIn.cpp: asks the desktop to open a file or a URL with its associated program; false when
// it cannot.
bool OpenOnDesktop(HWND window, const std::string& target);

// HandIn.cpp: the mail button's and M's hand-in of the saved ballot, and C's copy of its text
// to the clipboard; each says in the desktop's notice how it went.
void MailOrganiser(App& app);
void CopyBallot(App& app);
