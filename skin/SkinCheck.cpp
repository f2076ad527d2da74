// Test of the generated skin: sizes and depths, every hotspot holding a label clear of its
// rectangle's edges, the same label on both faces, and a plain area for the information text.
// Usage: skin_check BACKGROUND.bmp LIT.bmp
#include "Bitmap.h"
#include "HotspotTable.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace {

int failures = 0;

void Fault(const std::string& what)
{
    std::fprintf(stderr, "skin_check: %s\n", what.c_str());
    ++failures;
}

std::string Named(int hotspot) { return "hotspot " + std::to_string(hotspot); }

bool Load(const char* path, int wantedBits, PaletteImage& image)
{
    int bits = 0;
    std::string error;
    if (!ReadBmp(path, image, bits, error)) {
        Fault(error);
        return false;
    }
    if (image.width != windowWidth || image.height != windowHeight)
        Fault(std::string(path) + ": not " + std::to_string(windowWidth) + " x "
            + std::to_string(windowHeight));
    if (bits != wantedBits || image.palette.size() != (1u << wantedBits))
        Fault(std::string(path) + ": not " + std::to_string(wantedBits)
            + " bits with a full palette");
    return failures == 0;
}

int Luma(const Colour& c) { return (c.red * 3 + c.green * 6 + c.blue) / 10; }

// In the lit skin a hotspot is black but for its label; the label keeps a pixel clear of
// the rectangle shown (left..right-1, top..bottom-1), and the skin has the same label.
void CheckHotspot(int hotspot, const PaletteImage& background, const PaletteImage& lit)
{
    const PixelRect& r = hotspotTable[hotspot].rect;
    std::set<std::pair<int, int>> litInk;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Colour c = lit.palette[lit.At(x, y)];
            if (c.red == 0 && c.green == 0 && c.blue == 0) continue;
            if (c.green < 200 || c.red > c.green / 2 || c.blue > c.green / 2) {
                Fault(Named(hotspot) + ": lit pixel at " + std::to_string(x) + ","
                    + std::to_string(y) + " is neither black nor bright green");
                return;
            }
            litInk.insert({x, y});
        }
    if (litInk.size() < 8) {
        Fault(Named(hotspot) + ": no label in the lit skin");
        return;
    }
    for (const auto& [x, y] : litInk)
        if (x <= r.left || x >= r.right - 1 || y <= r.top || y >= r.bottom - 1) {
            Fault(Named(hotspot) + ": label touches the rectangle's edge at " + std::to_string(x)
                + "," + std::to_string(y));
            return;
        }
    const auto [firstX, firstY] = *litInk.begin();
    const std::uint8_t labelColour = background.At(firstX, firstY);
    std::set<std::pair<int, int>> skinInk;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (background.At(x, y) == labelColour) skinInk.insert({x, y});
    if (skinInk != litInk) Fault(Named(hotspot) + ": the label differs between the two skins");
    std::set<int> around;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x)
            if (!litInk.count({x, y})) around.insert(Luma(background.palette[background.At(x, y)]));
    const int labelLuma = Luma(background.palette[labelColour]);
    for (int luma : around)
        if (std::abs(luma - labelLuma) < 80) {
            Fault(Named(hotspot) + ": the label does not stand out from its button");
            return;
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: skin_check BACKGROUND.bmp LIT.bmp\n");
        return 2;
    }
    PaletteImage background, lit;
    if (!Load(argv[1], 8, background) || !Load(argv[2], 4, lit)) return 1;
    for (int hotspot = 0; hotspot < HOTSPOT_COUNT; ++hotspot)
        if (hotspot != HS_PROGRESS) CheckHotspot(hotspot, background, lit);

    // The progress bar has no label: lit, its fill is bright and the rest of it black.
    const PixelRect& bar = hotspotTable[HS_PROGRESS].rect;
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < bar.right; ++x) {
            const bool fill = x >= progressFill.left && x < progressFill.right
                && y >= progressFill.top && y < progressFill.bottom;
            const Colour c = lit.palette[lit.At(x, y)];
            if (fill != (c.green > 200)) {
                Fault("the progress bar's lit pixel at " + std::to_string(x) + ","
                    + std::to_string(y) + (fill ? " is not bright" : " is not black"));
                y = bar.bottom;
                break;
            }
        }

    // The information text is drawn at run time, transparent, in yellow: its area must be
    // one dark colour.
    const std::uint8_t well = background.At(infoArea.left, infoArea.top);
    bool plain = Luma(background.palette[well]) < 40;
    for (int y = infoArea.top; y < infoArea.bottom; ++y)
        for (int x = infoArea.left; x < infoArea.right; ++x)
            plain = plain && background.At(x, y) == well;
    if (!plain) Fault("the information area is not one dark colour");
    return failures == 0 ? 0 : 1;
}
