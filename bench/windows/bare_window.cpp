// The start-up peer for vexomir.exe: the least a Win32 program does to show the same face, one
// 464 x 481 WS_POPUP window at the top-left that blits one bitmap resource on WM_PAINT.
#include <windows.h>

static HBITMAP face;

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC windowDC = BeginPaint(window, &paint);
        HDC faceDC = CreateCompatibleDC(windowDC);
        HGDIOBJ kept = SelectObject(faceDC, face);
        BitBlt(windowDC, 0, 0, 464, 481, faceDC, 0, 0, SRCCOPY);
        SelectObject(faceDC, kept);
        DeleteDC(faceDC);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    face = LoadBitmapA(instance, MAKEINTRESOURCEA(104));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BareWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(
        0, "BareWindow", "Bare", WS_POPUP, 0, 0, 464, 481, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
