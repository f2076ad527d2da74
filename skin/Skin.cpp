// Drawing the skin: one palette, the backdrop and banner, framed panels, and the hotspots'
// labels. Start at DrawSkin: it lays the labels out and checks them, then paints both faces.
#include "Skin.h"

#include "Labels.h"
#include "PixelText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// ---- Palette: named colours and ramps, built once in index order.

struct Ramp {
    int first = 0;
    // With the default count of one, At returns first for every t.
    int count = 1;
    // Entry at t in 0..1.
    std::uint8_t At(double t) const
    {
        // The clamp lets callers overshoot: the grid rows pass up to 1.2 and the name's descenders
        // more than 1. In a ramp of 8, t = 0.6 gives 4.2, entry 4.
        const int i = int(std::lround(std::clamp(t, 0.0, 1.0) * (count - 1)));
        return std::uint8_t(first + i);
    }
};

// A colour's index is its place in the vector, so entries may only be appended. Indices are bytes,
// which limits the whole palette to 256 entries.
class PaletteBuilder {
public:
    // Equal colours are not merged: nameGlint is white again under its own index.
    std::uint8_t Add(Colour colour)
    {
        colours.push_back(colour);
        return std::uint8_t(colours.size() - 1);
    }
    // Evenly spaced stops, linear between them.
    Ramp AddRamp(std::initializer_list<Colour> stops, int count)
    {
        // Needs at least two stops and a count of two or more: the code divides by count - 1 and
        // subtracts 2 from the number of stops.
        const std::vector<Colour> s(stops);
        // Takes the first index before the loop appends the entries.
        Ramp ramp{int(colours.size()), count};
        for (int i = 0; i < count; ++i) {
            // Position among the stops, the whole part choosing the pair and the rest the mix.
            // With 5 stops and 40 entries, entry 10 is at 10 / 39 * 4 = 1.03, just past the second
            // stop.
            const double at = double(i) / (count - 1) * double(s.size() - 1);
            // The last entry falls exactly on the last stop; holding k one pair back gives f = 1
            // there and keeps s[k + 1] in range.
            const std::size_t k = std::min(std::size_t(at), s.size() - 2);
            const double f = at - double(k);
            const auto mix = [&](std::uint8_t a, std::uint8_t b) {
                // The difference is taken as int, so falling channels work: from 16 to 8 at f =
                // 0.5 gives 12.
                return std::uint8_t(std::lround(a + (b - a) * f));
            };
            colours.push_back({mix(s[k].red, s[k + 1].red), mix(s[k].green, s[k + 1].green),
                mix(s[k].blue, s[k + 1].blue)});
        }
        return ramp;
    }
    std::vector<Colour> colours;
};

// Indices into the palette carried along with them. They mean nothing in an image with another
// palette, such as the lit face.
struct Inks {
    std::uint8_t black, white;
    Ramp body, sky, floor, grid, stars, sun, copperBlue, copperRose, name;
    std::uint8_t nameOutline, nameShadow, nameGlint;
    std::uint8_t text, textDim, gold, link, linkLine, label;
    Ramp panelFill;
    std::uint8_t panelLight, panelEdge, panelDark, panelCorner;
    Ramp buttonFill;
    std::uint8_t buttonLight, buttonDark, buttonText;
    std::uint8_t well, wellEdge;
    std::vector<Colour> palette;
};

