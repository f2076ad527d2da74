// Painting the main window: the skin, the lit score, play and hovered buttons, the title and
// category of the current track, the notice shown over the instructions, whether loudness
// levelling is on, and the ballot sheet over it all while it is open.
#include "FaceScale.h"
#include "MainWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

static void CopyLitHotspot(const App& app, HDC dc, int id)
{
    const RECT& r = hotspotRects[id];
    BitBlt(
        dc, r.left, r.top, r.right - r.left, r.bottom - r.top, app.skinDC, r.left, r.top, SRCCOPY);
}

// The system's fixed-pitch font is 8 pixels wide: this many characters fill a line.
constexpr size_t infoColumns = (INFO_RECT.right - INFO_RECT.left) / 8;

// One line's worth, or `columns` characters, cut at its end ("\x85" is the ellipsis of the
// 8-bit code page).
static std::string FitLine(std::string_view text, size_t columns = infoColumns)
{
    if (text.size() <= columns) return std::string(text);
    return std::string(text.substr(0, columns - 1)) + '\x85';
}

// One line's worth of a path, cut at its start so that the file's own name stays.
static std::string FitLineFromStart(std::string_view text, size_t columns = infoColumns)
{
    if (text.size() <= columns) return std::string(text);
    return '\x85' + std::string(text.substr(text.size() - (columns - 1)));
}

// Enough of a C string to fill a line, without measuring the rest of a long one.
static std::string_view Head(const char* text) { return {text, strnlen(text, infoColumns + 1)}; }

static bool SaysNothing(const char* title)
{
    return std::string_view(title).find_first_not_of(' ') == std::string_view::npos;
}

// The track's title; its entry name when the title is empty or the module does not load. One
// line of `columns` characters, so that the category below stays in view and the "cannot be
// played" shows.
static std::string TrackName(const PlayList& list, size_t columns)
{
    const char* moduleTitle = list.moduleTitle;
    std::string_view entry
        = Head(list.voteSheet->GetEntryName(list.currentCategory, list.currentEntry));
    if (!moduleTitle) {
        static constexpr std::string_view unplayable = " (cannot be played)";
        return FitLine(entry, columns - unplayable.size()) + std::string(unplayable);
    }
    if (SaysNothing(moduleTitle)) return FitLine(entry, columns);
    // Two entries of one title: the file name tells them apart, and stays whole.
    if (TitleIsShared(list)) {
        const std::string file = " (" + FitLine(entry, columns / 2) + ")";
        return FitLine(Head(moduleTitle), columns - file.size()) + file;
    }
    return FitLine(Head(moduleTitle), columns);
}

// Minutes and seconds, as "1:23"; whole seconds, rounded down.
static std::string MinutesSeconds(double seconds)
{
    const long whole = static_cast<long>(seconds);
    char text[24];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// Where the track is and how long it is ("1:23 / 4:56"), or only where it is when the module
// cannot tell its length; "" for a track that does not play.
static std::string TimeText(const PlayList& list)
{
    const double length = TrackLength(list);
    if (length < 0) return "";
    const std::string elapsed = MinutesSeconds(TrackPosition(list));
    return length > 0 ? elapsed + " / " + MinutesSeconds(length) : elapsed;
}

// The track's title, cut to leave room for its time at the line's end.
static std::string TrackLine(const PlayList& list)
{
    const std::string time = TimeText(list);
    const size_t room = infoColumns - (time.empty() ? 0 : time.size() + 1);
    std::string line = TrackName(list, room);
    if (!time.empty()) line += std::string(infoColumns - time.size() - line.size(), ' ') + time;
    return line;
}

// The part of the progress bar's fill that the song has played, from the lit skin.
static void CopyProgress(const App& app, HDC dc)
{
    const double length = TrackLength(app.playList);
    if (length <= 0) return;
    const int width = progressFill.right - progressFill.left;
    const int played = static_cast<int>(width * TrackPosition(app.playList) / length);
    if (played <= 0) return;
    BitBlt(dc, progressFill.left, progressFill.top, std::min(played, width),
        progressFill.bottom - progressFill.top, app.skinDC, progressFill.left, progressFill.top,
        SRCCOPY);
}

// A path or address kept in UTF-8, in the ANSI code page the window's text is drawn in (the
// system's on Windows), so that it shows as the voter typed it; a character that code page
// lacks shows as '?', never as another that looks alike.
static std::string InAnsiCodePage(const std::string& utf8)
{
    const int size = static_cast<int>(utf8.size());
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wideSize <= 0) return "";
    std::vector<WCHAR> wide(static_cast<size_t>(wideSize));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideSize);
    const int ansiSize = WideCharToMultiByte(
        CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, nullptr, 0, "?", nullptr);
    if (ansiSize <= 0) return "";
    std::string ansi(static_cast<size_t>(ansiSize), '?');
    WideCharToMultiByte(
        CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, ansi.data(), ansiSize, "?", nullptr);
    return ansi;
}

