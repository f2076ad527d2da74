// The keys: one row a key, like the message handlers, each with what it does. Keys without a
// row do nothing (Esc among them: only the platform's Alt+F4 closes, as the window manager's
// close). A held key repeats its row only where a click repeated by hand would make sense.
// While the ballot sheet is open its own rows come first; a key without one there keeps its
// row below.
#include "BallotSheet.h"
#include "MainWindow.h"

#include <string>

namespace {

// The modifiers a row asks for. Ctrl with a key is some other program's shortcut, never a vote
// by chance: only the rows that ask for Ctrl run with it held.
enum class With { AnyShift, NoShift, Shift, Ctrl };

// How far the seek keys move in the song.
constexpr double seekSeconds = 10;

struct KeyRow {
    WPARAM key;  // virtual-key code
    With with;
    bool repeats;  // an auto-repeat of the held key runs the row again
    void (*run)(App& app, int argument);
    int argument;
    const char* what;  // for the reader and the voter's README's line
};

void Play(App& app, int) { PlayOrPauseTrack(app.playList); }
void Stop(App& app, int) { StopTrack(app.playList); }
void Previous(App& app, int) { PreviousTrack(app.playList); }
void Next(App& app, int) { NextTrack(app.playList); }
void First(App& app, int) { FirstTrack(app.playList); }
void Last(App& app, int) { LastTrack(app.playList); }
void Seek(App& app, int direction) { SeekBy(app.playList, direction * seekSeconds); }
void Rate(App& app, int score) { RateCurrentTrack(app.playList, score); }
void Level(App& app, int) { ToggleTrackLevels(app.playList); }
void Mail(App& app, int) { MailOrganiser(app); }
void Copy(App& app, int) { CopyBallot(app); }
void Sheet(App& app, int) { ToggleSheet(app); }

// The volume's notice goes again soon after the last change.
void Volume(App& app, int steps)
{
    ChangeVolume(app.playList, steps);
    SetTimer(app.mainWindow, volumeNoticeTimer, volumeNoticeMs, nullptr);
}

void SheetMove(App& app, int by) { MoveSheetMark(app, by); }
void SheetEnd(App& app, int end) { MoveSheetToEnd(app, end); }
void SheetCategory(App& app, int by) { MoveSheetCategory(app, by); }
void SheetRate(App& app, int score) { RateSheetMark(app, score); }
void SheetGo(App& app, int) { GoToSheetMark(app); }
void SheetClose(App& app, int) { CloseSheet(app); }

void NextUnrated(App& app, int)
{
    PlayList& list = app.playList;
    if (list.trackCount == 0 || NextUnratedTrack(list)) return;
    PostNotice(list, NoticeKind::Voting, "Every entry has a vote",
        std::to_string(list.trackCount) + " of " + std::to_string(list.trackCount) + " rated");
}

// clang-format off
const KeyRow keyTable[] = {
    // key                  with           repeats  run          argument
    {VK_SPACE,              With::NoShift, false,   Play,        0,   "play / pause"},
    {VK_MEDIA_PLAY_PAUSE,   With::AnyShift,false,  Play,        0,   "play / pause"},
    {VK_MEDIA_STOP,         With::AnyShift,false,  Stop,        0,   "stop"},
    {VK_LEFT,               With::NoShift, true,    Previous,    0,   "previous track"},
    {VK_RIGHT,              With::NoShift, true,    Next,        0,   "next track"},
    {VK_MEDIA_PREV_TRACK,   With::AnyShift,true,   Previous,    0,   "previous track"},
    {VK_MEDIA_NEXT_TRACK,   With::AnyShift,true,   Next,        0,   "next track"},
    {VK_LEFT,               With::Shift,   true,    Seek,        -1,  "back 10 s"},
    {VK_RIGHT,              With::Shift,   true,    Seek,        1,   "on 10 s"},
    {VK_OEM_COMMA,          With::AnyShift,true,   Seek,        -1,  "back 10 s"},
    {VK_OEM_PERIOD,         With::AnyShift,true,   Seek,        1,   "on 10 s"},
    {VK_HOME,               With::NoShift, false,   First,       0,   "first track"},
    {VK_END,                With::NoShift, false,   Last,        0,   "last track"},
    {'U',                   With::NoShift, true,    NextUnrated, 0,   "next entry without a vote"},
    {'L',                   With::NoShift, false,   Level,       0,   "loudness levelling off / on"},
    // Scores: the digits (some layouts need Shift for them) and the keypad's; 0 is 10.
    {'1',                   With::AnyShift,true,   Rate,        1,   "score 1"},
    {'2',                   With::AnyShift,true,   Rate,        2,   "score 2"},
    {'3',                   With::AnyShift,true,   Rate,        3,   "score 3"},
    {'4',                   With::AnyShift,true,   Rate,        4,   "score 4"},
    {'5',                   With::AnyShift,true,   Rate,        5,   "score 5"},
    {'6',                   With::AnyShift,true,   Rate,        6,   "score 6"},
    {'7',                   With::AnyShift,true,   Rate,        7,   "score 7"},
    {'8',                   With::AnyShift,true,   Rate,        8,   "score 8"},
    {'9',                   With::AnyShift,true,   Rate,        9,   "score 9"},
    {'0',                   With::AnyShift,true,   Rate,        10,  "score 10"},
    {VK_NUMPAD0 + 1,        With::AnyShift,true,   Rate,        1,   "score 1"},
    {VK_NUMPAD0 + 2,        With::AnyShift,true,   Rate,        2,   "score 2"},
    {VK_NUMPAD0 + 3,        With::AnyShift,true,   Rate,        3,   "score 3"},
    {VK_NUMPAD0 + 4,        With::AnyShift,true,   Rate,        4,   "score 4"},
    {VK_NUMPAD0 + 5,        With::AnyShift,true,   Rate,        5,   "score 5"},
    {VK_NUMPAD0 + 6,        With::AnyShift,true,   Rate,        6,   "score 6"},
    {VK_NUMPAD0 + 7,        With::AnyShift,true,   Rate,        7,   "score 7"},
    {VK_NUMPAD0 + 8,        With::AnyShift,true,   Rate,        8,   "score 8"},
    {VK_NUMPAD0 + 9,        With::AnyShift,true,   Rate,        9,   "score 9"},
    {VK_NUMPAD0 + 0,        With::AnyShift,true,   Rate,        10,  "score 10"},
    {'X',                   With::NoShift, true,    Rate,        0,   "no vote"},
    {VK_BACK,               With::NoShift, true,    Rate,        0,   "no vote"},
    {'M',                   With::NoShift, false,   Mail,        0,   "hand the ballot in by mail"},
    {'C',                   With::NoShift, false,   Copy,        0,   "copy the ballot, to paste into a mail"},
    {'C',                   With::Ctrl,    false,   Copy,        0,   "copy the ballot, to paste into a mail"},
    {'B',                   With::NoShift, false,   Sheet,       0,   "the ballot sheet"},
    // + is Shift and = on many layouts: either way.
    {VK_OEM_PLUS,           With::AnyShift,true,    Volume,      1,   "louder"},
    {VK_ADD,                With::AnyShift,true,    Volume,      1,   "louder"},
    {VK_VOLUME_UP,          With::AnyShift,true,    Volume,      1,   "louder"},
    {VK_OEM_MINUS,          With::AnyShift,true,    Volume,      -1,  "softer"},
    {VK_SUBTRACT,           With::AnyShift,true,    Volume,      -1,  "softer"},
    {VK_VOLUME_DOWN,        With::AnyShift,true,    Volume,      -1,  "softer"},
};

// While the ballot sheet is open.
const KeyRow sheetKeyTable[] = {
    // key                  with           repeats  run            argument
    {VK_UP,                 With::AnyShift,true,    SheetMove,     -1,  "the entry above"},
    {VK_DOWN,               With::AnyShift,true,    SheetMove,     1,   "the entry below"},
    {VK_PRIOR,              With::AnyShift,true,    SheetMove,     -sheetRows, "a page up"},
    {VK_NEXT,               With::AnyShift,true,    SheetMove,     sheetRows,  "a page down"},
    {VK_HOME,               With::AnyShift,false,   SheetEnd,      -1,  "the first entry"},
    {VK_END,                With::AnyShift,false,   SheetEnd,      1,   "the last entry"},
    {VK_LEFT,               With::AnyShift,true,    SheetCategory, -1,  "the previous category"},
    {VK_RIGHT,              With::AnyShift,true,    SheetCategory, 1,   "the next category"},
    {VK_RETURN,             With::AnyShift,false,   SheetGo,       0,   "go to the entry"},
    {'B',                   With::AnyShift,false,   SheetClose,    0,   "close the sheet"},
    {VK_ESCAPE,             With::AnyShift,false,   SheetClose,    0,   "close the sheet"},
    {'1',                   With::AnyShift,true,    SheetRate,     1,   "score 1"},
    {'2',                   With::AnyShift,true,    SheetRate,     2,   "score 2"},
    {'3',                   With::AnyShift,true,    SheetRate,     3,   "score 3"},
    {'4',                   With::AnyShift,true,    SheetRate,     4,   "score 4"},
    {'5',                   With::AnyShift,true,    SheetRate,     5,   "score 5"},
    {'6',                   With::AnyShift,true,    SheetRate,     6,   "score 6"},
    {'7',                   With::AnyShift,true,    SheetRate,     7,   "score 7"},
    {'8',                   With::AnyShift,true,    SheetRate,     8,   "score 8"},
    {'9',                   With::AnyShift,true,    SheetRate,     9,   "score 9"},
    {'0',                   With::AnyShift,true,    SheetRate,     10,  "score 10"},
    {VK_NUMPAD0 + 1,        With::AnyShift,true,    SheetRate,     1,   "score 1"},
    {VK_NUMPAD0 + 2,        With::AnyShift,true,    SheetRate,     2,   "score 2"},
    {VK_NUMPAD0 + 3,        With::AnyShift,true,    SheetRate,     3,   "score 3"},
    {VK_NUMPAD0 + 4,        With::AnyShift,true,    SheetRate,     4,   "score 4"},
    {VK_NUMPAD0 + 5,        With::AnyShift,true,    SheetRate,     5,   "score 5"},
    {VK_NUMPAD0 + 6,        With::AnyShift,true,    SheetRate,     6,   "score 6"},
    {VK_NUMPAD0 + 7,        With::AnyShift,true,    SheetRate,     7,   "score 7"},
    {VK_NUMPAD0 + 8,        With::AnyShift,true,    SheetRate,     8,   "score 8"},
    {VK_NUMPAD0 + 9,        With::AnyShift,true,    SheetRate,     9,   "score 9"},
    {VK_NUMPAD0 + 0,        With::AnyShift,true,    SheetRate,     10,  "score 10"},
    {'X',                   With::NoShift, true,    SheetRate,     0,   "no vote"},
    {VK_BACK,               With::NoShift, true,    SheetRate,     0,   "no vote"},
};
// clang-format on

bool Held(int key) { return GetKeyState(key) < 0; }

bool Matches(With wanted, bool shift, bool ctrl)
{
    if (wanted == With::Ctrl) return ctrl;
    return !ctrl && (wanted == With::AnyShift || (wanted == With::Shift) == shift);
}

// Runs the key's row of the table, if it has one; true when it has.
template <std::size_t N> bool RunKey(const KeyRow (&table)[N], App& app, WPARAM key, bool repeat)
{
    const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL);
    for (const KeyRow& row : table) {
        if (row.key != key || !Matches(row.with, shift, ctrl)) continue;
        if (!repeat || row.repeats) row.run(app, row.argument);
        return true;
    }
    return false;
}

}  // namespace

LRESULT OnKeyDown(App& app, HWND, WPARAM key, LPARAM flags)
{
    const bool repeat = (static_cast<DWORD>(flags) >> 30) & 1;
    if (app.sheet.open && RunKey(sheetKeyTable, app, key, repeat)) return 0;
    RunKey(keyTable, app, key, repeat);
    return 0;
}
