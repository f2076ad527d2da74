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

void RunCommand(int id);
void OpenVoteFile();
void MailOrganiser();
