// Times a full-window paint through the Win32 layer on a real display: the whole background
// image, a lit rectangle from the second image and two lines of text, as the program paints.
// Usage: paint_bench BACKGROUND.bmp LIT.bmp [PAINTS]; prints the median and mean in ms.
#include "HotspotTable.h"
#include "WholeFile.h"
#include "bound_resources.h"
#include "win32.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// main loads two bitmaps from image files, then times forced repaints of one popup window, each
// handled by BenchProc before UpdateWindow returns. BenchProc reaches the bitmaps and the memory
// DC only through these globals, so all three are set before the window is shown. Creating the
// window earlier does no harm, because it starts hidden and other messages go to DefWindowProcA.
HBITMAP background, lit;
HDC skin;

LRESULT CALLBACK BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // A memory DC draws from one selected bitmap at a time; its first bitmap is kept so that the
    // DC can be put back as it was after both images have been used.
    HGDIOBJ kept = SelectObject(skin, background);
    BitBlt(dc, 0, 0, windowWidth, windowHeight, skin, 0, 0, SRCCOPY);
    SelectObject(skin, lit);
    for (int id : {HS_SCORE_7, HS_PLAY}) {  // the lit score and the hovered button
        // The same coordinates serve as source and destination, so the lit image must share the
        // background's layout.
        const PixelRect& r = hotspotTable[id].rect;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, skin, r.left, r.top, SRCCOPY);
    }
    SelectObject(skin, kept);
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 17));
    RECT info{infoArea.left, infoArea.top, infoArea.right, infoArea.bottom};
    DrawTextA(dc, "Neon Pulse (remix) by somebody\nChiptune 4 channels\n", -1, &info,
        DT_NOPREFIX | DT_WORDBREAK | DT_VCENTER);
    SelectObject(dc, font);
    EndPaint(window, &paint);
    return 0;
}

// A failed read is only reported here; main stops later, if a bitmap comes back null.
std::string ReadImage(const char* path)
{
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error))
        std::fprintf(stderr, "paint_bench: %s: %s\n", path, error.c_str());
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: paint_bench BACKGROUND.bmp LIT.bmp [PAINTS]\n");
        return 2;
    }
    const int paints = argc > 3 ? std::atoi(argv[3]) : 500;
    // The resource table points into these strings, which stay alive until main returns.
    const std::string backgroundBytes = ReadImage(argv[1]), litBytes = ReadImage(argv[2]);
    const auto bytes = [](const std::string& image) {
        return reinterpret_cast<const unsigned char*>(image.data());
    };
    const BoundResource images[]
        = {{IDB_BACKGROUND, bytes(backgroundBytes), backgroundBytes.size()},
            {IDB_LIT, bytes(litBytes), litBytes.size()}};
    // Binding comes first because the LoadBitmapA calls below ask for these two ids.
    BindResources(images, 2);

    WNDCLASSA windowClass{CS_HREDRAW | CS_VREDRAW, BenchProc, 0, 0, nullptr, nullptr, nullptr,
        nullptr, nullptr, "BenchClass"};
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "BenchClass", "Vexomir", WS_POPUP, CW_USEDEFAULT,
        CW_USEDEFAULT, windowWidth, windowHeight, nullptr, nullptr, nullptr, nullptr);
    background = LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_BACKGROUND));
    lit = LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_LIT));
    skin = CreateCompatibleDC(nullptr);
    if (!window || !background || !lit) {
        std::fprintf(stderr, "paint_bench: no window or images\n");
        return 1;
    }
    ShowWindow(window, SW_SHOWDEFAULT);
    // The first paint runs here, outside the timed loop.
    UpdateWindow(window);

    std::vector<double> times;
    for (int i = 0; i < paints; ++i) {
        // Marks the whole client area dirty before the clock starts; without a dirty area
        // UpdateWindow would send no WM_PAINT.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
        const auto start = std::chrono::steady_clock::now();
        UpdateWindow(window);  // WM_PAINT at once, through EndPaint's transfer to the X server
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    // For an even count this is the upper of the two middle values: with 500 paints, index 250,
    // the 251st smallest.
    std::printf("%.3f %.3f\n", times[times.size() / 2], sum / static_cast<double>(times.size()));
    DestroyWindow(window);
    return 0;
}
