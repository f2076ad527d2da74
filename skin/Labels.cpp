// The hotspots' labels: their ink, placed in the rectangles of the hotspot table and checked
// to stand clear of the edges, so that lighting a hotspot shows its whole label.
#include "Labels.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Builds the ink of each hotspot's label as a bit mask and places it in window coordinates.
// LayOutLabels makes masks from text and '#' pictures, joins, mirrors or underlines them, and
// hands them to Place, which uses BoxOf to align the ink rather than the cell. FitsItsHotspot then
// measures the placed ink against the hotspot's rectangle less its margins. The first label that
// fails fills `problem` and an empty list is returned, so the caller gets all the labels or none.
InkBox BoxOf(const Label& label)
{
    // Starts inside out, beyond any real coordinate, so the first ink pixel sets all four sides.
    // Right and bottom lie one past the ink.
    InkBox box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20), true};
    for (int y = 0; y < label.ink.height; ++y)
        for (int x = 0; x < label.ink.width; ++x)
            if (label.ink.At(x, y)) {
                box.left = std::min(box.left, label.x + x);
                box.top = std::min(box.top, label.y + y);
                box.right = std::max(box.right, label.x + x + 1);
                box.bottom = std::max(box.bottom, label.y + y + 1);
                box.empty = false;
            }
    return box;
}

namespace {

Mask EmptyMask(int width, int height)
{
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.bits.assign(std::size_t(width) * height, false);
    return mask;
}

// Ignores positions outside the mask, so ink drawn past a glyph cell is lost without a word.
void SetBit(Mask& mask, int x, int y)
{
    if (x >= 0 && y >= 0 && x < mask.width && y < mask.height)
        mask.bits[std::size_t(y) * mask.width + x] = true;
}

Mask TextMask(std::string_view text, Face face = Face::System)
{
    // The two colours do not matter: the cell is only a scratch surface, and any pixel with a
    // non-zero index counts as ink.
    PaletteImage cell(TextWidth(text, face), glyphCellRows, {{0, 0, 0}, {0, 0, 0}});
    DrawText(cell, 0, 0, text, 1, face);
    Mask mask = EmptyMask(cell.width, cell.height);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (cell.At(x, y)) SetBit(mask, x, y);
    return mask;
}

// Draws a mask made of '#' rows into a glyph cell at the given row.
Mask PictureMask(std::initializer_list<const char*> rows, int firstRow)
{
    // The longest row sets the width; shorter rows stay blank at their right end.
    int width = 0;
    for (const char* row : rows) width = std::max(width, int(std::string_view(row).size()));
    Mask mask = EmptyMask(width, glyphCellRows);
    int y = firstRow;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#') SetBit(mask, x, y);
        ++y;
    }
    return mask;
}

// Pieces side by side, a gap apart, tops aligned.
Mask Join(std::initializer_list<Mask> pieces, int gap)
{
    // Starting at minus one gap cancels the gap counted after the last piece: widths 7 and 20 with
    // a gap of 4 give -4 + 11 + 24 = 31. The list needs at least one piece.
    int width = -gap, height = 0;
    for (const Mask& piece : pieces) {
        width += piece.width + gap;
        height = std::max(height, piece.height);
    }
    Mask joined = EmptyMask(width, height);
    int left = 0;
    for (const Mask& piece : pieces) {
        for (int y = 0; y < piece.height; ++y)
            for (int x = 0; x < piece.width; ++x)
                if (piece.At(x, y)) SetBit(joined, left + x, y);
        left += piece.width + gap;
    }
    return joined;
}

Mask Mirrored(const Mask& mask)
{
    Mask mirrored = EmptyMask(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y)) SetBit(mirrored, mask.width - 1 - x, y);
    return mirrored;
}

