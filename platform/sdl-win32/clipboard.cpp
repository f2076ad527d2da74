// The clipboard, text only, over SDL's: CF_UNICODETEXT from memory that GlobalAlloc gave, in
// UTF-8 with LF line ends as Linux programs take it. SDL serves it to others while the program's
// messages are pumped.
#include "layer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct HGLOBAL__ {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

namespace {

struct Clipboard {
    bool open = false;
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    auto* memory = new (std::nothrow) HGLOBAL__;
    if (!memory) return nullptr;
    memory->bytes.assign(bytes, 0);
    return memory;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    if (!memory) return nullptr;
    ++memory->locks;
    return memory->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    if (!memory || memory->locks == 0) return FALSE;
    return --memory->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    delete memory;
    return nullptr;
}

BOOL OpenClipboard(HWND)
{
    Clipboard& clipboard = TheClipboard();
    if (clipboard.open || !StartVideo()) return FALSE;
    clipboard.open = true;
    return TRUE;
}

BOOL EmptyClipboard(void)
{
    if (!TheClipboard().open) return FALSE;
    return SDL_SetClipboardText("") == 0;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (!TheClipboard().open || format != CF_UNICODETEXT || !data) return nullptr;
    auto* memory = static_cast<HGLOBAL>(data);
    const std::size_t units = memory->bytes.size() / sizeof(WCHAR);
    std::vector<WCHAR> wide(units + 1, 0);
    std::memcpy(wide.data(), memory->bytes.data(), units * sizeof(WCHAR));
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), size, nullptr, nullptr);
    std::string text;
    for (std::size_t i = 0; i < utf8.size() && utf8[i]; ++i)
        if (utf8[i] != '\r' || utf8[i + 1] != '\n') text += utf8[i];
    if (SDL_SetClipboardText(text.c_str()) != 0) return nullptr;
    GlobalFree(memory);  // the clipboard owns it now, and keeps the text itself
    return data;
}

BOOL CloseClipboard(void)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.open) return FALSE;
    clipboard.open = false;
    return TRUE;
}
