// Pointer input on the main window: hovering lights a hotspot, a press and release on the
// same hotspot runs its command, a press on bare skin drags the window.
#include "FaceScale.h"
#include "MainWindow.h"
#include "VoteFile.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

static int PointerX(LPARAM lParam) { return FaceX(lParam); }
static int PointerY(LPARAM lParam) { return FaceY(lParam); }

LRESULT OnMouseMove(App& app, HWND window, WPARAM, LPARAM lParam)
{
    int h = HitTest(PointerX(lParam), PointerY(lParam));
    if (!HotspotLive(app, h)) h = HS_NONE;  // under the ballot sheet
    if (h == app.hoverHotspot) return 0;
    int old = app.hoverHotspot;
    app.hoverHotspot = h;
    if (old != HS_NONE) RequestRepaint(window, hotspotRects[old]);
    if (h != HS_NONE) RequestRepaint(window, hotspotRects[h]);
    return 0;
}

LRESULT OnLeftButtonDown(App& app, HWND window, WPARAM, LPARAM lParam)
{
    app.pressedHotspot = HitTest(PointerX(lParam), PointerY(lParam));
    if (!HotspotLive(app, app.pressedHotspot)) app.pressedHotspot = HS_NONE;
    if (app.pressedHotspot == HS_NONE) DefWindowProcA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
    return 0;
}

LRESULT OnLeftButtonUp(App& app, HWND window, WPARAM, LPARAM lParam)
{
    const int pressed = app.pressedHotspot;
    if (pressed != HS_NONE && HitTest(PointerX(lParam), PointerY(lParam)) == pressed)
        RunCommand(app, pressed, PointerX(lParam));
    app.pressedHotspot = HS_NONE;
    DefWindowProcA(window, WM_NCLBUTTONUP, HTCAPTION, lParam);
    return 0;
}

static void SaveAndOpenVoteFile(App& app)
{
    // Without a ballot to vote on there is nothing to save or show.
    if (app.playList.trackCount == 0) return;
    // The old file must not open when the votes just given are not in it; the notice says why.
    if (SaveVotes(app.playList)) OpenVoteFile(app);
}

// What a click on a hotspot does: its row's command, with the row's argument for a rating.
// A click on the progress bar goes to the point of the song under it.
static void SeekToPoint(App& app, int x)
{
    PlayList& list = app.playList;
    const double length = TrackLength(list);
    if (length <= 0) return;
    const double width = progressFill.right - progressFill.left;
    const double part = std::clamp((x - progressFill.left) / width, 0.0, 1.0);
    SeekTo(list, part * length);
}

void RunCommand(App& app, int id, int x)
{
    const Hotspot& hotspot = hotspotTable[id];
    PlayList& list = app.playList;
    switch (hotspot.command) {
    case HotspotCommand::Close: CloseMainWindow(app); break;  // saves the ballot, or says why not
    case HotspotCommand::PreviousTrack: PreviousTrack(list); break;
    case HotspotCommand::PlayTrack: PlayTrack(list); break;
    case HotspotCommand::StopTrack: StopTrack(list); break;
    case HotspotCommand::NextTrack: NextTrack(list); break;
    case HotspotCommand::OpenVoteFile: SaveAndOpenVoteFile(app); break;
    case HotspotCommand::MailOrganiser: MailOrganiser(app); break;
    case HotspotCommand::Rate: RateCurrentTrack(list, hotspot.argument); break;
    case HotspotCommand::Seek: SeekToPoint(app, x); break;
    }
}

// When the desktop cannot open it, the voter is told where the file is, to open it by hand.
void OpenVoteFile(App& app)
{
    if (OpenOnDesktop(app.mainWindow, voteFileName)) {
        ClearNotice(app.playList, NoticeKind::Desktop);
        return;
    }
    // In UTF-8, as the address is: the window shows it in its own code page.
    std::error_code error;
    std::u8string path = std::filesystem::absolute(voteFileName, error).u8string();
    PostNotice(app.playList, NoticeKind::Desktop, "The desktop could not open the file",
        error ? voteFileName : std::string(path.begin(), path.end()));
}