// Takes no input, so each call yields the same indices and colours; DrawSkin and DrawIconArt can
// each make their own set.
Inks MakeInks()
{
    PaletteBuilder p;
    Inks k;
    k.black = p.Add({0, 0, 0});
    k.white = p.Add({255, 255, 255});
    k.body = p.AddRamp({{16, 10, 44}, {8, 6, 26}}, 12);
    k.sky = p.AddRamp({{2, 1, 12}, {10, 6, 46}, {44, 10, 92}, {112, 20, 116}, {210, 48, 112}}, 40);
    k.floor = p.AddRamp({{40, 6, 60}, {12, 2, 28}}, 10);
    k.grid = p.AddRamp({{120, 30, 140}, {255, 70, 190}}, 10);
    k.stars = p.AddRamp({{60, 60, 110}, {255, 255, 255}}, 8);
    k.sun = p.AddRamp({{255, 246, 150}, {255, 170, 60}, {255, 60, 110}}, 16);
    k.copperBlue = p.AddRamp({{0, 8, 40}, {20, 90, 200}, {110, 220, 255}, {240, 255, 255}}, 16);
    k.copperRose = p.AddRamp({{30, 0, 24}, {170, 20, 100}, {255, 110, 150}, {255, 236, 200}}, 16);
    k.name = p.AddRamp(
        {{255, 255, 232}, {255, 226, 90}, {255, 150, 30}, {230, 54, 40}, {150, 16, 90}}, 24);
    k.nameOutline = p.Add({14, 2, 22});
    k.nameShadow = p.Add({44, 8, 64});
    k.nameGlint = p.Add({255, 255, 255});
    k.text = p.Add({236, 232, 255});
    k.textDim = p.Add({130, 120, 190});
    k.gold = p.Add({255, 212, 72});
    k.link = p.Add({90, 220, 255});
    k.linkLine = p.Add({40, 130, 190});
    k.label = p.Add({130, 232, 255});
    k.panelFill = p.AddRamp({{20, 16, 54}, {10, 8, 30}}, 8);
    k.panelLight = p.Add({120, 104, 220});
    k.panelEdge = p.Add({52, 40, 120});
    k.panelDark = p.Add({4, 3, 14});
    k.panelCorner = p.Add({110, 230, 255});
    k.buttonFill = p.AddRamp({{48, 38, 120}, {22, 16, 64}}, 8);
    k.buttonLight = p.Add({150, 136, 250});
    k.buttonDark = p.Add({8, 6, 26});
    k.buttonText = p.Add({240, 238, 255});
    k.well = p.Add({3, 2, 12});
    k.wellEdge = p.Add({70, 56, 150});
    k.palette = p.colours;
    // The entries above fill 188 places; the rest are padded with black to a full 256.
    k.palette.resize(256, {0, 0, 0});
    return k;
}

// ---- Painting primitives; rectangles are left, top, right, bottom with right and bottom outside.

void Fill(PaletteImage& image, int left, int top, int right, int bottom, std::uint8_t index)
{
    // A rectangle whose right or bottom does not exceed its left or top paints nothing.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) image.Set(x, y, index);
}

// A vertical ramp, ordered-dithered so that its steps blend.
void Gradient(PaletteImage& image, int left, int top, int right, int bottom, Ramp ramp,
    double from = 0, double to = 1)
{
    // Thresholds 0 to 15 over a 4 x 4 tile. They are looked up by image coordinates, so the
    // pattern does not restart with each rectangle.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = top; y < bottom; ++y) {
        const double t
            = bottom - top > 1 ? from + (to - from) * (y - top) / (bottom - top - 1) : from;
        // Splits the row into a ramp entry and the way to the next one. In the sky, 100 rows and
        // 40 entries, the eleventh row is at 3.94: 15 of 16 pixels take entry 4 and one takes
        // entry 3.
        const double position = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
        const int base = int(position);
        const double fraction = position - base;
        for (int x = left; x < right; ++x) {
            // The half keeps a fraction of 0 from lifting any pixel, not even at threshold 0.
            const bool up = fraction * 16 > bayer[y & 3][x & 3] + 0.5;
            image.Set(x, y, std::uint8_t(ramp.first + std::min(base + up, ramp.count - 1)));
        }
    }
}

// Light on the top and left edges, dark on the bottom and right: a raised frame.
void Bevel(PaletteImage& image, int left, int top, int right, int bottom, std::uint8_t light,
    std::uint8_t dark)
{
    // The columns are drawn after the rows and win the shared corners: bottom left ends up light,
    // top right dark.
    for (int x = left; x < right; ++x) {
        image.Set(x, top, light);
        image.Set(x, bottom - 1, dark);
    }
    for (int y = top; y < bottom; ++y) {
        image.Set(left, y, light);
        image.Set(right - 1, y, dark);
    }
}

