// Every vote on disk within a second of being given, without holding the window up: a vote
// starts a short timer and another vote restarts it, so a burst is written once, after the
// last; but never later than a deadline from the first vote not yet on disk. The timer hands
// the scores to the saver's thread (BallotSaver.h), which writes them while the window goes
// on; its message brings the result back. A failed save is tried again every 1.5 s until one
// works, and no timer runs while nothing waits to be saved.
#include "MainWindow.h"

// A burst settles after this long without another vote...
constexpr DWORD settleMs = 200;
// ...and a vote waits no longer than this, however the voter goes on.
constexpr DWORD latestMs = 600;
// A save that failed (a full disk, a folder made read-only) is tried again this often: room
// that comes back is used within 2 s, the save included.
constexpr UINT retryMs = 1500;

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
    RequestSave(app.playList);  // a failure shows "not saved" and why, when the result is in
}

void TakeSaveResults(App& app) { TakeSaveResult(app.playList); }

void FollowSaveFailure(App& app)
{
    const bool wanted = app.playList.lastSaveFailed && !app.savedAtSessionEnd;
    if (wanted && !app.retryRunning) SetTimer(app.mainWindow, retryTimer, retryMs, nullptr);
    if (!wanted && app.retryRunning) KillTimer(app.mainWindow, retryTimer);
    app.retryRunning = wanted;
}

// The retry timer runs while the last save failed: each tick saves again unless a save is
// already under way.
void RetrySave(App& app)
{
    PlayList& list = app.playList;
    if (list.lastSaveFailed && list.saver && list.saver->Idle()) RequestSave(list);
}