// The notice's two lines hold this many characters each.
constexpr size_t noticeColumns = (NOTICE_RECT.right - NOTICE_RECT.left) / 8;

// The text broken at spaces into lines of `columns` characters, at most `lines` of them; a word
// longer than a line is cut, and text beyond the last line ends it with "...".
static std::string WrapAtWords(std::string_view text, size_t columns, size_t lines)
{
    std::string wrapped;
    for (size_t line = 0; line < lines; ++line) {
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        if (text.empty()) break;
        if (line > 0) wrapped += '\n';
        if (line + 1 == lines) {
            wrapped += FitLine(text, columns);
            break;
        }
        size_t end = text.size() <= columns ? text.size() : text.rfind(' ', columns);
        if (end == std::string_view::npos || end == 0) end = std::min(columns, text.size());
        wrapped += text.substr(0, end);
        text.remove_prefix(end);
    }
    return wrapped;
}

// A notice on its two lines: with a path or address to act on, the message on the first and
// the target (its start cut, so the file's name stays) on the second.
static std::string NoticeText(const Notice& notice)
{
    // No more of a text than fills both lines is laid out.
    if (notice.target.empty())
        return WrapAtWords(
            std::string_view(notice.text).substr(0, 2 * (noticeColumns + 1)), noticeColumns, 2);
    return FitLine(notice.text, noticeColumns) + '\n'
        + FitLineFromStart(InAnsiCodePage(notice.target), noticeColumns);
}

// How many entries have a vote: "12 of 30 rated", shorter where that does not fit.
static std::string RatedText(const PlayList& list)
{
    const std::string rated = std::to_string(RatedTrackCount(list)),
                      all = std::to_string(list.trackCount);
    constexpr size_t columns = (RATED_RECT.right - RATED_RECT.left) / 8;
    const std::string text = rated + " of " + all + " rated";
    return text.size() <= columns ? text : rated + "/" + all;
}

// The category, and in the voter's own order where in it the track is ("entry 3 of 8") at the
// line's end, as the song line ends with the time.
static std::string CategoryLine(const PlayList& list)
{
    const std::string& category = list.trackCategoryNames[list.currentTrack];
    if (!list.ownOrder) return FitLine(category);
    const std::string where = "entry " + std::to_string(TrackInCategory(list)) + " of "
        + std::to_string(CategoryTrackCount(list));
    std::string line = FitLine(category, infoColumns - where.size() - 1);
    return line + std::string(infoColumns - where.size() - line.size(), ' ') + where;
}

static std::string InformationText(const PlayList& list)
{
    if (list.trackCount == 0) return "";
    std::string text = TrackLine(list);
    text += '\n';
    text += CategoryLine(list);
    text += '\n';
    return text;
}

// The face's font: the stock fixed-pitch font, which Windows makes for the system's DPI. On a
// system above 96 DPI, the same font at the size it has at 96, as the face's text is drawn at
// 1x and enlarged with the rest.
static HGDIOBJ FaceFont(App& app)
{
    HGDIOBJ stock = GetStockObject(SYSTEM_FIXED_FONT);
    const UINT systemDpi = GetDpiForSystem();
    if (systemDpi == USER_DEFAULT_SCREEN_DPI) return stock;
    if (!app.faceFont) {
        LOGFONTA font;
        if (GetObjectA(stock, sizeof font, &font) != sizeof font) return stock;
        const auto at96 = [&](LONG size) {
            return static_cast<LONG>(
                size * static_cast<int>(USER_DEFAULT_SCREEN_DPI) / static_cast<int>(systemDpi));
        };
        font.lfHeight = at96(font.lfHeight);
        font.lfWidth = at96(font.lfWidth);
        app.faceFont = CreateFontIndirectA(&font);
    }
    return app.faceFont ? app.faceFont : stock;
}