// Built from the outside in over the fill: bevel, a plain ring one pixel in, then the brackets two
// pixels in. The fill must come first because it covers the whole rectangle.
void Panel(PaletteImage& image, const Inks& k, int left, int top, int right, int bottom)
{
    Gradient(image, left, top, right, bottom, k.panelFill);
    Bevel(image, left, top, right, bottom, k.panelLight, k.panelDark);
    Bevel(image, left + 1, top + 1, right - 1, bottom - 1, k.panelEdge, k.panelEdge);
    // Bright corner brackets, the frame's signature.
    for (int i = 0; i < 5; ++i) {
        // Right and bottom lie outside the panel, so two pixels in from the last column is right -
        // 3, matching left + 2.
        image.Set(left + 2 + i, top + 2, k.panelCorner);
        image.Set(left + 2, top + 2 + i, k.panelCorner);
        image.Set(right - 3 - i, top + 2, k.panelCorner);
        image.Set(right - 3, top + 2 + i, k.panelCorner);
        image.Set(left + 2 + i, bottom - 3, k.panelCorner);
        image.Set(left + 2, bottom - 3 - i, k.panelCorner);
        image.Set(right - 3 - i, bottom - 3, k.panelCorner);
        image.Set(right - 3, bottom - 3 - i, k.panelCorner);
    }
}

// A raster bar: the ramp up to its bright middle and back down.
void CopperBar(PaletteImage& image, int left, int right, int top, int height, Ramp ramp)
{
    for (int row = 0; row < height; ++row) {
        // Rises from 0 to 1 and falls back. With 7 rows, row 0 gives 0, row 1 gives 0.33, row 3
        // gives 1 and row 6 gives 0. The height must be at least 2, as it is divided by height -
        // 1.
        const double t = 1.0 - std::abs(2.0 * row / (height - 1) - 1.0);
        Fill(image, left, top + row, right, top + row + 1, ramp.At(t));
    }
}

// Text runs of different colours set one after another on a line.
struct Run {
    // Holds no spaces at its ends; DrawRuns adds the gap.
    std::string text;
    std::uint8_t colour;
};

// Runs are a space apart.
constexpr int runGap = 5;

// Starting at minus one gap cancels the gap added after the last run: widths 10 and 20 give -5 +
// 15 + 25 = 35.
int RunsWidth(const std::vector<Run>& runs)
{
    int width = -runGap;
    for (const Run& run : runs) width += TextWidth(run.text) + runGap;
    return width;
}

// Must step by the same amounts as RunsWidth, or DrawCentred would set the line off centre.
void DrawRuns(PaletteImage& image, int x, int top, const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        DrawText(image, x, top, run.text, run.colour);
        x += TextWidth(run.text) + runGap;
    }
}

void DrawCentred(PaletteImage& image, int top, const std::vector<Run>& runs)
{
    DrawRuns(image, (windowWidth - RunsWidth(runs)) / 2, top, runs);
}

// ---- The banner: sky, stars, a rising sun over a grid floor, the name in large type.

