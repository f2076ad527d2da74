// Pointer input on the main window: hovering lights a hotspot, a press and release on the
// same hotspot runs its command, a press on bare skin drags the window.
#include <string>

#include "MainWindow.h"
#include "PlayList.h"

static int PointerX(LPARAM lParam) { return LOWORD(lParam); }
static int PointerY(LPARAM lParam) { return HIWORD(lParam); }

LRESULT OnMouseMove(HWND, WPARAM, LPARAM lParam)
{
    int h = HitTest(PointerX(lParam), PointerY(lParam));
    if (h == hoverHotspot)
        return 0;
    int old = hoverHotspot;
    hoverHotspot = h;
    if (old != HS_NONE)
        RequestRepaint(hotspotRects[old]);
    if (h != HS_NONE)
        RequestRepaint(hotspotRects[h]);
    return 0;
}

LRESULT OnLeftButtonDown(HWND window, WPARAM, LPARAM lParam)
{
    pressedHotspot = HitTest(PointerX(lParam), PointerY(lParam));
    if (pressedHotspot == HS_NONE)
        DefWindowProcA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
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
    if (trackCount == 0)
        return;
    SaveVotes();
    OpenVoteFile();
}

// What a click on a hotspot does: its row's command, with the row's argument for a rating.
void RunCommand(int id)
{
    const Hotspot& hotspot = hotspotTable[id];
    switch (hotspot.command) {
    case HotspotCommand::Close: DestroyWindow(mainWindow); break;  // the shutdown saves the ballot
    case HotspotCommand::PreviousTrack: PreviousTrack(); break;
    case HotspotCommand::PlayTrack: PlayTrack(); break;
    case HotspotCommand::StopTrack: StopTrack(); break;
    case HotspotCommand::NextTrack: NextTrack(); break;
    case HotspotCommand::OpenVoteFile: SaveAndOpenVoteFile(); break;
    case HotspotCommand::MailOrganiser: MailOrganiser(); break;
    case HotspotCommand::Rate: RateCurrentTrack(hotspot.argument); break;
    }
}

// Asks the desktop to open `target` with its associated program. A "start" program exists
// where the shell's command was made one (Wine has it); Windows NT has none, so when that
// fails the target itself is opened.
static void OpenOnDesktop(const char* target)
{
    HINSTANCE started = ShellExecuteA(mainWindow, "open", "start", target, ".", SW_HIDE);
    if (reinterpret_cast<ULONG_PTR>(started) <= 32)
        ShellExecuteA(mainWindow, "open", target, nullptr, ".", SW_SHOWNORMAL);
}

void OpenVoteFile()
{
    OpenOnDesktop("vote.txt");
}

void MailOrganiser()
{
    std::string url = "mailto:" VEXOMIR_ORGANISER_EMAIL;
    OpenOnDesktop(url.c_str());
}