// The whole face, in its own pixels, on `dc`.
static void PaintFace(App& app, HDC dc)
{
    const PlayList& list = app.playList;
    HGDIOBJ keptBitmap = SelectObject(app.skinDC, app.backgroundBitmap);
    BitBlt(dc, 0, 0, windowWidth, windowHeight, app.skinDC, 0, 0, SRCCOPY);
    SelectObject(app.skinDC, app.litBitmap);
    if (list.trackCount > 0)
        CopyLitHotspot(app, dc,
            HS_SCORE_0 + list.voteSheet->GetScore(list.currentCategory, list.currentEntry));
    if (list.isPlaying) CopyLitHotspot(app, dc, HS_PLAY);
    if (ShownNotice(list)) {  // the notice's black ground, from the lit skin
        const RECT& g = NOTICE_GROUND;
        BitBlt(dc, g.left, g.top, g.right - g.left, g.bottom - g.top, app.skinDC, g.left, g.top,
            SRCCOPY);
    }
    CopyProgress(app, dc);
    // The bar lit whole would read as a song played to its end.
    if (app.hoverHotspot != HS_NONE && app.hoverHotspot != HS_PROGRESS)
        CopyLitHotspot(app, dc, app.hoverHotspot);
    SelectObject(app.skinDC, keptBitmap);

    HGDIOBJ keptFont = SelectObject(dc, FaceFont(app));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 17));
    // Text longer than the rectangle is clipped by it.
    std::string paintText = InformationText(list);
    RECT textRect = INFO_RECT;
    DrawTextA(dc, paintText.c_str(), static_cast<int>(paintText.size()), &textRect,
        DT_NOPREFIX | DT_WORDBREAK | DT_VCENTER);
    if (const Notice* notice = ShownNotice(list)) {
        const std::string noticeText = NoticeText(*notice);
        RECT noticeRect = NOTICE_RECT;
        SetTextColor(dc, RGB(255, 150, 60));  // amber, apart from the track's yellow
        DrawTextA(
            dc, noticeText.c_str(), static_cast<int>(noticeText.size()), &noticeRect, DT_NOPREFIX);
    }
    if (list.trackCount > 0) {
        const std::string rated = RatedText(list);
        RECT ratedRect = RATED_RECT;
        ratedRect.left = ratedRect.right - 8 * static_cast<int>(rated.size());
        DrawTextA(dc, rated.c_str(), static_cast<int>(rated.size()), &ratedRect, DT_NOPREFIX);
    }
    if (list.trackCount > 0 && list.levelling.present) {
        const char* levels = list.levelling.on ? "levels on" : "levels off";
        const int length = static_cast<int>(std::strlen(levels));
        RECT levelsRect = LEVELS_RECT;
        levelsRect.left = levelsRect.right - 8 * length;  // right-aligned, 8 pixels a character
        DrawTextA(dc, levels, length, &levelsRect, DT_NOPREFIX);
    }
    if (app.sheet.open) PaintSheet(app, dc);
    SelectObject(dc, keptFont);
}

LRESULT OnPaint(App& app, HWND window, WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    HDC windowDC = BeginPaint(window, &paint);
    const int scale = FaceScale();
    if (scale == 1) {
        PaintFace(app, windowDC);
    } else {
        // Pixel for pixel: each of the face's becomes a square, with no blending.
        if (!app.faceDC) {
            app.faceDC = CreateCompatibleDC(windowDC);
            app.faceBitmap = CreateCompatibleBitmap(windowDC, windowWidth, windowHeight);
        }
        HGDIOBJ kept = SelectObject(app.faceDC, app.faceBitmap);
        PaintFace(app, app.faceDC);
        SetStretchBltMode(windowDC, COLORONCOLOR);
        StretchBlt(windowDC, 0, 0, windowWidth * scale, windowHeight * scale, app.faceDC, 0, 0,
            windowWidth, windowHeight, SRCCOPY);
        SelectObject(app.faceDC, kept);
    }
    EndPaint(window, &paint);
    return 0;
}

void RepaintChanges(App& app, const PlayListChange& change)
{
    HWND window = app.mainWindow;
    if (change.text || change.time) RequestRepaint(window, INFO_RECT);
    if (change.text) RequestRepaint(window, NOTICE_GROUND);
    if (change.text || change.time) RequestRepaint(window, hotspotRects[HS_PROGRESS]);
    if (change.levels) RequestRepaint(window, LEVELS_RECT);
    if (change.votes) RequestRepaint(window, RATED_RECT);
    if (change.litScore >= 0) {
        RequestRepaint(window, hotspotRects[HS_SCORE_0 + change.unlitScore]);
        RequestRepaint(window, hotspotRects[HS_SCORE_0 + change.litScore]);
    }
    if (change.playButton) RequestRepaint(window, hotspotRects[HS_PLAY]);
    if (app.sheet.open && change.Any()) RequestRepaint(window, SHEET_RECT);
}