constexpr int bannerLeft = 6, bannerTop = 6, bannerRight = 458, bannerBottom = 132;
// The first row of the floor, leaving 100 rows of sky and 26 of floor. The sun stands on it and
// DrawIconArt crops relative to it.
constexpr int horizon = 106;
// Paints from back to front: sky, stars, sun, floor, grid, reflection, copper bar. Each layer
// overwrites the one before, so the order decides what is visible.
void DrawBackdrop(PaletteImage& image, const Inks& k)
{
    Gradient(image, bannerLeft, bannerTop, bannerRight, horizon, k.sky);

    // Stars from a fixed seed, so every build draws the same sky.
    std::uint32_t seed = 0x5EED1234;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits, as a generator of this kind needs.
        seed = seed * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat after short cycles in such a generator.
        return seed >> 8;
    };
    // Each star takes three numbers in the order x, y, level. One more or one fewer call would
    // move all the stars after it.
    for (int i = 0; i < 170; ++i) {
        // The two-pixel margin keeps a sparkle's side pixels inside the banner: x runs from 8 to
        // 455. Likewise y runs from 8 to 93, above the horizon.
        const int x = bannerLeft + 2 + int(next() % (bannerRight - bannerLeft - 4));
        const int y = bannerTop + 2 + int(next() % (horizon - bannerTop - 14));
        const int level = int(next() % 100);
        const double fade = 1.0 - double(y - bannerTop) / (horizon - bannerTop);
        // Stars dim towards the horizon, and the 0.1 lifts the faintest ones. Level 50 at row 56
        // has fade 0.5, so 0.35, entry 2 of the ramp.
        const std::uint8_t star = k.stars.At(fade * level / 100.0 + 0.1);
        image.Set(x, y, star);
        // Six levels in a hundred qualify, and only above about row 66, where the sky is dark
        // enough.
        if (level > 93 && fade > 0.4) {  // the brightest ones sparkle
            image.Set(x, y, k.white);
            for (int d = -1; d <= 1; d += 2) {
                image.Set(x + d, y, k.stars.At(0.6));
                image.Set(x, y + d, k.stars.At(0.6));
            }
        }
    }

    // The sun, cut by widening gaps towards the horizon.
    const int sunX = windowWidth / 2, radius = 34;
    // Only the upper half of the disc is drawn, the 34 rows above the horizon.
    for (int y = horizon - radius; y < horizon; ++y) {
        const int fromTop = y - (horizon - radius);
        const int gapEvery = 7;
        const int band = horizon - y;
        // Skipped rows leave the sky showing through. Counted upwards from the horizon they are
        // row 14, rows 8 and 7, and rows 2 and 1.
        if (band < 20 && (band % gapEvery) < 1 + (20 - band) / 7) continue;
        // Half the chord by Pythagoras: 16 rows above the horizon, sqrt(1156 - 256) = 30 pixels to
        // each side.
        const int half = int(std::sqrt(double(radius * radius - (horizon - y) * (horizon - y))));
        for (int x = sunX - half; x <= sunX + half; ++x)
            image.Set(x, y, k.sun.At(double(fromTop) / radius));
    }

    // The floor: lines running to a vanishing point on the horizon, and rows closing up.
    Gradient(image, bannerLeft, horizon, bannerRight, bannerBottom, k.floor);
    const int depth = bannerBottom - horizon;
    for (int i = 1; i <= 9; ++i) {
        // Squaring crowds the rows at the horizon and spreads them towards the viewer: i = 3 lands
        // on row 108, i = 9 on row 131, the floor's last.
        const double t = double(i * i) / 81.0;
        const int y = horizon + int(t * (depth - 1));
        Fill(image, bannerLeft, y, bannerRight, y + 1, k.grid.At(t * 1.2));
    }
    // Comes after the loop to cover its first row, i = 1, which falls on the horizon in a dim
    // colour.
    Fill(image, bannerLeft, horizon, bannerRight, horizon + 1, k.grid.At(1));
    for (int line = -24; line <= 24; ++line)
        for (int y = horizon; y < bannerBottom; ++y) {
            const double t = double(y - horizon) / (depth - 1);
            // The 0.08 keeps the lines about 2 pixels apart at the horizon instead of meeting in
            // one point; at the bottom they are about 28 apart.
            const int x = sunX + int(std::lround(line * 26 * (0.08 + t)));
            // The outer lines end more than 670 pixels from the centre, so they have to be cut at
            // the banner's sides.
            if (x >= bannerLeft && x < bannerRight) image.Set(x, y, k.grid.At(0.3 + t * 0.7));
        }

    // The sun's reflection: dashes on every third row, narrowing towards the viewer.
    for (int y = horizon + 2; y < bannerBottom - 1; y += 3) {
        const double t = double(y - horizon) / depth;
        // From 29 pixels to each side on row 108 down to 12 on row 129.
        const int half = int(radius * (0.9 - 0.6 * t));
        // The test leaves out every fifth pixel. Adding y shifts the holes from row to row, so
        // that they do not form columns.
        for (int x = sunX - half; x <= sunX + half; ++x)
            if ((x + y) % 5 != 0) image.Set(x, y, k.sun.At(0.55 + 0.45 * t));
    }

    // Covers the floor's last row and reaches six rows below bannerBottom; DrawFace sets its frame
    // around the banner low enough to hold it.
    CopperBar(image, bannerLeft, bannerRight, bannerBottom - 1, 7, k.copperRose);
}

// The competition's name as set on the banner: one or two lines of large type.
struct BannerName {
    std::vector<Mask> lines;
    // The scale the masks in lines were made with; drawing derives the capitals' position and
    // height from it, so the two must change together.
    int scale = 3;
};