// An underline below the baseline that leaves a pixel clear around descenders.
void Underline(Mask& mask, int row)
{
    // Ink is looked up in this copy. In the mask itself each new underline pixel would count as
    // ink beside the next column, and the line would come out dotted.
    const Mask text = mask;
    for (int x = 0; x < mask.width; ++x) {
        bool nearInk = false;
        // Tests the 3 x 3 block around the pixel, so At is also asked about columns just outside
        // the mask.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) nearInk = nearInk || text.At(x + dx, row + dy);
        if (!nearInk) SetBit(mask, x, row);
    }
}

// The horizontal margin keeps each label clear of its lit rectangle's sides by two pixels, the
// vertical one by a pixel: the rectangle shows the pixels left..right-1, top..bottom-1.
constexpr int sideMargin = 2;
constexpr int endMargin = 1;

// Places the mask's ink centred across the hotspot (or from its left edge plus a margin),
// with the glyph cell's top at `cellTop`.
Label Place(int hotspot, Mask ink, int cellTop, bool fromLeft = false)
{
    // Placed at x = 0 first, so that the box gives the ink's offset within its own cell; that
    // offset is taken off again at the end.
    Label label{hotspot, std::move(ink), 0, cellTop};
    const InkBox box = BoxOf(label);
    const PixelRect& r = hotspotTable[hotspot].rect;
    const int inkWidth = box.right - box.left;
    // What is left over between the side margins. From the left, up to two pixels of it widen the
    // margin: in a rectangle 100 wide, ink of 90 leaves 6 and starts 4 pixels in, ink of 95 leaves
    // 1 and starts 3 in. Ink that is too wide starts at the plain margin and fails FitsItsHotspot
    // on the right.
    const int slack = r.right - r.left - 2 * sideMargin - inkWidth;
    const int wanted = fromLeft ? r.left + sideMargin + std::clamp(slack, 0, 2)
                                : r.left + (r.right - r.left - inkWidth) / 2;
    label.x = wanted - box.left;
    return label;
}

// Must use the same margins as FitsItsHotspot, as the error messages quote it as the width
// available.
int RoomFor(int hotspot)
{
    const PixelRect& r = hotspotTable[hotspot].rect;
    return r.right - r.left - 2 * sideMargin;
}

// Judges ink only, so blank rows or columns of the cell may hang over the edge. For a rectangle
// spanning 10..50 across, the ink may take columns 12 to 47. A label without ink never fits.
bool FitsItsHotspot(const Label& label)
{
    const InkBox box = BoxOf(label);
    const PixelRect& r = hotspotTable[label.hotspot].rect;
    return !box.empty && box.left >= r.left + sideMargin && box.right <= r.right - sideMargin
        && box.top >= r.top + endMargin && box.bottom <= r.bottom - endMargin;
}

// The top rows of the glyph cells of each row of labels.
constexpr int scoreCellTop = 288;
constexpr int transportCellTop = 336;
// Counted from the top of the cell. The compact font's underline goes one row lower, and both rows
// must lie within glyphCellRows or SetBit drops them.
constexpr int underlineRow = 13;

// Points left, its tip in the middle row and its full side at the right edge. For height 9 and
// width 5, `reach` grows from 0 in the first row to 4 in the fifth and back, so the rows are 1 to
// 5 pixels long. The height must be at least 2, since half of it is a divisor.
Mask TriangleLeft(int height, int width)
{
    Mask mask = EmptyMask(width, glyphCellRows);
    const int middle = height / 2;
    for (int row = 0; row < height; ++row) {
        const int reach = (middle - std::abs(row - middle)) * (width - 1) / middle;
        for (int x = width - 1 - reach; x < width; ++x) SetBit(mask, x, 2 + row);
    }
    return mask;
}

}  // namespace

