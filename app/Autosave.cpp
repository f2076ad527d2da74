// Every vote on disk within a second of being given, without holding the window up: a vote
// starts a short timer and another vote restarts it, so a burst is written once, after the
// last; but never later than a deadline from the first vote not yet on disk. The write runs
// on WM_TIMER, which comes after the click's repaint.
#include "MainWindow.h"

// A burst settles after this long without another vote...
constexpr DWORD settleMs = 200;
// ...and a vote waits no longer than this, however the voter goes on.
constexpr DWORD latestMs = 600;

void ScheduleAutosave(App& app)
{
    const PlayList& list = app.playList;
    // A ballot that cannot be written says so already; each vote would only say it again.
    if (list.trackCount == 0 || !list.voteSheet->IsWritable() || app.savedAtSessionEnd) return;
    const DWORD now = GetTickCount();
    if (!app.autosavePending) {
        app.autosavePending = true;
        app.firstUnsavedAt = now;
    }
    const DWORD waited = now - app.firstUnsavedAt;
    const DWORD left = waited < latestMs ? latestMs - waited : 0;
    SetTimer(app.mainWindow, autosaveTimer, left < settleMs ? left : settleMs, nullptr);
}

void Autosave(App& app)
{
    KillTimer(app.mainWindow, autosaveTimer);
    if (!app.autosavePending) return;
    app.autosavePending = false;
    if (app.savedAtSessionEnd || app.playList.trackCount == 0) return;
    SaveVotes(app.playList);  // a failure shows "Not saved" and why
}