void DrawNameLine(PaletteImage& image, const Inks& k, const Mask& name, int scale, int capsTop)
{
    const int left = (windowWidth - name.width) / 2;
    const int top = capsTop - 2 * scale;  // capitals start on the cell's third row
    const int capsHeight = 10 * scale;
    // Mask::At answers false outside the mask, which lets the outline and shadow tests look beyond
    // the name's edges.
    const auto inName = [&](int x, int y) { return name.At(x - left, y - top); };
    // At least 2, so that the shadow shows beyond the one-pixel outline.
    const int shadow = std::max(2, scale);
    for (int y = top - 2; y < top + name.height + shadow + 2; ++y)
        for (int x = left - 2; x < left + name.width + shadow + 2; ++x) {
            if (inName(x, y)) {
                // Gold to red from the capitals' top to their baseline, each block's last row
                // a step darker: a scanned, chunky look.
                double t = double(y - capsTop) / capsHeight;
                // At scale 3 this hits the third row of each block; 0.08 of 24 entries is about
                // two steps.
                if ((y - top) % scale == scale - 1) t += 0.08;
                // Accents above the capitals give a negative t and descenders one above 1; the
                // ramp holds them at its first and last colour.
                std::uint8_t ink = k.name.At(t);
                // A pixel with nothing of the name above it is the top of a stroke and gets a
                // highlight.
                if (!inName(x, y - 1)) ink = k.nameGlint;
                image.Set(x, y, ink);
                continue;
            }
            // True when one of the eight neighbours belongs to the name, which makes an outline
            // one pixel wide.
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) edge = edge || inName(x + dx, y + dy);
            // The outline wins where both would fall. The shadow is tested at two diagonal
            // offsets, 3 and 2 at scale 3, which thickens it towards the letters.
            if (edge)
                image.Set(x, y, k.nameOutline);
            else if (inName(x - shadow, y - shadow) || inName(x - shadow + 1, y - shadow + 1))
                image.Set(x, y, k.nameShadow);
        }
}

void DrawName(PaletteImage& image, const Inks& k, const BannerName& name)
{
    // One line centred on the sky's upper half; two lines start lower than the top corners' text.
    if (name.lines.size() == 1) {
        // Half the capitals' height is 5 * scale, so they centre on row 49: rows 34 to 63 at scale
        // 3, 39 to 58 at scale 2.
        DrawNameLine(image, k, name.lines[0], name.scale, 49 - 5 * name.scale);
        return;
    }
    // Fourteen font rows from line to line, ten of capitals and four between. At scale 2 the
    // capitals start on rows 30 and 58.
    for (std::size_t i = 0; i < name.lines.size(); ++i)
        DrawNameLine(image, k, name.lines[i], name.scale, 30 + int(i) * 14 * name.scale);
}

// The banner's 452 pixels less 20 for margins: 432.
constexpr int nameRoom = bannerRight - bannerLeft - 20;

// Large type at three times the font's size, or twice for a long name, or twice on two lines
// broken at the space that balances them best.
bool FitName(const std::string& name, BannerName& fitted, SkinProblem& problem)
{
    // Tries the larger scale first and leaves the accepted mask and scale in fitted. On failure
    // fitted still changes, so it is of use only when the result is true.
    for (fitted.scale = 3; fitted.scale >= 2; --fitted.scale) {
        fitted.lines = {BannerMask(name, fitted.scale)};
        if (fitted.lines[0].width <= nameRoom) return true;
    }
    // The loop ends with scale at 1, so it has to be set back before the two-line attempt.
    fitted.scale = 2;
    // Larger than a real line; a name without a space keeps this value and fails the check below.
    int widest = 1 << 20;
    for (std::size_t space = name.find(' '); space != std::string::npos;
         space = name.find(' ', space + 1)) {
        Mask first = BannerMask(name.substr(0, space), 2),
             second = BannerMask(name.substr(space + 1), 2);
        // The wider line decides whether a break fits, so the smallest such width wins. On a tie
        // the earlier space stays.
        if (std::max(first.width, second.width) < widest) {
            widest = std::max(first.width, second.width);
            fitted.lines = {first, second};
        }
    }
    if (widest <= nameRoom) return true;
    char why[200];
    std::snprintf(why, sizeof why,
        "does not fit the banner: it holds %d pixels of large type, one line or two "
        "broken at a space (about %d characters a line)",
        nameRoom, nameRoom * 18 / BannerMask("Vexomir Party 2027", 2).width);
    problem = {"VEXOMIR_COMPETITION_NAME", why};
    return false;
}

