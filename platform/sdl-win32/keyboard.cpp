// Keys as Windows gives them: SDL's key events become WM_KEYDOWN and WM_KEYUP (WM_SYSKEYDOWN
// and WM_SYSKEYUP while Alt is held) with virtual-key codes, queued with the mouse input for
// the window that has the keyboard focus; GetKeyState answers for the modifiers.
#include "layer.h"

namespace {

constexpr WPARAM vkClear = 0x0C;  // keypad 5 without Num Lock

// Keys whose code does not depend on the layout: where they are.
WPARAM FromScancode(SDL_Scancode code, bool numLock)
{
    // SDL numbers the digit row 1 to 9 and then 0, so 0 has its own entry in the table below.
    // SDL_SCANCODE_3 gives '1' + 2, which is '3', whatever character the layout prints on that
    // key.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return VK_F1 + (code - SDL_SCANCODE_F1);
    // Without Num Lock the keypad's digits are the keys printed beside them.
    static const struct {
        SDL_Scancode code;
        WPARAM withNumLock, without;
    } keypad[] = {
        {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT},
        {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},
        {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},
        {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, vkClear},
        {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},
        {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},
        {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    // Keypad 7 gives VK_NUMPAD0 + 7 with Num Lock and VK_HOME without it.
    for (const auto& key : keypad)
        if (key.code == code) return numLock ? key.withNumLock : key.without;
    // Left and right modifiers share one code, and so do both Enter keys; for Enter, Extended
    // tells them apart later.
    static const struct {
        SDL_Scancode code;
        WPARAM key;
    } keys[] = {
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_SPACE, VK_SPACE},
        {SDL_SCANCODE_RETURN, VK_RETURN},
        {SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_BACKSPACE, VK_BACK},
        {SDL_SCANCODE_TAB, VK_TAB},
        {SDL_SCANCODE_PAUSE, VK_PAUSE},
        {SDL_SCANCODE_LEFT, VK_LEFT},
        {SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDL_SCANCODE_UP, VK_UP},
        {SDL_SCANCODE_DOWN, VK_DOWN},
        {SDL_SCANCODE_HOME, VK_HOME},
        {SDL_SCANCODE_END, VK_END},
        {SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDL_SCANCODE_INSERT, VK_INSERT},
        {SDL_SCANCODE_DELETE, VK_DELETE},
        {SDL_SCANCODE_KP_PLUS, VK_ADD},
        {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
        {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
        {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
        {SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDL_SCANCODE_LALT, VK_MENU},
        {SDL_SCANCODE_RALT, VK_MENU},
        {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
        {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
        {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
        {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
        {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
        {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
        {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE},
    };
    for (const auto& key : keys)
        if (key.code == code) return key.key;
    // 0 is no virtual key, so it tells VirtualKey to try the layout's keysym instead.
    return 0;
}

// Letters and punctuation follow the layout, as on Windows.
WPARAM FromKeycode(SDL_Keycode code)
{
    // SDL names letter keys by their lower-case character, while Windows' codes are the capitals:
    // SDLK_c gives 'A' + 2, which is 'C', with or without Shift.
    if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
    static const struct {
        SDL_Keycode code;
        WPARAM key;
    } keys[] = {
        {SDLK_COMMA, VK_OEM_COMMA},
        {SDLK_PERIOD, VK_OEM_PERIOD},
        {SDLK_MINUS, VK_OEM_MINUS},
        {SDLK_EQUALS, VK_OEM_PLUS},
        {SDLK_SEMICOLON, VK_OEM_1},
        {SDLK_SLASH, VK_OEM_2},
        {SDLK_BACKQUOTE, VK_OEM_3},
        {SDLK_LEFTBRACKET, VK_OEM_4},
        {SDLK_BACKSLASH, VK_OEM_5},
        {SDLK_RIGHTBRACKET, VK_OEM_6},
        {SDLK_QUOTE, VK_OEM_7},
        // A media key the keyboard map gained later has its keysym but no scancode of its own.
        {SDLK_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
        {SDLK_AUDIOSTOP, VK_MEDIA_STOP},
        {SDLK_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
        {SDLK_AUDIOPREV, VK_MEDIA_PREV_TRACK},
        {SDLK_VOLUMEUP, VK_VOLUME_UP},
        {SDLK_VOLUMEDOWN, VK_VOLUME_DOWN},
        {SDLK_MUTE, VK_VOLUME_MUTE},
    };
    for (const auto& key : keys)
        if (key.code == code) return key.key;
    return 0;
}

// Whether the message carries the extended-key bit, by which Windows programs tell keys that share
// a virtual-key code apart. It needs the scancode because the code alone no longer says which key
// it was.
bool Extended(WPARAM key, SDL_Scancode code)
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    // SDL's keypad scancodes run without a gap from KP_DIVIDE to KP_PERIOD. VK_HOME from keypad 7
    // lies inside and is not extended; from the Home key it lies outside and is.
    case VK_DELETE: return code < SDL_SCANCODE_KP_DIVIDE || code > SDL_SCANCODE_KP_PERIOD;
    case VK_DIVIDE: return true;
    case VK_RETURN: return code == SDL_SCANCODE_KP_ENTER;
    default: return false;
    }
}

}  // namespace

// Position wins over layout, so the keysym counts only for keys that FromScancode does not know.
// Num Lock is taken from the event itself, as it was when the key moved. 0 means the key has no
// code here.
WPARAM VirtualKey(const SDL_Keysym& key)
{
    const WPARAM byPlace = FromScancode(key.scancode, (key.mod & KMOD_NUM) != 0);
    return byPlace ? byPlace : FromKeycode(key.sym);
}

void TranslateKey(const SDL_KeyboardEvent& event)
{
    HWND window = WindowOfSdlId(event.windowID);
    // Keys for a window that is unknown or being destroyed are dropped, so no new message is
    // queued for it.
    if (!window || window->destroying) return;
    const WPARAM key = VirtualKey(event.keysym);
    if (!key) return;
    const bool down = event.type == SDL_KEYDOWN;
    // Alt's own release may arrive with the modifier already cleared, so the key is tested as
    // well; otherwise its press and release would be messages of different kinds.
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0 || key == VK_MENU;
    const UINT message
        = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // One press a message; no scan code (SDL's are not the PC's).
    DWORD flags = 1;
    // The flags follow the lParam layout of Windows: 24 extended, 29 Alt held, 30 key was down
    // before, 31 key is going up. For the Left arrow the first press is 0x01000001, a repeat
    // 0x41000001 and the release 0xC1000001.
    if (Extended(key, event.keysym.scancode)) flags |= 1u << 24;
    if (alt) flags |= 1u << 29;
    // A release implies that the key was down, so it sets this bit as a repeat does.
    if (!down || event.repeat) flags |= 1u << 30;
    if (!down) flags |= 1u << 31;
    // The time is when the event is translated, and the position is the pointer's last one stored
    // in the window.
    const MSG msg{
        window, message, key, static_cast<LPARAM>(flags), SDL_GetTicks(), window->pointer};
    TheLayer().input.push_back(msg);
}

// Answers from SDL's modifier state at the time of the call, not from the message being handled.
// Either the left or the right key counts, and any key other than these three reads as up.
SHORT GetKeyState(int virtualKey)
{
    const SDL_Keymod mod = SDL_GetModState();
    int held = 0;
    switch (virtualKey) {
    case VK_SHIFT: held = mod & KMOD_SHIFT; break;
    case VK_CONTROL: held = mod & KMOD_CTRL; break;
    case VK_MENU: held = mod & KMOD_ALT; break;
    }
    // The top bit makes the SHORT negative, so callers may test either the bit or the sign. The
    // low toggle bit is not set.
    return held ? static_cast<SHORT>(0x8000) : 0;
}
