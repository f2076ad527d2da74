// Pointer input on the main window: hovering lights a hotspot, a press and release on the
// same hotspot runs its command, a press on bare skin drags the window.
#include <filesystem>
#include <string>
#include <system_error>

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
    // The old file must not open when the votes just given are not in it; the notice says why.
    if (SaveVotes())
        OpenVoteFile();
}

static void RateFromButton(int id) { RateCurrentTrack(id - HS_SCORE_0); }

// What a click on each hotspot does, indexed by hotspot id.
static void (*const commands[HOTSPOT_COUNT])(int id) = {
    [](int) { CloseMainWindow(); },          // HS_CLOSE: saves the ballot, or says why not
    [](int) { PreviousTrack(); },            // HS_PREVIOUS
    [](int) { PlayTrack(); },                // HS_PLAY
    [](int) { StopTrack(); },                // HS_STOP
    [](int) { NextTrack(); },                // HS_NEXT
    [](int) { SaveAndOpenVoteFile(); },      // HS_VOTE_FILE
    [](int) { MailOrganiser(); },            // HS_MAIL
    RateFromButton, RateFromButton, RateFromButton, RateFromButton,  // HS_SCORE_0 to HS_SCORE_10
    RateFromButton, RateFromButton, RateFromButton, RateFromButton,
    RateFromButton, RateFromButton, RateFromButton,
};

void RunCommand(int id)
{
    commands[id](id);
}

// ShellExecuteA's result is above 32 when the desktop took the request.
static bool HandedOver(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

// When the desktop cannot open it, the voter is told where the file is, to open it by hand.
void OpenVoteFile()
{
    if (HandedOver(ShellExecuteA(mainWindow, "open", "start", "vote.txt", ".", SW_HIDE))) {
        ClearDesktopNotice();
        return;
    }
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute("vote.txt", error);
    SetDesktopNotice("The desktop could not open the file", error ? "vote.txt" : path.string());
}

void MailOrganiser()
{
    std::string url = "mailto:" VEXOMIR_ORGANISER_EMAIL;
    if (HandedOver(ShellExecuteA(mainWindow, "open", "start", url.c_str(), ".", SW_HIDE)))
        ClearDesktopNotice();
    else
        SetDesktopNotice("The desktop could not open a mail to", VEXOMIR_ORGANISER_EMAIL);
}