// A still of a spectrum analyser: bars with their falling peaks, left..right, standing on `base`.
void DrawAnalyser(PaletteImage& image, const Inks& k, int left, int right, int base)
{
    // Fifteen heights, matching the modulus below, and all under tallest, so the colour stays
    // within the ramp.
    static const int heights[] = {9, 17, 24, 20, 28, 22, 14, 19, 26, 16, 11, 15, 8, 12, 6};
    const int tallest = 30;
    // Starts each analyser at another place in the table, so the two differ: left 28 begins at
    // entry 1, left 378 at entry 6.
    int bar = left * 7;
    // Bars are three pixels wide with one between; a bar that would cross right is left out.
    for (int x = left; x + 3 <= right; x += 4, ++bar) {
        const int height = heights[bar % 15];
        for (int row = 0; row < height; ++row)
            Fill(
                image, x, base - row, x + 3, base - row + 1, k.name.At(0.85 - 0.8 * row / tallest));
        // The peak is a single row, two empty rows above the bar's top.
        Fill(image, x, base - height - 2, x + 3, base - height - 1, k.text);
    }
}

// ---- The face without its labels.

void DrawFace(
    PaletteImage& image, const Inks& k, const BannerName& name, const std::vector<Label>& labels)
{
    Gradient(image, 0, 0, windowWidth, windowHeight, k.body);
    Bevel(image, 0, 0, windowWidth, windowHeight, k.panelLight, k.panelDark);
    Bevel(image, 1, 1, windowWidth - 1, windowHeight - 1, k.panelEdge, k.panelDark);

    Bevel(image, bannerLeft - 1, bannerTop - 1, bannerRight + 1, bannerBottom + 7, k.panelDark,
        k.panelLight);
    DrawBackdrop(image, k);
    DrawName(image, k, name);
    DrawText(image, 16, 15, "VEXOMIR", k.label);
    DrawText(image, 16 + TextWidth("VEXOMIR") + 4, 15, "voting disk", k.textDim);

    Panel(image, k, 16, 146, 448, 196);
    DrawCentred(image, 152,
        {{"Rate every piece from", k.text}, {"1", k.gold}, {"(very bad) to", k.text},
            {"10", k.gold}, {"(excellent).", k.text}});
    DrawCentred(image, 172, {{"Judge each piece by how well it fits its category.", k.text}});

    Panel(image, k, 16, 200, 448, 250);
    const int wellLeft = infoArea.left - 5, wellTop = infoArea.top - 4;
    const int wellRight = infoArea.right + 5, wellBottom = infoArea.bottom + 4;
    Fill(image, wellLeft, wellTop, wellRight, wellBottom, k.well);
    Bevel(image, wellLeft - 1, wellTop - 1, wellRight + 1, wellBottom + 1, k.panelDark, k.wellEdge);
    const int labelRight = wellLeft - 8;
    DrawText(image, labelRight - TextWidth("Song:"), infoArea.top, "Song:", k.label);
    DrawText(image, labelRight - TextWidth("Category:"), infoArea.top + 16, "Category:", k.label);

    Panel(image, k, 16, 254, 448, 310);
    DrawCentred(image, 265, {{"-=", k.textDim}, {"Rate this piece", k.gold}, {"=-", k.textDim}});

    Panel(image, k, 16, 314, 448, 372);
    DrawAnalyser(image, k, 28, 86, 362);
    DrawAnalyser(image, k, 378, 436, 362);
    // The progress bar's empty track; the lit skin holds it full.
    const PixelRect& bar = hotspotTable[HS_PROGRESS].rect;
    Fill(image, bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1, k.well);
    Bevel(image, bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1, k.panelDark, k.wellEdge);

    Panel(image, k, 16, 376, 448, 446);
    DrawCentred(image, 389, {{"Your votes are saved as they are given.", k.text}});
    const Label* voteFile = nullptr;
    const Label* mail = nullptr;
    for (const Label& label : labels) {
        if (label.hotspot == HS_VOTE_FILE) voteFile = &label;
        if (label.hotspot == HS_MAIL) mail = &label;
    }
    const InkBox fileBox = BoxOf(*voteFile), mailBox = BoxOf(*mail);
    // The sentence around the links keeps out of their rectangles, which light up black.
    const char* before = "Please e-mail";
    DrawText(image, hotspotTable[HS_VOTE_FILE].rect.left - 4 - TextWidth(before), linkCellTop,
        before, k.text);
    const int gap = mailBox.left - fileBox.right;
    DrawText(image, fileBox.right + (gap - TextWidth("to")) / 2, linkCellTop, "to", k.text);

    CopperBar(image, 6, windowWidth - 6, 452, 23, k.copperBlue);
    DrawCentred(
        image, 455, {{"keys: Space play/pause * arrows * 1-9 0 score * U unrated", k.panelDark}});

    // Buttons behind the labels that have one; the links stay plain text.
    for (const Label& label : labels) {
        if (label.hotspot == HS_VOTE_FILE || label.hotspot == HS_MAIL) continue;
        const PixelRect& r = hotspotTable[label.hotspot].rect;
        Gradient(image, r.left, r.top, r.right, r.bottom, k.buttonFill);
        Bevel(image, r.left, r.top, r.right, r.bottom, k.buttonLight, k.buttonDark);
    }
}