std::vector<Label> LayOutLabels(const SkinSettings& settings, SkinProblem& problem)
{
    std::vector<Label> labels;
    labels.push_back(Place(HS_CLOSE,
        PictureMask({"##....##", "###..###", ".######.", "..####..", "..####..", ".######.",
                        "###..###", "##....##"},
            0),
        19));

    // Nine rows from row 2, the same rows that TriangleLeft(9, 5) fills, so bar and triangles line
    // up when joined.
    const Mask bar = PictureMask({"#", "#", "#", "#", "#", "#", "#", "#", "#"}, 2);
    const Mask left = TriangleLeft(9, 5);
    const Mask rewind = Join({bar, left, left}, 0);
    // Seven rows from row 3, centred on row 6 like the nine-row triangles.
    const Mask square = PictureMask(
        {"#######", "#######", "#######", "#######", "#######", "#######", "#######"}, 3);
    labels.push_back(Place(HS_PREVIOUS, Join({rewind, TextMask("previous")}, 4), transportCellTop));
    labels.push_back(Place(HS_STOP, Join({square, TextMask("stop")}, 4), transportCellTop));
    labels.push_back(Place(HS_PLAY, Join({Mirrored(left), TextMask("play")}, 4), transportCellTop));
    // Here the sign follows the word, and mirroring turns the bar and two left triangles into two
    // right triangles and a bar.
    labels.push_back(
        Place(HS_NEXT, Join({TextMask("next"), Mirrored(rewind)}, 4), transportCellTop));

    Mask voteFile = TextMask("vote.txt");
    Underline(voteFile, underlineRow);
    labels.push_back(Place(HS_VOTE_FILE, voteFile, linkCellTop));

    const std::string& email = settings.organiserEmail;
    // Tested first so that a missing address gets its own message instead of one about its width.
    if (email.empty()) {
        problem = {
            "VEXOMIR_ORGANISER_EMAIL", "is empty: the mail button needs the organiser's address"};
        return {};
    }
    // The system font where the address fits, else the compact one.
    const auto addressLabel = [&](Face face) {
        // The mask is rebuilt for each face, because both the ink and the gaps in the underline
        // depend on the font.
        Mask address = TextMask(email, face);
        Underline(address, face == Face::System ? underlineRow : underlineRow + 1);
        return Place(HS_MAIL, address, linkCellTop, true);
    };
    Label address = addressLabel(Face::System);
    // The compact font is tried only if it covers every character; otherwise the system label
    // stays and fails the next test too.
    if (!FitsItsHotspot(address) && CompactFontCovers(email)) address = addressLabel(Face::Compact);
    if (!FitsItsHotspot(address)) {
        // The character estimate scales a 17-character sample address: if that measured 84 pixels
        // and the button held 170, it would say 170 * 17 / 85 = 34.
        char why[256];
        if (!CompactFontCovers(email))
            std::snprintf(why, sizeof why,
                "is %d pixels wide or too tall for the mail button, which holds %d, "
                "and its characters are not all plain ASCII, which the smaller link "
                "font would need",
                TextWidth(email), RoomFor(HS_MAIL));
        else
            std::snprintf(why, sizeof why,
                "is %d pixels wide even in the smaller link font; the mail button holds "
                "%d (about %d characters)",
                TextWidth(email, Face::Compact), RoomFor(HS_MAIL),
                RoomFor(HS_MAIL) * 17 / (TextWidth("votes@example.org", Face::Compact) + 1));
        problem = {"VEXOMIR_ORGANISER_EMAIL", why};
        return {};
    }
    labels.push_back(address);

    labels.push_back(Place(HS_SCORE_0, TextMask("no vote"), scoreCellTop));
    // Relies on the hotspots for scores 1 to 10 following HS_SCORE_0 in order.
    for (int score = 1; score <= 10; ++score)
        labels.push_back(
            Place(HS_SCORE_0 + score, TextMask("[" + std::to_string(score) + "]"), scoreCellTop));

    // The address has already passed this test, so a failure here comes from a fixed label or from
    // the hotspot table.
    for (const Label& label : labels)
        if (!FitsItsHotspot(label)) {
            const InkBox box = BoxOf(label);
            char why[160];
            std::snprintf(why, sizeof why,
                "the label of hotspot %d (%d,%d-%d,%d) does not fit inside its rectangle",
                label.hotspot, box.left, box.top, box.right, box.bottom);
            problem = {"", why};
            return {};
        }
    return labels;
}
