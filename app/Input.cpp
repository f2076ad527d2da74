// Pointer input on the main window: hovering lights a hotspot, a press and release on the
// same hotspot runs its command, a press on bare skin drags the window.
#include "Competition.h"
#include "FaceScale.h"
#include "MailLink.h"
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

// ShellExecuteA's result is above 32 when the desktop took the request.
static bool HandedOver(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

// Asks the desktop to open `target` with its associated program. The target itself is what is
// opened: asking for a "start" program would make Windows search for one, the working folder
// first, where anybody could have put one. The desktop's handlers may be COM objects, so the
// thread's COM is set up once before the first hand-over (not at start-up: it costs the start
// a library load the voter may never need).
static bool OpenOnDesktop(HWND window, const char* target)
{
    static const bool comReady
        = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    (void)comReady;  // without COM the hand-over is still tried; its result tells
    return HandedOver(ShellExecuteA(window, "open", target, nullptr, ".", SW_SHOWNORMAL));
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

// The ballot's full path for the mail's body, in UTF-8; empty when there is no ballot to send.
static std::string VoteFilePathForMail()
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(voteFileName, error)) return "";
    std::u8string path = std::filesystem::absolute(voteFileName, error).u8string();
    return error ? "" : std::string(path.begin(), path.end());
}

void MailOrganiser(App& app)
{
    std::string url
        = MailLink(VEXOMIR_ORGANISER_EMAIL, VEXOMIR_COMPETITION_NAME, VoteFilePathForMail());
    if (OpenOnDesktop(app.mainWindow, url.c_str()))
        ClearNotice(app.playList, NoticeKind::Desktop);
    else
        PostNotice(app.playList, NoticeKind::Desktop, "The desktop could not open a mail to",
            VEXOMIR_ORGANISER_EMAIL);
}
