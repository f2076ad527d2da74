// The Win32 layer in one process on SDL's offscreen video driver: message order, destruction,
// mouse messages, the update region, exact BitBlt copies and DrawTextA's output, read back from
// the window's screen surface.
#include "bound_resources.h"
#include "layer.h"
#include "system_font.h"
#include "test_bitmaps.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using testbitmaps::Rgb;

// Both globals are shared by all tests here. SetUp resets them only after the window has been
// created and shown, so a test finds just the messages that arrived since then.
std::vector<MSG> received;               // every message the window procedure got
std::function<void(HWND)> paintHandler;  // what WM_PAINT does; null: the default handling

// Records a message before handling it, so a message sent from inside the handling stands after
// the one that caused it. The time and the point are zero because a window procedure is not given
// them.
LRESULT CALLBACK TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({window, message, wParam, lParam, 0, {0, 0}});
    if (message == WM_PAINT && paintHandler) {
        paintHandler(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test a fresh 464 by 481 window that is shown but not yet painted, so its update
// region is not empty at the start. Tests feed it posted messages or SDL events, take messages
// with Get or Next, and read the result from the screen surface.
class Headless : public ::testing::Test {
protected:
    HWND window = nullptr;

    void SetUp() override
    {
        // SDL reads this variable when its video part starts, so it has to be set before the first
        // window is created. The last argument makes it replace a value from the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WNDCLASSA windowClass{CS_HREDRAW | CS_VREDRAW, TestProc, 0, 0, nullptr, nullptr, nullptr,
            nullptr, nullptr, "TestClass"};
        RegisterClassA(&windowClass);  // the second time it fails, as it should
        window = CreateWindowExA(0, "TestClass", "Vexomir", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
            464, 481, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure in SetUp keeps the test body from running without a window.
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ShowWindow(window, SW_SHOWDEFAULT);
        received.clear();
        paintHandler = nullptr;
    }

    void TearDown() override
    {
        // The test's locals are gone by now, and paintHandler may still refer to them, so no
        // WM_PAINT may be dispatched between here and the reset in SetUp. A test that destroyed
        // its window itself only gets FALSE from this call.
        DestroyWindow(window);
        // Leftovers of one test must not reach the next.
        TheLayer().posted.clear();
        TheLayer().input.clear();
        TheLayer().quitPosted = false;
    }

    // GetMessageA with a bound: when no message comes within 10 s, the test fails at once
    // instead of hanging until ctest's timeout.
    static BOOL Get(MSG& msg)
    {
        std::mutex lock;
        std::condition_variable returned;
        bool done = false;
        // The watchdog uses the locals by reference, so it must be joined before this function
        // returns.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> guard(lock);
            // The predicate is tested before waiting too, so a message that came before this
            // thread started waiting is not missed, and a spurious wake-up does not end the wait
            // early.
            if (returned.wait_for(guard, std::chrono::seconds(10), [&] { return done; })) return;
            std::fprintf(stderr, "FAILED: %s: GetMessageA returned nothing within 10 s\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // The main thread is stuck inside GetMessageA and cannot report a failure, so the
            // process is ended from here, without running destructors.
            std::_Exit(1);
        });
        const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
        {
            // Setting done under the lock keeps it from changing between the watchdog's test of it
            // and its wait, where the notification would be lost.
            std::lock_guard<std::mutex> guard(lock);
            done = true;
        }
        returned.notify_one();
        watchdog.join();
        return result;
    }

    // Drops GetMessageA's result, so a caller recognises WM_QUIT only by the message number. Tests
    // that need the result call Get.
    MSG Next()
    {
        MSG msg{};
        Get(msg);
        return msg;
    }

    // Runs the paint the window waits for; nothing else may be queued before it. A paint
    // validates the whole window, so a window still invalid after one would be painted for
    // ever: that fails at once.
    void PaintNow()
    {
        // Does nothing when the window is already valid. After one paint the loop tests the region
        // again, and a second round means that the paint did not validate it.
        for (int paints = 0; !window->update.Empty(); ++paints) {
            ASSERT_EQ(paints, 0) << "the window is still invalid after its paint";
            MSG msg = Next();
            // Posted messages and input come before a paint, so one that is still queued shows up
            // here instead of WM_PAINT.
            ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
            DispatchMessageA(&msg);
        }
    }

    // The surface belongs to the SDL window: callers must not free it, and it is fetched anew on
    // each call.
    SDL_Surface* Screen() { return SDL_GetWindowSurface(window->sdl.get()); }

    Rgb ScreenPixel(int x, int y)
    {
        SDL_Surface* screen = Screen();
        // The pitch is the length of a row in bytes and can be more than the width needs, so the
        // row is found in bytes first and then indexed as 32-bit pixels. This relies on a screen
        // format of four bytes per pixel.
        const auto row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        Rgb c;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], screen->format, &c.r, &c.g, &c.b);
        return c;
    }

    // Writes straight to the surface, past the device context and the update region, so it can
    // colour parts that a paint would not be allowed to touch.
    void FillScreen(Rgb c)
    {
        SDL_FillRect(Screen(), nullptr, SDL_MapRGB(Screen()->format, c.r, c.g, c.b));
    }

    // Compares the whole screen with expected(x, y); reports the first few differences.
    void ExpectScreen(const std::function<Rgb(int, int)>& expected)
    {
        int differences = 0;
        for (int y = 0; y < testbitmaps::height; ++y)
            for (int x = 0; x < testbitmaps::width; ++x) {
                const Rgb want = expected(x, y), got = ScreenPixel(x, y);
                // Only a mismatch reaches the increment, so each one is counted while just the
                // first five are printed. The final check gives the total.
                if (!(want == got) && ++differences <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got.r) << ","
                                  << int(got.g) << "," << int(got.b) << ", expected " << int(want.r)
                                  << "," << int(want.g) << "," << int(want.b);
            }
        EXPECT_EQ(differences, 0);
    }

    // The button argument is used only for button events and the state argument only for motion.
    // For a button event the pressed state follows from its type.
    void PushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 state = 0)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            // The event names its window, because the layer gets only SDL's event and has to find
            // the window from it.
            event.motion.windowID = SDL_GetWindowID(window->sdl.get());
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = state;
        } else {
            event.button.windowID = SDL_GetWindowID(window->sdl.get());
            event.button.button = button;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }
};

