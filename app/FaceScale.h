// The face at a whole multiple of its size on screens of more than 96 DPI, each of its pixels
// a square of the window's: sharp at 2x and 3x. Only the shell, painting and pointer input
// know; the hotspot table, the hit test and the painting keep the face's 464 x 481 pixels.
#pragma once

#include "win32.h"

// The multiple the face is drawn at now: 1 until FitWindowToScreen chooses another.
int FaceScale();

// The nearest whole multiple of 96 DPI (1 at 96, 2 at 192, 3 at 288; halves upwards), at
// least 1 and no larger than fits the work area.
int ScaleFor(UINT dpi, const RECT& workArea);

// Chooses the multiple for the window's DPI and its monitor's work area and sizes the window
// to it; its top-left corner stays. At 1x the window is left exactly as it was made.
void FitWindowToScreen(HWND window);

// The window moved to a monitor of another scale (WM_DPICHANGED): placed at the top-left the
// system suggests, then sized to the multiple of its new DPI.
void FollowDpiChange(HWND window, const RECT& suggested);

// A mouse message's position in the face's pixels.
int FaceX(LPARAM lParam);
int FaceY(LPARAM lParam);

// A rectangle of the face in the window's pixels.
RECT WindowRect(const RECT& faceRect);
