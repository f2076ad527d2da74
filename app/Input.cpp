// Pointer input on the main window: hovering lights a hotspot, a press and release on the
// same hotspot runs its command, a press on bare skin drags the window.
#include <filesystem>
#include <string>
#include <system_error>

#include "Competition.h"
#include "MainWindow.h"
#include "PlayList.h"
#include "VoteFile.h"

static int PointerX(LPARAM lParam) { return LOWORD(lParam); }
static int PointerY(LPARAM lParam) { return HIWORD(lParam); }

LRESULT OnMouseMove(HWND, WPARAM, LPARAM lParam)
{
    int h = HitTest(PointerX(lParam), PointerY(lParam));
    if (h == hoverHotspot) return 0;
    int old = hoverHotspot;
    hoverHotspot = h;
    if (old != HS_NONE) RequestRepaint(hotspotRects[old]);
    if (h != HS_NONE) RequestRepaint(hotspotRects[h]);
    return 0;
}

LRESULT OnLeftButtonDown(HWND window, WPARAM, LPARAM lParam)
{
    pressedHotspot = HitTest(PointerX(lParam), PointerY(lParam));
    if (pressedHotspot == HS_NONE) DefWindowProcA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
    return 0;
}

LRESULT OnLeftButtonUp(HWND window, WPARAM, LPARAM lParam)
{
    if (pressedHotspot != HS_NONE && HitTest(PointerX(lParam), PointerY(lParam)) == pressedHotspot)
        RunCommand(pressedHotspot);
    pressedHotspot = HS_NONE;
    DefWindowProcA(window, WM_NCLBUTTONUP, HTCAPTION, lParam);
    return 0;
}

static void SaveAndOpenVoteFile()
{
    // Without a ballot to vote on there is nothing to save or show.
    if (trackCount == 0) return;
    // The old file must not open when the votes just given are not in it; the notice says why.
    if (SaveVotes()) OpenVoteFile();
}

// What a click on a hotspot does: its row's command, with the row's argument for a rating.
void RunCommand(int id)
{
    const Hotspot& hotspot = hotspotTable[id];
    switch (hotspot.command) {
    case HotspotCommand::Close: CloseMainWindow(); break;  // saves the ballot, or says why not
    case HotspotCommand::PreviousTrack: PreviousTrack(); break;
    case HotspotCommand::PlayTrack: PlayTrack(); break;
    case HotspotCommand::StopTrack: StopTrack(); break;
    case HotspotCommand::NextTrack: NextTrack(); break;
    case HotspotCommand::OpenVoteFile: SaveAndOpenVoteFile(); break;
    case HotspotCommand::MailOrganiser: MailOrganiser(); break;
    case HotspotCommand::Rate: RateCurrentTrack(hotspot.argument); break;
    }
}

// ShellExecuteA's result is above 32 when the desktop took the request.
static bool HandedOver(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

// Asks the desktop to open `target` with its associated program. The target itself is what is
// opened: asking for a "start" program would make Windows search for one, the working folder
// first, where anybody could have put one. The desktop's handlers may be COM objects, so the
// thread's COM is set up once before the first hand-over (not at start-up: it costs the start
// a library load the voter may never need).
static bool OpenOnDesktop(const char* target)
{
    static const bool comReady
        = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    (void)comReady;  // without COM the hand-over is still tried; its result tells
    return HandedOver(ShellExecuteA(mainWindow, "open", target, nullptr, ".", SW_SHOWNORMAL));
}

// When the desktop cannot open it, the voter is told where the file is, to open it by hand.
void OpenVoteFile()
{
    if (OpenOnDesktop(voteFileName)) {
        ClearDesktopNotice();
        return;
    }
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(voteFileName, error);
    SetDesktopNotice("The desktop could not open the file", error ? voteFileName : path.string());
}

void MailOrganiser()
{
    std::string url = "mailto:" VEXOMIR_ORGANISER_EMAIL;
    if (OpenOnDesktop(url.c_str()))
        ClearDesktopNotice();
    else
        SetDesktopNotice("The desktop could not open a mail to", VEXOMIR_ORGANISER_EMAIL);
}