// The three are queued in the reverse of the order expected: the motion first, then the posted
// message, then the quit. The order they come out in is therefore the layer's priority, not the
// order of arrival.
TEST_F(Headless, PostedComeBeforeInputThenQuitThenPaint)
{
    PushMouse(SDL_MOUSEMOTION, 10, 20);
    PostMessageA(window, WM_USER, 1, 2);
    PostQuitMessage(3);

    MSG msg{};
    EXPECT_TRUE(Get(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_TRUE(Get(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
    // GetMessageA returns FALSE for WM_QUIT alone, and the exit code given to PostQuitMessage
    // arrives in wParam. The quit is delivered once, so the next call goes on to the paint.
    EXPECT_FALSE(Get(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // The window is still invalid from being created and shown.
    EXPECT_TRUE(Get(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, window);
}

TEST_F(Headless, PaintComesOnlyWhileTheUpdateRegionIsNotEmpty)
{
    bool emptyDuringPaint = false;
    paintHandler = [&](HWND w) {
        PAINTSTRUCT paint;
        BeginPaint(w, &paint);
        emptyDuringPaint = w->update.Empty();  // BeginPaint validated it
        EndPaint(w, &paint);
    };
    PaintNow();
    EXPECT_TRUE(emptyDuringPaint);

    // Rectangles outside the client area or without area add nothing.
    const RECT nothing[] = {{500, 10, 600, 20}, {10, 10, 10, 50}, {-30, -30, 0, 0}};
    for (const RECT& rect : nothing) RedrawWindow(window, &rect, nullptr, RDW_INVALIDATE);
    EXPECT_TRUE(window->update.Empty());

    PostMessageA(window, WM_USER, 0, 0);
    const RECT score{305, 288, 326, 301};
    RedrawWindow(window, &score, nullptr, RDW_INVALIDATE);
    EXPECT_EQ(Next().message, static_cast<UINT>(WM_USER));
    const MSG paint = Next();
    ASSERT_EQ(paint.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&paint);
    EXPECT_TRUE(window->update.Empty());

    // A window procedure that does not paint still has its window validated by default.
    paintHandler = nullptr;
    // Without a handler the message goes to DefWindowProcA. If that left the region as it is,
    // PaintNow would fail in its second round.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    PaintNow();
}

TEST_F(Headless, CloseDestroysAndDropsTheWindowsMessages)
{
    // Takes the paint due since creation out of the way, so that only the messages posted below
    // are left to fetch.
    PaintNow();
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_USER, 0, 0);
    // Belongs to no window, so it has to survive when the messages of the destroyed window are
    // dropped.
    PostMessageA(nullptr, WM_USER + 1, 0, 0);

    const MSG close = Next();
    ASSERT_EQ(close.message, static_cast<UINT>(WM_CLOSE));
    received.clear();
    DispatchMessageA(&close);
    // WM_DESTROY arrived inside the default handling of WM_CLOSE, before dispatch returned.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(LiveWindow(window), nullptr);

    const MSG next = Next();  // the destroyed window's WM_USER is gone
    EXPECT_EQ(next.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(next.hwnd, nullptr);
    received.clear();
    // Dispatching a message for a window that no longer exists returns 0 without calling its
    // procedure, and destroying it again reports failure.
    EXPECT_EQ(DispatchMessageA(&close), 0);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(Headless, MouseMessagesPackThePositionAndStayInsideTheWindow)
{
    PaintNow();
    // Ten events give six messages. The two first motions merge into one at 5, 9, and the drag,
    // the release outside the window and the right button give none. The last motion must still
    // carry wParam 0: the button was let go outside, and the state comes from the motion event
    // itself.
    struct Case {
        Uint32 type;
        int x, y;
        Uint8 button;
        Uint32 state;
    } events[] = {
        {SDL_MOUSEMOTION, 1, 2, 0, 0},
        {SDL_MOUSEMOTION, 5, 9, 0, 0},  // replaces the waiting motion
        {SDL_MOUSEBUTTONDOWN, 300, 400, SDL_BUTTON_LEFT, 0},
        {SDL_MOUSEMOTION, 463, 480, 0, SDL_BUTTON_LMASK},
        {SDL_MOUSEBUTTONUP, 463, 480, SDL_BUTTON_LEFT, 0},
        {SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, 0},
        {SDL_MOUSEMOTION, 600, 10, 0, SDL_BUTTON_LMASK},   // outside: not seen
        {SDL_MOUSEBUTTONUP, 600, 10, SDL_BUTTON_LEFT, 0},  // released outside: not seen
        {SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT, 0},  // only the left button counts
        {SDL_MOUSEMOTION, 7, 8, 0, 0},
    };
    for (const Case& e : events) PushMouse(e.type, e.x, e.y, e.button, e.state);
    struct Expected {
        UINT message;
        WPARAM wParam;
        unsigned x, y;
    } expected[] = {
        {WM_MOUSEMOVE, 0, 5, 9},
        {WM_LBUTTONDOWN, 1, 300, 400},
        {WM_MOUSEMOVE, 1, 463, 480},
        {WM_LBUTTONUP, 0, 463, 480},
        {WM_LBUTTONDOWN, 1, 10, 10},
        {WM_MOUSEMOVE, 0, 7, 8},
    };
    const RECT last{0, 0, 1, 1};  // a paint after the input marks its end
    RedrawWindow(window, &last, nullptr, RDW_INVALIDATE);
    for (const Expected& want : expected) {
        const MSG msg = Next();
        EXPECT_EQ(msg.message, want.message);
        EXPECT_EQ(msg.wParam, want.wParam);
        // The position is packed with x in the low word and y in the high one: 300, 400 becomes
        // 400 * 65536 + 300 = 26214700. Taking it apart again checks LOWORD and HIWORD as well.
        EXPECT_EQ(msg.lParam, MAKELPARAM(want.x, want.y));
        EXPECT_EQ(LOWORD(msg.lParam), want.x);
        EXPECT_EQ(HIWORD(msg.lParam), want.y);
    }
    EXPECT_EQ(Next().message, static_cast<UINT>(WM_PAINT));
}

// Paints the skin the way the program does: the 256-colour image whole, parts of the
// 16-colour one over it.
struct SkinPainter {
    HBITMAP eightBit = LoadBitmapA(nullptr, MAKEINTRESOURCEA(104));
    HBITMAP fourBit = LoadBitmapA(nullptr, MAKEINTRESOURCEA(101));
    HDC memory = CreateCompatibleDC(nullptr);
    RECT* paintedBounds = nullptr;  // receives rcPaint when set

    // The bitmaps can be deleted only because the paint put the memory context's first bitmap
    // back; one that is still selected is refused. The destructor releases the handles, so a
    // painter must not be copied.
    ~SkinPainter()
    {
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_TRUE(DeleteObject(eightBit));
        EXPECT_TRUE(DeleteObject(fourBit));
    }

    void operator()(HWND window) const
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (paintedBounds) *paintedBounds = paint.rcPaint;
        // Selecting returns what was selected before. The context's own first bitmap is kept and
        // put back at the end, which frees the skin bitmaps for deletion.
        HGDIOBJ kept = SelectObject(memory, eightBit);
        EXPECT_NE(kept, nullptr);
        BitBlt(dc, 0, 0, 464, 481, memory, 0, 0, SRCCOPY);
        EXPECT_EQ(SelectObject(memory, fourBit), eightBit);
        BitBlt(dc, 20, 300, 100, 100, memory, 20, 300, SRCCOPY);
        BitBlt(dc, 200, 10, 50, 40, memory, 0, 0, SRCCOPY);         // to another place
        // Only 464 - 440 = 24 columns and 481 - 470 = 11 rows exist from here on, in the source as
        // well as in the window; the rest of the 100 by 100 copy has to be cut off.
        BitBlt(dc, 440, 470, 100, 100, memory, 440, 470, SRCCOPY);  // running off both
        EXPECT_FALSE(DeleteObject(fourBit));                        // still selected
        SelectObject(memory, kept);
        EndPaint(window, &paint);
    }

    // Mirrors the copies above. For the moved part the source position is the distance from its
    // corner, so screen pixel 210, 15 shows pixel 10, 5 of the 16-colour image. The third area
    // needs no upper limits, since ExpectScreen stays inside the image.
    static Rgb Expected(int x, int y)
    {
        if (x >= 20 && x < 120 && y >= 300 && y < 400) return testbitmaps::Pixel4(x, y);
        if (x >= 200 && x < 250 && y >= 10 && y < 50) return testbitmaps::Pixel4(x - 200, y - 10);
        if (x >= 440 && y >= 470) return testbitmaps::Pixel4(x, y);
        return testbitmaps::Pixel8(x, y);
    }
};

TEST_F(Headless, BitBltCopiesBothPaletteDepthsExactly)
{
    SkinPainter painter;
    ASSERT_NE(painter.eightBit, nullptr);
    ASSERT_NE(painter.fourBit, nullptr);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
    // std::ref makes the handler use this very painter. A plain assignment would store a copy,
    // whose destructor would delete the same handles a second time.
    paintHandler = std::ref(painter);
    PaintNow();
    ExpectScreen(SkinPainter::Expected);
}

// Bitmaps stay in the form they were loaded in until something draws into them; then the
// whole image is copied, the drawing lands on the copy, and copies from it stay exact.
TEST_F(Headless, DrawingIntoALoadedBitmapKeepsItsPixels)
{
    HBITMAP eightBit = LoadBitmapA(nullptr, MAKEINTRESOURCEA(104));
    HBITMAP fourBit = LoadBitmapA(nullptr, MAKEINTRESOURCEA(101));
    HDC target = CreateCompatibleDC(nullptr), source = CreateCompatibleDC(nullptr);
    HGDIOBJ keptTarget = SelectObject(target, eightBit), keptSource = SelectObject(source, fourBit);
    // As loaded, both draw from the bytes bound into the executable: there is no copy to hold.
    for (auto [bitmap, id] : {std::pair{eightBit, 104}, {fourBit, 101}}) {
        const BoundResource* bound = FindBoundResource(id);
        ASSERT_NE(bound, nullptr);
        const auto* at = static_cast<const unsigned char*>(bitmap->pixels->pixels);
        EXPECT_TRUE(at >= bound->data && at < bound->data + bound->size) << "resource " << id;
    }
    EXPECT_EQ(eightBit->pixels->format->BytesPerPixel, 1);
    EXPECT_TRUE(BitBlt(target, 20, 300, 100, 100, source, 20, 300, SRCCOPY));
    EXPECT_EQ(eightBit->pixels->format->BytesPerPixel, 4);
    EXPECT_EQ(fourBit->pixels->format->BytesPerPixel, 1) << "a bitmap only read from was converted";
    paintHandler = [&](HWND w) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        BitBlt(dc, 0, 0, 464, 481, target, 0, 0, SRCCOPY);
        EndPaint(w, &paint);
    };
    InvalidateAll(window);
    PaintNow();
    ExpectScreen([](int x, int y) {
        if (x >= 20 && x < 120 && y >= 300 && y < 400) return testbitmaps::Pixel4(x, y);
        return testbitmaps::Pixel8(x, y);
    });
    SelectObject(target, keptTarget);
    SelectObject(source, keptSource);
    EXPECT_TRUE(DeleteDC(target));
    EXPECT_TRUE(DeleteDC(source));
    EXPECT_TRUE(DeleteObject(eightBit));
    EXPECT_TRUE(DeleteObject(fourBit));
}

TEST_F(Headless, DrawingOutsideTheUpdateRegionChangesNothingOnScreen)
{
    // Uses up the full-window paint due since creation; otherwise the whole window would still be
    // invalid and nothing would be clipped.
    PaintNow();
    const Rgb marker{1, 2, 3};
    FillScreen(marker);
    // Two overlapping rectangles and one apart. rcPaint is the box around all three, 10, 10 to
    // 150, 230, but drawing is limited to the rectangles themselves: pixel 90, 100 lies in the box
    // and in none of them, so it keeps the marker colour.
    const RECT invalid[] = {{10, 10, 60, 40}, {30, 20, 80, 50}, {100, 200, 150, 230}};
    for (const RECT& rect : invalid) RedrawWindow(window, &rect, nullptr, RDW_INVALIDATE);
    SkinPainter painter;
    RECT painted{};
    painter.paintedBounds = &painted;
    paintHandler = std::ref(painter);
    PaintNow();
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 10);
    EXPECT_EQ(painted.right, 150);
    EXPECT_EQ(painted.bottom, 230);
    ExpectScreen([&](int x, int y) {
        for (const RECT& r : invalid)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return SkinPainter::Expected(x, y);
        return marker;
    });
}

TEST(SystemFont, Windows1252BytesHaveTheirGlyphs)
{
    // A glyph is 16 bytes, one per row from the top, with bit 0x80 as the leftmost pixel. Row 7 of
    // 'A' is 0x7E, which sets columns 1 to 6 and makes its crossbar.
    struct Case {
        unsigned char byte;
        unsigned char rows[16];
    } cases[] = {
        {'A', {0, 0, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x42, 0, 0, 0, 0}},
        {0x80,
            {0, 0, 0, 0x1C, 0x22, 0x40, 0xF8, 0x40, 0xF8, 0x40, 0x22, 0x1C, 0, 0, 0,
                0}},  // euro sign
        {0xE9,
            {0, 0, 0x08, 0x10, 0, 0x3C, 0x42, 0x42, 0x7E, 0x40, 0x40, 0x3C, 0, 0, 0,
                0}},  // e acute
        {'\t', {0}},  // controls are blank
    };
    for (const Case& c : cases)
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(systemFontGlyphs[c.byte][row], c.rows[row])
                << "byte " << int(c.byte) << " row " << row;
    // The five bytes without a character share the replacement glyph.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(0, memcmp(systemFontGlyphs[undefined], systemFontGlyphs[0x81], 16));
    // The replacement glyph has to be visible, or text with such bytes would look like spaces.
    EXPECT_NE(0, memcmp(systemFontGlyphs[0x81], systemFontGlyphs[' '], 16));
}

// A glyph expected at a place, with its '&' underline or not.
struct Cell {
    // The byte is unsigned because it indexes systemFontGlyphs; x and y are the cell's top left
    // corner in window coordinates.
    unsigned char byte;
    int x, y;
    bool underlined = false;
};

// One DrawTextA call and the glyph cells it should leave. The cells are listed before clipping and
// may reach beyond rect; the comparison cuts them off there.
struct TextCase {
    const char* name;
    const char* text;
    UINT format;
    RECT rect;
    std::vector<Cell> cells;
};

// Places one line of text at the fixed advance of 8 pixels, so the third character stands at x +
// 16. The cast keeps bytes above 0x7F from becoming negative indexes.
std::vector<Cell> Row(const char* text, int x, int y)
{
    std::vector<Cell> cells;
    for (int i = 0; text[i]; ++i)
        cells.push_back({static_cast<unsigned char>(text[i]), x + 8 * i, y});
    return cells;
}

std::vector<Cell> Rows(std::vector<Cell> a, const std::vector<Cell>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// DT_VCENTER works only together with DT_SINGLELINE, so the text in the cases below still starts
// at the top of its rectangle.
const UINT programFlags = DT_NOPREFIX | DT_WORDBREAK | DT_VCENTER;

// In 72 pixels "one two" takes 7 * 8 = 56 and the whole text 104, so it breaks before "three" and
// the space at the break is dropped. The ten-letter word needs 80 of 44 pixels, is not split, and
// is cut at the edge. In the case clipped below, the second line starts at 21 and the rectangle
// ends at 25, so four of its pixel rows remain.
const TextCase textCases[] = {
    {"title and category", "HI \xC9\x80\nsecond\n", programFlags, {115, 208, 430, 240},
        Rows(Row("HI \xC9\x80", 115, 208), Row("second", 115, 224))},
    {"wraps at spaces", "one two three", programFlags, {0, 0, 72, 48},
        Rows(Row("one two", 0, 0), Row("three", 0, 16))},
    {"a long word runs to the edge", "abcdefghij klm", programFlags, {0, 0, 44, 48},
        Rows(Row("abcdefghij", 0, 0), Row("klm", 0, 16))},
    {"clipped below", "ab\ncd", programFlags, {5, 5, 100, 25},
        Rows(Row("ab", 5, 5), Row("cd", 5, 21))},
    {"CR LF is one break", "ab\r\ncd", programFlags, {0, 100, 100, 148},
        Rows(Row("ab", 0, 100), Row("cd", 0, 116))},
    {"no wrapping without DT_WORDBREAK", "one two three", DT_NOPREFIX, {0, 0, 72, 48},
        Row("one two three", 0, 0)},
    {"prefixes without DT_NOPREFIX", "&Save a&&b", DT_WORDBREAK, {0, 0, 200, 16},
        {{'S', 0, 0, true}, {'a', 8, 0}, {'v', 16, 0}, {'e', 24, 0}, {' ', 32, 0}, {'a', 40, 0},
            {'&', 48, 0}, {'b', 56, 0}}},
    {"DT_NOPREFIX keeps '&'", "&Save", programFlags, {0, 0, 200, 16}, Row("&Save", 0, 0)},
};

TEST_F(Headless, DrawTextAWrapsBreaksAndClips)
{
    PaintNow();
    const Rgb ink{255, 255, 17}, paper{0, 0, 0};
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.name);
        FillScreen(paper);
        // Set anew for each case, since it captures that case by reference. TRANSPARENT keeps the
        // glyph cells' background as FillScreen left it.
        paintHandler = [&](HWND w) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(w, &paint);
            HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
            EXPECT_NE(font, nullptr);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(ink.r, ink.g, ink.b));
            // DrawTextA takes a rectangle it may write to, so it gets a copy and the constant
            // table stays as it is. The length -1 means that the text ends at its zero.
            RECT rect = c.rect;
            DrawTextA(dc, c.text, -1, &rect, c.format);
            SelectObject(dc, font);
            EndPaint(w, &paint);
        };
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
        PaintNow();
        ExpectScreen([&](int x, int y) {
            // Clipping comes first: outside the rectangle even a pixel that belongs to a listed
            // cell must stay paper.
            if (x < c.rect.left || x >= c.rect.right || y < c.rect.top || y >= c.rect.bottom)
                return paper;
            for (const Cell& cell : c.cells) {
                if (x < cell.x || x >= cell.x + 8 || y < cell.y || y >= cell.y + 16) continue;
                const int row = y - cell.y;
                // Shifting 0x80 right by the column picks that column's bit of the glyph row. The
                // underline of a prefixed letter fills row 14 over the full 8 pixels, whatever the
                // glyph has there.
                const bool set = (cell.underlined && row == 14)
                    || (systemFontGlyphs[cell.byte][row] & (0x80 >> (x - cell.x)));
                return set ? ink : paper;
            }
            return paper;
        });
    }
}

// UTF-8 to the window's code page (Windows-1252) through UTF-16 and back, as the program shows
// a path: characters the code page lacks and bytes that are not UTF-8 become the default one.
TEST(CodePages, Utf8ToTheAnsiCodePageAndBack)
{
    // The euro sign takes three bytes in UTF-8 and the single byte 0x80 in Windows-1252. A
    // character replaced by '?' is lost for good, so the way back gives '?' and not the original.
    const struct {
        std::string utf8, ansi;
        bool defaulted;
        std::string back;  // UTF-8 again, from the ANSI bytes
    } cases[] = {
        {"vote.txt", "vote.txt", false, "vote.txt"},
        {"M\xC3\xBCller \xE2\x82\xAC", "M\xFCller \x80", false, "M\xC3\xBCller \xE2\x82\xAC"},
        {"v\xD0\x96", "v?", true, "v?"},          // Cyrillic: not in the code page
        {"\xF0\x9F\x8E\xB5!", "?!", true, "?!"},  // outside the BMP: one character, one '?'
        {"a\xFF"
         "b",
            "a?b", true, "a?b"},  // not UTF-8
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        const int size = static_cast<int>(c.utf8.size());
        // A null buffer of size 0 asks for the length needed, and the second call must then fill
        // exactly that many. The sizes are passed explicitly, so no terminating zero is counted or
        // written.
        const int wideSize = MultiByteToWideChar(CP_UTF8, 0, c.utf8.data(), size, nullptr, 0);
        std::vector<WCHAR> wide(static_cast<size_t>(wideSize));
        ASSERT_EQ(
            MultiByteToWideChar(CP_UTF8, 0, c.utf8.data(), size, wide.data(), wideSize), wideSize)
            << c.utf8;
        BOOL defaulted = FALSE;
        // Both the measuring call and the converting call are given the flag; it is checked after
        // the second. The character outside the BMP is two UTF-16 units here, yet it must become a
        // single '?'.
        const int ansiSize = WideCharToMultiByte(
            CP_ACP, 0, wide.data(), wideSize, nullptr, 0, nullptr, &defaulted);
        std::string ansi(static_cast<size_t>(ansiSize), '\0');
        ASSERT_EQ(WideCharToMultiByte(
                      CP_ACP, 0, wide.data(), wideSize, ansi.data(), ansiSize, nullptr, &defaulted),
            ansiSize)
            << c.utf8;
        EXPECT_EQ(ansi, c.ansi) << c.utf8;
        EXPECT_EQ(defaulted, c.defaulted ? TRUE : FALSE) << c.utf8;

        const int backWide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiSize, nullptr, 0);
        std::vector<WCHAR> again(static_cast<size_t>(backWide));
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiSize, again.data(), backWide);
        // For UTF-8 output both default-character arguments have to be null, as the check near the
        // end shows.
        const int backSize
            = WideCharToMultiByte(CP_UTF8, 0, again.data(), backWide, nullptr, 0, nullptr, nullptr);
        std::string back(static_cast<size_t>(backSize), '\0');
        WideCharToMultiByte(
            CP_UTF8, 0, again.data(), backWide, back.data(), backSize, nullptr, nullptr);
        EXPECT_EQ(back, c.back) << c.utf8;
    }
    // A terminated string counts its zero; a buffer too small takes nothing; UTF-8 takes no
    // default character.
    WCHAR small[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
    const WCHAR text[] = {u'a', 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, "?", nullptr), 0);
    EXPECT_EQ(MultiByteToWideChar(1251, 0, "a", 1, nullptr, 0), 0);  // no other code page
}

}  // namespace
