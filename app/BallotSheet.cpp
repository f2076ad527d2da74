// The ballot sheet over the face, in the skin's colours and its font: a heading with the
// category and the page, one line an entry in play order (the current track marked, its place
// in the category, the name, the score or "no vote", and "heard" once it played), the marked
// entry lit, and the keys or the desktop's notice.
#include "BallotSheet.h"

#include "MainWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The skin's own colours (skin/Skin.cpp).
constexpr COLORREF panelFill = RGB(19, 15, 51), panelLight = RGB(120, 104, 220),
                   panelDark = RGB(4, 3, 14), markFill = RGB(48, 38, 120),
                   corner = RGB(110, 230, 255), ink = RGB(236, 232, 255),
                   textDim = RGB(130, 120, 190), gold = RGB(255, 212, 72),
                   label = RGB(130, 232, 255);

constexpr int lineHeight = 16, charWidth = 8;
constexpr int textLeft = SHEET_RECT.left + 12;
constexpr int columns = (SHEET_RECT.right - 12 - textLeft) / charWidth;  // 51
constexpr int headingTop = SHEET_RECT.top + 6;
constexpr int rowsTop = headingTop + 2 * lineHeight;
constexpr int footerTop = rowsTop + sheetRows * lineHeight + 8;
// A line: mark (2), number (3), a space, name, a space, score (7), a space, "heard" (5).
constexpr int nameColumn = 6;
constexpr int nameColumns = columns - nameColumn - 1 - 7 - 1 - 5;

int EntryCount(const App& app) { return app.playList.voteSheet->GetEntryCount(app.sheet.category); }

void RepaintSheet(const App& app) { RequestRepaint(app.mainWindow, SHEET_RECT); }

void Fill(HDC dc, RECT rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Text(HDC dc, int column, int top, std::string_view line, COLORREF colour)
{
    SetTextColor(dc, colour);
    RECT rect = {textLeft + column * charWidth, top, SHEET_RECT.right - 8, top + lineHeight};
    DrawTextA(dc, line.data(), static_cast<int>(line.size()), &rect, DT_NOPREFIX);
}

// `columns` characters at most, cut with the code page's ellipsis.
std::string Cut(std::string_view text, std::size_t width)
{
    text = text.substr(0, std::min(text.size(), width + 1));
    if (text.size() <= width) return std::string(text);
    return std::string(text.substr(0, width - 1)) + '\x85';
}

std::string ScoreText(int score)
{
    return score == 0 ? "no vote" : "   [" + std::to_string(score) + "]";
}

}  // namespace

void ToggleSheet(App& app)
{
    PlayList& list = app.playList;
    if (app.sheet.open) {
        CloseSheet(app);
        return;
    }
    if (list.trackCount == 0) return;
    app.sheet = {
        true, list.currentCategory, list.currentTrack - CategoryStart(list, list.currentCategory)};
    // What lay under the pointer is covered now.
    if (!HotspotLive(app, app.hoverHotspot)) {
        app.hoverHotspot = HS_NONE;
    }
    RepaintSheet(app);
}

void CloseSheet(App& app)
{
    if (!app.sheet.open) return;
    app.sheet.open = false;
    RepaintSheet(app);
}

void MoveSheetMark(App& app, int by)
{
    const int marked = std::clamp(app.sheet.marked + by, 0, EntryCount(app) - 1);
    if (marked == app.sheet.marked) return;
    app.sheet.marked = marked;
    RepaintSheet(app);
}

void MoveSheetToEnd(App& app, int end) { MoveSheetMark(app, end * EntryCount(app)); }

void MoveSheetCategory(App& app, int by)
{
    const int count = app.playList.voteSheet->GetCategoryCount();
    int category = app.sheet.category;
    // Past the categories without entries, which have nothing to review.
    for (int step = 0; step < count; ++step) {
        category = ((category + by) % count + count) % count;
        if (app.playList.voteSheet->GetEntryCount(category) > 0) break;
    }
    if (category == app.sheet.category) return;
    app.sheet.category = category;
    app.sheet.marked = 0;
    RepaintSheet(app);
}

// The play-order position of the marked line.
static int MarkedPosition(const App& app)
{
    return CategoryStart(app.playList, app.sheet.category) + app.sheet.marked;
}

