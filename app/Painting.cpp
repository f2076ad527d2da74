// Painting the main window: the skin, the lit score and hovered buttons, and the title and
// category of the current track (or what is wrong with the ballot).
#include <string>

#include "MainWindow.h"
#include "PlayList.h"

static void CopyLitHotspot(HDC windowDC, int id)
{
    const RECT& r = hotspotRects[id];
    BitBlt(windowDC, r.left, r.top, r.right - r.left, r.bottom - r.top, skinDC, r.left, r.top,
           SRCCOPY);
}

static std::string InformationText()
{
    if (!ballotNotice.empty())
        return ballotNotice;
    std::string text = moduleTitle ? moduleTitle : "(null)";
    text += '\n';
    text += trackCategoryNames[currentTrack];
    text += '\n';
    return text;
}

LRESULT OnPaint(HWND window, WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    HDC windowDC = BeginPaint(window, &paint);

    HGDIOBJ keptBitmap = SelectObject(skinDC, backgroundBitmap);
    BitBlt(windowDC, 0, 0, windowWidth, windowHeight, skinDC, 0, 0, SRCCOPY);
    SelectObject(skinDC, litBitmap);
    if (trackCount > 0)
        CopyLitHotspot(windowDC, HS_SCORE_0 + voteSheet->GetScore(currentCategory, currentEntry));
    if (hoverHotspot != HS_NONE)
        CopyLitHotspot(windowDC, hoverHotspot);
    SelectObject(skinDC, keptBitmap);

    HGDIOBJ keptFont = SelectObject(windowDC, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(windowDC, TRANSPARENT);
    SetTextColor(windowDC, RGB(255, 255, 17));
    // Text longer than the rectangle is clipped by it.
    std::string paintText = InformationText();
    RECT textRect = INFO_RECT;
    DrawTextA(windowDC, paintText.c_str(), static_cast<int>(paintText.size()), &textRect,
              DT_NOPREFIX | DT_WORDBREAK | DT_VCENTER);
    SelectObject(windowDC, keptFont);

    EndPaint(window, &paint);
    return 0;
}
