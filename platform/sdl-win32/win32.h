// The part of the Win32 API the program uses: window, messages, painting with bitmaps and
// text, the desktop hand-over. On Windows this is <windows.h> itself; elsewhere our own layer
// over SDL2, one file per concern: window.cpp (classes, the window), mapping.cpp (showing it
// on X11), messages.cpp (the queue, dispatch, default handling, dragging), keyboard.cpp (keys),
// timers.cpp (SetTimer), paint.cpp (update region, BeginPaint/EndPaint), gdi.cpp (bitmaps,
// contexts, BitBlt, StretchBlt), scale.cpp (the desktop's DPI, monitors), text.cpp (DrawTextA),
// handover.cpp (ShellExecuteA, CoInitializeEx), mail.cpp (RegGetValueA's one key, MAPISendMail),
// clipboard.cpp (the clipboard, GlobalAlloc), others.cpp (other programs' windows: FindWindowA,
// SetForegroundWindow), session.cpp (signals and the X connection's loss),
// module.cpp (the program's own file, the working folder), codepage.cpp (text between code
// pages), main.cpp (main calling WinMain).
//
// What the layer does: one message queue, posted messages before input before WM_QUIT before
// WM_PAINT before WM_TIMER (PostMessageA may be called from any thread, as on Windows);
// GetMessageA sleeps while nothing happens and no timer is due. Keys
// arrive as WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP with Alt) with Windows' virtual-key codes
// (keyboard.cpp), to the window that has the keyboard focus. Left-button and motion messages only
// while the pointer is over the window (no capture, no double clicks). WM_NCLBUTTONDOWN/HTCAPTION
// in DefWindowProcA drags the window until the release. The window manager's close, SIGTERM,
// SIGINT, SIGHUP and the loss of the display arrive as WM_CLOSE; at the end of the session
// (the signals, the display's loss) a window still there after its WM_CLOSE is destroyed all
// the same. ShellExecuteA fails when xdg-open is missing or fails; MAPISendMail hands the mail to
// xdg-email. Bitmaps are the BMP files bound
// with win32_bind_resources (CMake); the one font is SYSTEM_FIXED_FONT, 8 x 16, Windows-1252.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <mapi.h>
#include <objbase.h>
#include <shellapi.h>
#else

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint16_t ATOM;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::intptr_t INT_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef void* HGDIOBJ;

#define DECLARE_HANDLE(name)                                                                       \
    struct name##__;                                                                               \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HMONITOR);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

#define TRUE 1
#define FALSE 0

#define LOWORD(l) ((WORD)(((ULONG_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((ULONG_PTR)(l)) >> 16) & 0xffff))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)(((WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

typedef struct tagRECT {
    LONG left, top, right, bottom;
} RECT, *LPRECT;
typedef struct tagPOINT {
    LONG x, y;
} POINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef short SHORT;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

// messages
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ENDSESSION 0x0016  // never sent here: the session's end arrives as WM_CLOSE
#define WM_SETICON 0x0080
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104  // a key pressed with Alt held (Alt+F4 closes in DefWindowProcA)
#define WM_SYSKEYUP 0x0105
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_DPICHANGED 0x02E0  // never sent here: the scale is read when the window is made
#define WM_USER 0x0400
#define WM_APP 0x8000
#define HTCAPTION 2

// classes, windows, showing
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define WS_POPUP 0x80000000u
#define CW_USEDEFAULT ((int)0x80000000)
#define COLOR_SCROLLBAR 0
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define ICON_SMALL 0
#define ICON_BIG 1
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define SW_RESTORE 9
#define RDW_INVALIDATE 0x0001
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010

// the screen's scale
#define USER_DEFAULT_SCREEN_DPI 96
#define MONITOR_DEFAULTTONEAREST 2
#define MONITORINFOF_PRIMARY 1

// virtual-key codes (WM_KEYDOWN's wParam); letters and the main digits are their upper-case
// ASCII codes. lParam: repeat count (bits 0-15, always 1), scan code (16-23), extended key (24),
// the key was down before (30: an auto-repeat).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12  // Alt
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60  // VK_NUMPAD0 + n is keypad n, with Num Lock on
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70  // VK_F1 + n - 1 is Fn, up to F24
#define VK_VOLUME_MUTE 0xAD
#define VK_VOLUME_DOWN 0xAE
#define VK_VOLUME_UP 0xAF
#define VK_MEDIA_NEXT_TRACK 0xB0
#define VK_MEDIA_PREV_TRACK 0xB1
#define VK_MEDIA_STOP 0xB2
#define VK_MEDIA_PLAY_PAUSE 0xB3
#define VK_OEM_1 0xBA  // ;
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF  // /
#define VK_OEM_3 0xC0  // `
#define VK_OEM_4 0xDB  // [
#define VK_OEM_5 0xDC  // backslash
#define VK_OEM_6 0xDD  // ]
#define VK_OEM_7 0xDE  // '

// drawing
#define SRCCOPY 0x00CC0020u
#define SYSTEM_FIXED_FONT 16
#define TRANSPARENT 1
#define OPAQUE 2
#define BLACKONWHITE 1
#define COLORONCOLOR 3
#define DT_VCENTER 0x00000004u
#define DT_WORDBREAK 0x00000010u
#define DT_NOPREFIX 0x00000800u