// Serves both faces; the colour must be an index into the palette of the image passed in.
void DrawLabel(PaletteImage& image, const Label& label, std::uint8_t colour)
{
    for (int y = 0; y < label.ink.height; ++y)
        for (int x = 0; x < label.ink.width; ++x)
            if (label.ink.At(x, y)) image.Set(label.x + x, label.y + y, colour);
}

// The lit face: the skin in dim phosphor green, each hotspot black with its label bright.
std::vector<Colour> LitPalette()
{
    // Index 0 is black for the hotspots and 1 the bright green for labels; DrawSkin counts on both
    // and on the dim levels starting at 2.
    std::vector<Colour> palette{{0, 0, 0}, {85, 255, 85}};
    // The greens run from 14 to 105, well below the labels' 255, and end at index 15.
    for (int level = 0; level < 14; ++level)
        palette.push_back({0, std::uint8_t(14 + level * 7), std::uint8_t(4 + level * 2)});
    return palette;
}

}  // namespace

PaletteImage DrawIconArt()
{
    const Inks k = MakeInks();
    PaletteImage backdrop(windowWidth, windowHeight, k.palette);
    // Draws the whole backdrop just to crop it, so the icon follows each change to the banner.
    DrawBackdrop(backdrop, k);
    // The sun and the floor's first rows, centred.
    const int left = windowWidth / 2 - iconArt / 2, top = horizon - 40;
    PaletteImage icon(iconArt, iconArt, k.palette);
    for (int y = 0; y < iconArt; ++y)
        for (int x = 0; x < iconArt; ++x) icon.Set(x, y, backdrop.At(left + x, top + y));
    return icon;
}

bool DrawSkin(
    const SkinSettings& settings, PaletteImage& background, PaletteImage& lit, SkinProblem& problem)
{
    const std::vector<Label> labels = LayOutLabels(settings, problem);
    if (labels.empty()) return false;
    BannerName name;
    if (!FitName(settings.competitionName, name, problem)) return false;

    const Inks k = MakeInks();
    background = PaletteImage(windowWidth, windowHeight, k.palette);
    DrawFace(background, k, name, labels);
    for (const Label& label : labels)
        DrawLabel(background, label,
            label.hotspot == HS_VOTE_FILE || label.hotspot == HS_MAIL ? k.link : k.buttonText);

    lit = PaletteImage(windowWidth, windowHeight, LitPalette());
    for (std::size_t i = 0; i < lit.pixels.size(); ++i) {
        const Colour c = k.palette[background.pixels[i]];
        const int luma = (c.red * 3 + c.green * 6 + c.blue) / 10;
        lit.pixels[i] = std::uint8_t(2 + luma * 13 / 255);
    }
    for (const Hotspot& h : hotspotTable)
        Fill(lit, h.rect.left, h.rect.top, h.rect.right, h.rect.bottom, 0);
    for (const Label& label : labels) DrawLabel(lit, label, 1);
    Fill(lit, progressFill.left, progressFill.top, progressFill.right, progressFill.bottom, 1);
    // The notice's ground, over the instructions.
    Fill(lit, noticeGround.left, noticeGround.top, noticeGround.right, noticeGround.bottom, 0);
    return true;
}
