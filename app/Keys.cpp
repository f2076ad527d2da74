// The keys: one row a key, like the message handlers, each with what it does. Keys without a
// row do nothing (Esc among them: only the platform's Alt+F4 closes, as the window manager's
// close). A held key repeats its row only where a click repeated by hand would make sense.
#include "MainWindow.h"

#include <string>

namespace {

// The Shift key as a row asks for it.
enum class Shift { Either, Up, Down };

// How far the seek keys move in the song.
constexpr double seekSeconds = 10;

struct KeyRow {
    WPARAM key;  // virtual-key code
    Shift shift;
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

void NextUnrated(App& app, int)
{
    PlayList& list = app.playList;
    if (list.trackCount == 0 || NextUnratedTrack(list)) return;
    PostNotice(list, NoticeKind::Voting, "Every entry has a vote",
        std::to_string(list.trackCount) + " of " + std::to_string(list.trackCount) + " rated");
}

// clang-format off
const KeyRow keyTable[] = {
    // key                  shift         repeats  run          argument
    {VK_SPACE,              Shift::Up,    false,   Play,        0,   "play / pause"},
    {VK_MEDIA_PLAY_PAUSE,   Shift::Either, false,  Play,        0,   "play / pause"},
    {VK_MEDIA_STOP,         Shift::Either, false,  Stop,        0,   "stop"},
    {VK_LEFT,               Shift::Up,    true,    Previous,    0,   "previous track"},
    {VK_RIGHT,              Shift::Up,    true,    Next,        0,   "next track"},
    {VK_MEDIA_PREV_TRACK,   Shift::Either, true,   Previous,    0,   "previous track"},
    {VK_MEDIA_NEXT_TRACK,   Shift::Either, true,   Next,        0,   "next track"},
    {VK_LEFT,               Shift::Down,  true,    Seek,        -1,  "back 10 s"},
    {VK_RIGHT,              Shift::Down,  true,    Seek,        1,   "on 10 s"},
    {VK_OEM_COMMA,          Shift::Either, true,   Seek,        -1,  "back 10 s"},
    {VK_OEM_PERIOD,         Shift::Either, true,   Seek,        1,   "on 10 s"},
    {VK_HOME,               Shift::Up,    false,   First,       0,   "first track"},
    {VK_END,                Shift::Up,    false,   Last,        0,   "last track"},
    {'U',                   Shift::Up,    true,    NextUnrated, 0,   "next entry without a vote"},
    {'L',                   Shift::Up,    false,   Level,       0,   "loudness levelling off / on"},
    // Scores: the digits (some layouts need Shift for them) and the keypad's; 0 is 10.
    {'1',                   Shift::Either, true,   Rate,        1,   "score 1"},
    {'2',                   Shift::Either, true,   Rate,        2,   "score 2"},
    {'3',                   Shift::Either, true,   Rate,        3,   "score 3"},
    {'4',                   Shift::Either, true,   Rate,        4,   "score 4"},
    {'5',                   Shift::Either, true,   Rate,        5,   "score 5"},
    {'6',                   Shift::Either, true,   Rate,        6,   "score 6"},
    {'7',                   Shift::Either, true,   Rate,        7,   "score 7"},
    {'8',                   Shift::Either, true,   Rate,        8,   "score 8"},
    {'9',                   Shift::Either, true,   Rate,        9,   "score 9"},
    {'0',                   Shift::Either, true,   Rate,        10,  "score 10"},
    {VK_NUMPAD0 + 1,        Shift::Either, true,   Rate,        1,   "score 1"},
    {VK_NUMPAD0 + 2,        Shift::Either, true,   Rate,        2,   "score 2"},
    {VK_NUMPAD0 + 3,        Shift::Either, true,   Rate,        3,   "score 3"},
    {VK_NUMPAD0 + 4,        Shift::Either, true,   Rate,        4,   "score 4"},
    {VK_NUMPAD0 + 5,        Shift::Either, true,   Rate,        5,   "score 5"},
    {VK_NUMPAD0 + 6,        Shift::Either, true,   Rate,        6,   "score 6"},
    {VK_NUMPAD0 + 7,        Shift::Either, true,   Rate,        7,   "score 7"},
    {VK_NUMPAD0 + 8,        Shift::Either, true,   Rate,        8,   "score 8"},
    {VK_NUMPAD0 + 9,        Shift::Either, true,   Rate,        9,   "score 9"},
    {VK_NUMPAD0 + 0,        Shift::Either, true,   Rate,        10,  "score 10"},
    {'X',                   Shift::Up,    true,    Rate,        0,   "no vote"},
    {VK_BACK,               Shift::Up,    true,    Rate,        0,   "no vote"},
};
// clang-format on

bool Held(int key) { return GetKeyState(key) < 0; }

bool ShiftMatches(Shift wanted, bool down)
{
    return wanted == Shift::Either || (wanted == Shift::Down) == down;
}

}  // namespace

LRESULT OnKeyDown(App& app, HWND, WPARAM key, LPARAM flags)
{
    // Ctrl with a key is some other program's shortcut, never a vote by chance.
    if (Held(VK_CONTROL)) return 0;
    const bool repeat = (static_cast<DWORD>(flags) >> 30) & 1;
    const bool shift = Held(VK_SHIFT);
    for (const KeyRow& row : keyTable) {
        if (row.key != key || !ShiftMatches(row.shift, shift)) continue;
        if (!repeat || row.repeats) row.run(app, row.argument);
        return 0;
    }
    return 0;
}