ATOM RegisterClassA(const WNDCLASSA* windowClass);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL ShowWindow(HWND window, int showCommand);
// Never waits for the window's thread, so another program's busy window cannot hold up the
// caller; here the same as ShowWindow (this process's windows only).
BOOL ShowWindowAsync(HWND window, int showCommand);
// Other programs' windows too (others.cpp): found by class and title, their process, brought
// forward (restored when minimised). On X11 only; elsewhere none is found.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
BOOL SetForegroundWindow(HWND window);
DWORD GetCurrentProcessId();
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// With the program's instance, the icon bound with win32_bind_icon; else the system's, which
// stands for SDL's own.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A WM_TIMER for the window every `elapse` ms (at most one waiting at a time), after paints;
// the same id again restarts it. Only window timers: the procedure must be null.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
DWORD GetTickCount(void);  // ms since an arbitrary start
// The high bit is set while the key (VK_SHIFT, VK_CONTROL, VK_MENU) is down.
SHORT GetKeyState(int virtualKey);

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
HDC CreateCompatibleDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL BitBlt(
    HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Any size to any size, pixel for pixel (nearest neighbour) whatever the stretch mode.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteDC(HDC dc);
HGDIOBJ GetStockObject(int object);
// The one font's description (8 x 16, "Terminus"); any font asked for is that one.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
HFONT CreateFontIndirectA(const LOGFONTA* font);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
// A solid brush of one colour (DeleteObject frees it), and the rectangle filled with it.
HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
    LPCSTR directory, INT showCommand);

// COM, which the hand-over through xdg-open does not use: CoInitializeEx succeeds and does
// nothing, so the program sets up its thread as Windows asks before ShellExecuteA.
typedef LONG HRESULT;
#define S_OK ((HRESULT)0)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
HRESULT CoInitializeEx(void* reserved, DWORD flags);

// The registry holds one value here: HKEY_CURRENT_USER's and HKEY_LOCAL_MACHINE's
// Software\\Clients\\Mail, whose default value (a null or empty value name) names the default
// mail client: "xdg-email" while xdg-email is on the search path. Only RRF_RT_REG_SZ is read.
DECLARE_HANDLE(HKEY);
typedef LONG LSTATUS;
typedef DWORD* LPDWORD;
typedef void* PVOID;
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define RRF_RT_REG_SZ 0x00000002
#define REG_SZ 1
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_MORE_DATA 234L
LSTATUS RegGetValueA(
    HKEY key, LPCSTR subKey, LPCSTR value, DWORD flags, LPDWORD type, PVOID data, LPDWORD dataSize);

// Simple MAPI's MAPISendMail over xdg-email: one message to its MAPI_TO recipients (an address
// may start "SMTP:"), with its subject, text and files (full paths), always shown to the user as
// MAPI_DIALOG asks. Text is in the ANSI code page, paths are the file system's bytes. It waits
// at most two seconds for xdg-email: SUCCESS_SUCCESS when xdg-email took the mail (it ended
// with status 0, or was still running by then), MAPI_E_FAILURE when it failed, and
// MAPI_E_NOT_SUPPORTED without xdg-email or without MAPI_DIALOG. Sessions and the other
// functions of Simple MAPI are not there.
typedef ULONG_PTR LHANDLE;
typedef unsigned long ULONG;
typedef ULONG FLAGS;
typedef struct {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
} MapiFileDesc, *lpMapiFileDesc;
typedef struct {
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPSTR lpszName;
    LPSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
} MapiRecipDesc, *lpMapiRecipDesc;
typedef struct {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
} MapiMessage, *lpMapiMessage;
#define MAPI_TO 1
#define MAPI_LOGON_UI 0x00000001
#define MAPI_DIALOG 0x00000008
#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_FAILURE 2
#define MAPI_E_NOT_SUPPORTED 26
ULONG MAPISendMail(
    LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG reserved);

// The clipboard holds text only: SetClipboardData takes CF_UNICODETEXT (UTF-16, NUL-ended, in
// memory from GlobalAlloc, which it then owns) and gives it to SDL's clipboard in UTF-8 with
// Linux's line ends. Memory from GlobalAlloc is locked in place; GMEM_MOVEABLE changes nothing.
DECLARE_HANDLE(HGLOBAL);
typedef std::size_t SIZE_T;
#define CF_UNICODETEXT 13
#define GMEM_MOVEABLE 0x0002
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard(void);
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard(void);

// The full path of a file name, taken from the working folder unless it is absolute: the
// characters written (without the NUL), or the size needed (with it) when `size` is too small.
DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart);

// The desktop's scale as a DPI (96 at 1x): GDK_SCALE, else X's Xft.dpi, else 96.
UINT GetDpiForWindow(HWND window);
// The DPI the stock font is made for: 96, as its size never changes.
UINT GetDpiForSystem();
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);

// Text between code pages (codepage.cpp): CP_UTF8, and CP_ACP, which is Windows-1252 here (the
// code page of the one font), to and from UTF-16. Characters the code page lacks become the
// default character ('?' unless one is given); bytes that are not UTF-8 become U+FFFD.
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BOOL* LPBOOL;
#define CP_ACP 0
#define CP_UTF8 65001
#define WC_NO_BEST_FIT_CHARS 0x400
int MultiByteToWideChar(
    UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text,
    int textLength, LPCSTR defaultChar, LPBOOL usedDefault);

// The program's own file; only the program itself (a null module) is known.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
BOOL SetCurrentDirectoryA(LPCSTR path);

// The program's entry, called by the layer's main().
int WINAPI WinMain(
    HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

#endif
