// The window's clickable areas: hotspot ids, their rectangles on the skin, the text area,
// the hit test and the repaint request. The skin generator draws its labels from this table.
#pragma once

#include "win32.h"

enum {
    HS_NONE = -1,
    HS_CLOSE = 0,
    HS_PREVIOUS,
    HS_PLAY,
    HS_STOP,
    HS_NEXT,
    HS_VOTE_FILE,
    HS_MAIL,
    HS_SCORE_0,   // the button of score s is HS_SCORE_0 + s
    HS_SCORE_1,
    HS_SCORE_2,
    HS_SCORE_3,
    HS_SCORE_4,
    HS_SCORE_5,
    HS_SCORE_6,
    HS_SCORE_7,
    HS_SCORE_8,
    HS_SCORE_9,
    HS_SCORE_10,
    HOTSPOT_COUNT
};

constexpr int WINDOW_WIDTH = 464;
constexpr int WINDOW_HEIGHT = 481;

// Client pixels: left, top, right, bottom; indexed by hotspot id. The transport row reads
// previous, stop, play, next from left to right.
inline constexpr RECT hotspotRects[HOTSPOT_COUNT] = {
    {424, 15, 447, 31},   // HS_CLOSE: close mark
    {95, 335, 177, 352},  // HS_PREVIOUS
    {256, 335, 304, 352}, // HS_PLAY
    {192, 335, 240, 352}, // HS_STOP
    {320, 335, 368, 352}, // HS_NEXT
    {110, 414, 175, 430}, // HS_VOTE_FILE: the vote file's name
    {206, 414, 328, 434}, // HS_MAIL: the organiser's address
    {33, 288, 102, 301},  // HS_SCORE_0: no vote
    {113, 288, 134, 301}, // HS_SCORE_1
    {146, 288, 166, 301},
    {177, 288, 198, 301},
    {209, 288, 230, 301},
    {241, 288, 262, 301},
    {273, 288, 294, 301},
    {305, 288, 326, 301},
    {337, 288, 358, 301},
    {369, 288, 390, 301},
    {401, 288, 433, 301}, // HS_SCORE_10
};

// The title and the category are drawn here, one 16-pixel line each from the top edge.
inline constexpr RECT INFO_RECT = {115, 208, 430, 240};

// The main window and what the pointer is doing over it.
extern HWND mainWindow;
extern int hoverHotspot;
extern int pressedHotspot;

// The hotspot strictly containing the point (edges are outside), or HS_NONE.
int HitTest(int x, int y);

// Marks the rectangle for the next WM_PAINT, without erasing or painting at once.
void RequestRepaint(const RECT& rect);
