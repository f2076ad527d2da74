// The ballot sheet: the review of one category's entries and their scores, drawn over the
// middle of the face while it is open (B opens and closes it). See BallotSheet.cpp.
#pragma once

#include "win32.h"

struct App;

// The entries are listed as the voter hears them (play order: the ballot's, or the voter's own
// in a shuffled folder).
struct BallotSheet {
    bool open = false;
    int category = 0;  // the category shown
    int marked = 0;    // the line the arrows move and the digits rate, from the category's first
};

// Where the sheet lies on the face, and how many entries a page shows.
inline constexpr RECT SHEET_RECT = {16, 144, 448, 406};
constexpr int sheetRows = 12;

// Opens it on the current track's category and entry, or closes it.
void ToggleSheet(App& app);
void CloseSheet(App& app);
void MoveSheetMark(App& app, int by);      // by entries, within the category; a page is sheetRows
void MoveSheetToEnd(App& app, int end);    // -1 the first entry, 1 the last
void MoveSheetCategory(App& app, int by);  // the previous or next category, wrapping
void RateSheetMark(App& app, int score);
void GoToSheetMark(App& app);  // the marked entry becomes the current track; the sheet closes

// Whether a hotspot takes the pointer: all of them while the sheet is closed, and only those
// it leaves in view (close, the vote file, the mail) while it is open.
bool HotspotLive(const App& app, int id);

void PaintSheet(const App& app, HDC dc);
