// What the shell, painting and pointer input of the main window share: the one App the shell
// owns and the message handlers. Start reading at Shell.cpp.
#pragma once

#include "Hotspots.h"
#include "PlayList.h"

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
};

// Message handlers; each returns the window procedure's result.
LRESULT OnPaint(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnMouseMove(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonDown(App& app, HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonUp(App& app, HWND window, WPARAM wParam, LPARAM lParam);

// Requests the repaint of what the play list changed since the last call.
void RepaintChanges(App& app);

// Asks the main window to close, as the window manager's close does: the close saves the
// ballot and may keep the window to say why it could not.
void CloseMainWindow(App& app);

void RunCommand(App& app, int id);
void OpenVoteFile(App& app);
void MailOrganiser(App& app);