void RateSheetMark(App& app, int score)
{
    int category = 0, entry = 0;
    TrackAddress(app.playList, MarkedPosition(app), category, entry);
    RateEntry(app.playList, category, entry, score);
    RepaintSheet(app);
}

void GoToSheetMark(App& app)
{
    GoToTrack(app.playList, MarkedPosition(app));
    CloseSheet(app);
}

bool HotspotLive(const App& app, int id)
{
    return !app.sheet.open || id == HS_CLOSE || id == HS_VOTE_FILE || id == HS_MAIL;
}

void PaintSheet(const App& app, HDC dc)
{
    const PlayList& list = app.playList;
    const VoteSheet& sheet = *list.voteSheet;
    const int category = app.sheet.category, count = EntryCount(app);
    RECT r = SHEET_RECT;
    Fill(dc, r, panelDark);
    Fill(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, panelLight);
    Fill(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, panelFill);
    // The skin's panels have bright corners.
    for (const POINT at : {POINT{r.left, r.top}, POINT{r.right - 6, r.top},
             POINT{r.left, r.bottom - 6}, POINT{r.right - 6, r.bottom - 6}})
        Fill(dc, {at.x, at.y, at.x + 6, at.y + 6}, corner);

    const int pages = std::max(1, (count + sheetRows - 1) / sheetRows);
    const int page = app.sheet.marked / sheetRows;
    char pageText[32] = "";
    if (pages > 1) std::snprintf(pageText, sizeof pageText, "page %d of %d", page + 1, pages);
    const std::string pageLabel = pageText;
    const std::string heading = "Ballot: "
        + Cut(sheet.GetCategoryName(category),
            columns - 8 - (pageLabel.empty() ? 0 : pageLabel.size() + 1));
    Text(dc, 0, headingTop, heading, gold);
    Text(dc, columns - static_cast<int>(pageLabel.size()), headingTop, pageLabel, label);
    Text(dc, 2, headingTop + lineHeight, "  #", textDim);
    Text(dc, nameColumn, headingTop + lineHeight, "entry", textDim);
    Text(dc, columns - 13, headingTop + lineHeight, "score", textDim);
    Text(dc, columns - 5, headingTop + lineHeight, "heard", textDim);

    const int first = page * sheetRows;
    const int start = CategoryStart(list, category);
    SetBkMode(dc, TRANSPARENT);
    for (int row = 0; row < sheetRows && first + row < count; ++row) {
        const int line = first + row, position = start + line;
        int entryCategory = 0, entry = 0;
        TrackAddress(list, position, entryCategory, entry);
        const int top = rowsTop + row * lineHeight;
        if (line == app.sheet.marked) {
            Fill(dc, {textLeft - 4, top, SHEET_RECT.right - 8, top + lineHeight}, markFill);
            Fill(dc, {textLeft - 6, top, textLeft - 4, top + lineHeight}, corner);
        }
        const bool current = position == list.currentTrack;
        const int score = sheet.GetScore(entryCategory, entry);
        std::string number = std::to_string(line + 1);
        if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
        if (current) Text(dc, 0, top, "\xBB", gold);  // the track now in the player
        Text(dc, 2, top, number, textDim);
        Text(dc, nameColumn, top, Cut(sheet.GetEntryName(entryCategory, entry), nameColumns),
            current ? gold : ink);
        Text(dc, columns - 13, top, ScoreText(score), score == 0 ? label : gold);
        if (list.heard[static_cast<std::size_t>(position)])
            Text(dc, columns - 5, top, "heard", textDim);
    }
    // The notice shown (a hand-in, a copy, the volume, ...) would be hidden under the sheet: its
    // first line, and its second when both fit, take the place of the keys.
    if (const Notice* shown = ShownNotice(list)) {
        std::string notice = shown->text;
        const std::string& target = shown->target;  // UTF-8: shown when ASCII
        if (!target.empty() && notice.size() + 2 + target.size() <= columns
            && std::all_of(target.begin(), target.end(), [](char c) { return c > 0; }))
            notice += "  " + target;
        Text(dc, 0, footerTop, Cut(notice, columns), gold);
    } else {
        Text(dc, 0, footerTop, "Up/Down Left/Right  1-0 rate  Enter go  B close", textDim);
    }
}
