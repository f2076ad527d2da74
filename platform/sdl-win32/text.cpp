// DrawTextA with the system's fixed-pitch font: Windows-1252 bytes as 8 x 16 glyphs, lines at
// '\n', word wrapping, '&' prefixes unless DT_NOPREFIX, clipped to the rectangle.
#include "layer.h"
#include "system_font.h"

#include <cstring>
#include <string>

namespace {

// Text becomes pixels in two stages. Layout cuts the string at line ends into paragraphs, turns
// each into a Line through StripPrefixes unless prefixes are off, and has Wrap split it when word
// breaking is asked for. DrawTextA then places the resulting lines on a fixed grid from the
// rectangle's top-left corner and writes their glyph bits straight into the 32-bit surface, once
// per clip rectangle.
constexpr int glyphWidth = 8, glyphHeight = 16;

struct Line {
    std::string text;
    // Must stay the same length as text: Wrap cuts both with the same offsets and DrawTextA
    // indexes both with one counter.
    std::string underlined;  // 1 under each character that had an '&' prefix
};

// Removes '&' prefixes: "&x" draws x underlined, "&&" draws one '&'.
Line StripPrefixes(const std::string& text)
{
    Line line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool underline = false;
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            underline = text[i] != '&';
        } else if (text[i] == '&') {
            // A lone '&' at the paragraph's end has nothing to underline and is dropped.
            continue;
        }
        line.text += text[i];
        line.underlined += underline ? '1' : '0';
    }
    return line;
}

// Splits a paragraph into lines no wider than columns, breaking after spaces; a word longer
// than a line runs past its end and is clipped there.
void Wrap(const Line& paragraph, std::size_t columns, std::vector<Line>& lines)
{
    const std::string& text = paragraph.text;
    std::size_t start = 0;
    while (true) {
        if (text.size() - start <= columns) {
            lines.push_back({text.substr(start), paragraph.underlined.substr(start)});
            return;
        }
        // The search includes the position just past the last column, so a word that fills the
        // line exactly still fits: with 4 columns, "abcd ef" breaks at index 4 into "abcd" and
        // "ef".
        std::size_t end = text.rfind(' ', start + columns);
        // No space within reach, or only one before this line: break at the next space further on
        // instead.
        if (end == std::string::npos || end < start) end = text.find(' ', start + columns);
        if (end == std::string::npos) {
            lines.push_back({text.substr(start), paragraph.underlined.substr(start)});
            return;
        }
        std::size_t visible = end;
        while (visible > start && text[visible - 1] == ' ') --visible;
        lines.push_back({text.substr(start, visible - start),
            paragraph.underlined.substr(start, visible - start)});
        start = end;
        while (start < text.size() && text[start] == ' ') ++start;
        // Spaces left after the last word make no extra line.
        if (start == text.size()) return;
    }
}

std::vector<Line> Layout(const char* text, std::size_t length, UINT format, LONG width)
{
    std::vector<Line> lines;
    // Under 8 pixels this is 0, and Wrap then puts each word on its own line.
    const std::size_t columns = width > 0 ? static_cast<std::size_t>(width / glyphWidth) : 0;
    std::size_t start = 0;
    // Runs one step past the last character so that the text's end closes the final paragraph like
    // a line end.
    for (std::size_t i = 0; i <= length; ++i) {
        const bool end = i == length;
        if (!end && text[i] != '\n' && text[i] != '\r') continue;
        const std::string raw(text + start, i - start);
        // Prefixes go before wrapping, so a removed '&' takes up no column.
        const Line paragraph
            = (format & DT_NOPREFIX) ? Line{raw, std::string(raw.size(), '0')} : StripPrefixes(raw);
        if (end && raw.empty() && !lines.empty()) break;  // a final line end starts no line
        if (format & DT_WORDBREAK)
            Wrap(paragraph, columns, lines);
        else
            lines.push_back(paragraph);
        // "\r\n" counts as one line end; a lone '\r' is one too.
        if (!end && text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

void FillPixel(SDL_Surface* target, int x, int y, Uint32 pixel)
{
    // The pitch is in bytes, so the row is found before the cast to 32-bit pixels.
    auto row = static_cast<Uint8*>(target->pixels) + y * target->pitch;
    reinterpret_cast<Uint32*>(row)[x] = pixel;
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    if (!LiveContext(dc) || !text || !rect) return 0;
    SDL_Surface* target = dc->WritableTarget();
    if (!target || target->format->BytesPerPixel != 4) return 0;
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // Wrapping follows the full rectangle, not the clips, so a partial repaint breaks lines in the
    // same places.
    const std::vector<Line> lines = Layout(text, size, format, rect->right - rect->left);
    const std::vector<RECT> clips = dc->ClipRects(*rect);
    const Uint32 ink = SDL_MapRGB(target->format, GetRValue(dc->textColor),
        GetGValue(dc->textColor), GetBValue(dc->textColor));
    const Uint32 paper = SDL_MapRGB(target->format, 255, 255, 255);
    SDL_LockSurface(target);
    for (const RECT& clip : clips) {
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const int top = rect->top + static_cast<int>(n) * glyphHeight;
            if (top >= clip.bottom) break;
            if (top + glyphHeight <= clip.top) continue;
            for (std::size_t c = 0; c < lines[n].text.size(); ++c) {
                const int left = rect->left + static_cast<int>(c) * glyphWidth;
                if (left >= clip.right) break;
                if (left + glyphWidth <= clip.left) continue;
                // Without the cast, bytes from 0x80 up could be negative indexes where char is
                // signed.
                const unsigned char* glyph
                    = systemFontGlyphs[static_cast<unsigned char>(lines[n].text[c])];
                for (int row = 0; row < glyphHeight; ++row) {
                    const int y = top + row;
                    if (y < clip.top || y >= clip.bottom) continue;
                    unsigned bits = glyph[row];
                    // The underline replaces row 14 of the glyph across all 8 pixels.
                    if (lines[n].underlined[c] == '1' && row == glyphHeight - 2) bits = 0xFF;
                    for (int column = 0; column < glyphWidth; ++column) {
                        const int x = left + column;
                        if (x < clip.left || x >= clip.right) continue;
                        if (bits & (0x80u >> column))
                            FillPixel(target, x, y, ink);
                        else if (dc->backgroundMode == OPAQUE)
                            FillPixel(target, x, y, paper);
                    }
                }
            }
        }
    }
    SDL_UnlockSurface(target);
    // Clipped lines count too: three lines give 48.
    return static_cast<int>(lines.size()) * glyphHeight;
}
