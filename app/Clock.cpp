// The clock of the time shown: while the music plays, one WM_TIMER as each second of the song
// begins, to repaint the time and the progress bar; stopped or paused, no timer at all.
#include "MainWindow.h"
#include "bassmod.h"

#include <cmath>

// Past the second's start by more than an audio buffer: the position read is the mixer's,
// which moves a buffer at a time, and must have passed the second by then.
constexpr double marginSeconds = 0.15;

static void ArmClock(App& app)
{
    const double position = BASSMOD_MusicGetPositionSeconds();
    const double untilNext = 1.0 - std::fmod(position > 0 ? position : 0, 1.0) + marginSeconds;
    SetTimer(app.mainWindow, clockTimer, static_cast<UINT>(untilNext * 1000), nullptr);
    app.clockRunning = true;
}

void UpdateClock(App& app, const PlayListChange& change)
{
    const PlayList& list = app.playList;
    const bool wanted = list.isPlaying && ModuleLoaded(list);
    if (wanted && (!app.clockRunning || change.time || change.playButton)) ArmClock(app);
    if (!wanted && app.clockRunning) {
        KillTimer(app.mainWindow, clockTimer);
        app.clockRunning = false;
    }
}

void ClockTick(App& app)
{
    PlayListChange moved;
    moved.time = true;
    RepaintChanges(app, moved);
    if (app.playList.isPlaying && ModuleLoaded(app.playList))
        ArmClock(app);
    else
        UpdateClock(app, moved);
}
