// A window program for the end-to-end tests of the Win32 layer: it shows the test images and a
// line of text the way Vexomir does, and prints every message it gets, one line each.
// The upper half of the window (y < 200) drags it; the lower half does not.
#include "win32.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

HBITMAP eightBit, fourBit;
HDC memory;

void Log(const char* what, LPARAM lParam = 0)
{
    std::printf("%s %u %u\n", what, static_cast<unsigned>(LOWORD(lParam)),
        static_cast<unsigned>(HIWORD(lParam)));
    std::fflush(stdout);
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HGDIOBJ kept = SelectObject(memory, eightBit);
    BitBlt(dc, 0, 0, 464, 481, memory, 0, 0, SRCCOPY);
    SelectObject(memory, fourBit);
    BitBlt(dc, 20, 300, 100, 100, memory, 20, 300, SRCCOPY);
    SelectObject(memory, kept);
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 17));
    RECT text{115, 208, 430, 240};
    DrawTextA(dc, "HI \xC9\x80\nsecond", -1, &text, DT_NOPREFIX | DT_WORDBREAK | DT_VCENTER);
    SelectObject(dc, font);
    EndPaint(window, &paint);
    Log("WM_PAINT");
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_MOUSEMOVE: Log("WM_MOUSEMOVE", lParam); return 0;
    case WM_LBUTTONDOWN:
        Log("WM_LBUTTONDOWN", lParam);
        if (HIWORD(lParam) < 200) {
            DefWindowProcA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
            Log("DRAGGED");
        }
        return 0;
    case WM_LBUTTONUP:
        Log("WM_LBUTTONUP", lParam);
        DefWindowProcA(window, WM_NCLBUTTONUP, HTCAPTION, lParam);
        return 0;
    case WM_CLOSE: Log("WM_CLOSE"); break;
    case WM_DESTROY:
        Log("WM_DESTROY");
        // Stands in for a program whose shutdown takes a while (stopping music, saving).
        if (std::getenv("PROBE_SLOW_DESTROY")) usleep(500 * 1000);
        DeleteObject(eightBit);
        DeleteObject(fourBit);
        DeleteDC(memory);
        PostQuitMessage(0);
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    WNDCLASSA windowClass{CS_HREDRAW | CS_VREDRAW, ProbeProc, 0, 0, instance,
        LoadIconA(nullptr, IDI_APPLICATION), LoadCursorA(nullptr, IDC_ARROW),
        reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1), nullptr, "ProbeClass"};
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowExA(0, "ProbeClass", "Vexomir", WS_POPUP, CW_USEDEFAULT,
        CW_USEDEFAULT, 464, 481, nullptr, nullptr, instance, nullptr);
    if (!window) {
        Log("NO_WINDOW");
        return 0;
    }
    eightBit = LoadBitmapA(instance, MAKEINTRESOURCEA(104));
    fourBit = LoadBitmapA(instance, MAKEINTRESOURCEA(101));
    memory = CreateCompatibleDC(nullptr);
    if (!eightBit || !fourBit) Log("NO_BITMAP");
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Log("EXIT");
    return 0;
}
