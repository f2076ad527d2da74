// What the shell, painting and pointer input of the main window share: the skin images,
// their drawing context and the message handlers. Start reading at Shell.cpp.
#pragma once

#include "Hotspots.h"

extern HDC skinDC;
extern HBITMAP backgroundBitmap;
extern HBITMAP litBitmap;

// Message handlers; each returns the window procedure's result.
LRESULT OnPaint(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonDown(HWND window, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonUp(HWND window, WPARAM wParam, LPARAM lParam);

// Asks the main window to close, as the window manager's close does: the close saves the
// ballot and may keep the window to say why it could not.
void CloseMainWindow();

void RunCommand(int id);
void OpenVoteFile();
void MailOrganiser();
