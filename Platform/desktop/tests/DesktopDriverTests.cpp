/*
 * Drives simulated mouse and keyboard input against a desktop of virtual windows and checks what
 * it hits, where windows end up and which events are raised. The fixture installs a WinEvent hook
 * that appends to the global `g_events`, and the tests compare that list with the expected
 * sequence. The hook is out of context, so events and posted messages arrive only when a test
 * pumps its message queue; each check on them must come after a pump. Tests that refuse foreground
 * changes switch the refusal off again before they end.
 */
#include "Platform/desktop/DesktopDriver.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/WinEventHooks.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/desktop/WindowZOrder.h"
#include "Platform/desktop/tests/VirtualDesktopFixture.h"

#include <gtest/gtest.h>

namespace DesktopTests {
namespace {

using namespace Platform;
namespace Driver = Platform::DesktopDriver;

// The defaulted comparison lets whole event lists be checked with one `EXPECT_EQ`, order included.
struct Event {
    DWORD event;
    HWND hwnd;
    bool operator==(const Event&) const = default;
};
// A WinEvent callback is a plain function with no user pointer, so what it records has to live in
// a global.
std::vector<Event> g_events;
void RecordEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) { g_events.push_back({event, hwnd}); }

class DesktopDriverTest : public VirtualDesktopTest {
protected:
    DesktopDriverTest()
    {
        // Clears first, so events left by an earlier test can't be counted in this one.
        g_events.clear();
        // The range runs from the foreground event to the location change and so takes in the
        // start and end of a move loop, which lie between them. Events from this process's own
        // windows are skipped.
        hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_OBJECT_LOCATIONCHANGE, nullptr, &RecordEvent, 0, 0,
                                WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    }
    ~DesktopDriverTest() override
    {
        // Unhooks before clearing, so nothing is added to the list afterwards.
        UnhookWinEvent(hook_);
        g_events.clear();
    }

    // What the hooks saw, without the foreground change of the press.
    static std::vector<Event> MoveSizeEvents()
    {
        MSG message;
        // Out-of-context events are delivered while the thread handles messages; without this loop
        // the list could still be missing some.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&message);
        }
        std::vector<Event> events;
        for (const Event& e : g_events) {
            if (e.event != EVENT_SYSTEM_FOREGROUND) {
                events.push_back(e);
            }
        }
        return events;
    }

    // The top bit of the 16-bit answer means the key is down now. Converting to unsigned first
    // keeps sign extension out of the test. 0x01 is the left mouse button.
    static bool ButtonDown() { return (static_cast<unsigned short>(GetAsyncKeyState(0x01)) & 0x8000u) != 0; }

    static RECT RectOf(HWND hwnd)
    {
        // Zeroed, so a failed call leaves an empty rectangle for the comparison and not stray
        // values.
        RECT rect{};
        EXPECT_TRUE(GetWindowRect(hwnd, &rect));
        return rect;
    }

    HWINEVENTHOOK hook_ = nullptr;
};

TEST_F(DesktopDriverTest, ADragByTheCaptionMovesTheWindowWithTheEventsOfAMoveLoop)
{
    // Notepad {100, 100, 900, 700}: the top 8 pixels are its sizing border, the caption below.
    const Driver::Outcome pressed = Driver::Press(400, 115);
    EXPECT_EQ(pressed.hit, Driver::Hit::Caption);
    EXPECT_EQ(pressed.window, notepad_);
    EXPECT_TRUE(ButtonDown());
    EXPECT_EQ(GetForegroundWindow(), notepad_) << "the press activates it";
    std::vector<HWND> order;
    for (const auto& w : TopLevelWindowsInZOrder()) {
        // Limits the order to three windows, so others on the desktop don't affect the comparison.
        if (w.hwnd == notepad_ || w.hwnd == dialog_ || w.hwnd == hung_) {
            order.push_back(w.hwnd);
        }
    }
    EXPECT_EQ(order, (std::vector<HWND>{dialog_, notepad_, hung_})) << "its owned dialog stays above it";

    EXPECT_EQ(Driver::Move(450, 165).hit, Driver::Hit::Caption);
    EXPECT_TRUE(ButtonDown());
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 450);
    EXPECT_EQ(cursor.y, 165);
    // The pointer went 50 right and 50 down from the press at (400, 115), and the rectangle
    // follows by the same offset with its size unchanged.
    EXPECT_EQ(RectOf(notepad_), (RECT{150, 150, 950, 750}));

    EXPECT_EQ(Driver::Release(600, 215).hit, Driver::Hit::Caption);
    EXPECT_FALSE(ButtonDown());
    // The release moves the window too. Measured from the press it is 200 right and 100 down, so
    // {100, 100, 900, 700} becomes {300, 200, 1100, 800}.
    EXPECT_EQ(RectOf(notepad_), (RECT{300, 200, 1100, 800}));
    EXPECT_EQ(CurrentDesktop()->FindWindow(reinterpret_cast<std::uintptr_t>(notepad_))->rect,
              (RECT{300, 200, 1100, 800}))
        << "written back for the other processes";

    // One location change belongs to the `Move` and the other to the `Release`, which moves the
    // window a last time before the loop ends.
    const std::vector<Event> expected{{EVENT_SYSTEM_MOVESIZESTART, notepad_},
                                      {EVENT_OBJECT_LOCATIONCHANGE, notepad_},
                                      {EVENT_OBJECT_LOCATIONCHANGE, notepad_},
                                      {EVENT_SYSTEM_MOVESIZEEND, notepad_}};
    EXPECT_EQ(MoveSizeEvents(), expected);
}

TEST_F(DesktopDriverTest, BorderPressesSizeTheWindowFromTheirEdgeWithinItsTrackSizes)
{
    struct Case {
        const char* name;
        POINT press;
        POINT release;
        RECT after;
    };
    // Notepad {100, 100, 900, 700}, at least 500 x 400.
    const Case cases[] = {
        {"right edge", {897, 400}, {997, 380}, {100, 100, 1000, 700}},
        {"bottom-left corner", {102, 698}, {52, 748}, {50, 100, 900, 750}},
        {"left edge held at the minimum width", {101, 400}, {700, 400}, {400, 100, 900, 700}},
        {"top edge", {500, 101}, {500, 151}, {100, 150, 900, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the window back before each case, because the expected rectangles all start from
        // {100, 100, 900, 700}.
        ASSERT_TRUE(SetWindowPos(notepad_, nullptr, 100, 100, 800, 600, SWP_NOZORDER));
        EXPECT_EQ(Driver::Press(c.press.x, c.press.y).hit, Driver::Hit::Border);
        EXPECT_EQ(Driver::Release(c.release.x, c.release.y).hit, Driver::Hit::Border);
        EXPECT_EQ(RectOf(notepad_), c.after);
    }
}

TEST_F(DesktopDriverTest, PressesThatStartNoLoopMoveNothingAndRaiseNoMoveEvents)
{
    // A dialog's client area, a hung window's border, the bare second monitor.
    EXPECT_EQ(Driver::Click(500, 500).hit, Driver::Hit::Nothing);
    // Each spot is clicked once for the hit and once for the window, which also shows that a
    // repeated click gives no move loop.
    EXPECT_EQ(Driver::Click(500, 500).window, dialog_);
    EXPECT_EQ(Driver::Click(50, 2).window, hung_);
    EXPECT_EQ(Driver::Click(50, 2).hit, Driver::Hit::Nothing);
    EXPECT_EQ(Driver::Click(3000, 900).hit, Driver::Hit::Nothing);
    EXPECT_EQ(Driver::Click(3000, 900).window, nullptr);
    EXPECT_EQ(RectOf(notepad_), (RECT{100, 100, 900, 700}));
    // The helper leaves out foreground events, so a click that activates a window doesn't fail
    // this check.
    EXPECT_TRUE(MoveSizeEvents().empty());
    EXPECT_FALSE(ButtonDown());
}

TEST_F(DesktopDriverTest, APressWhilePressedAndAReleaseWithoutOneAreRefused)
{
    // With no button held, a release is refused while a move is accepted as plain pointer travel.
    EXPECT_EQ(Driver::Release(10, 10).hit, Driver::Hit::Refused);
    EXPECT_EQ(Driver::Move(10, 10).hit, Driver::Hit::Nothing) << "a hover";
    (void)Driver::Press(400, 115);
    // The refused second press must leave the first one running: the release after it still
    // reports the caption.
    EXPECT_EQ(Driver::Press(500, 500).hit, Driver::Hit::Refused);
    EXPECT_EQ(Driver::Release(400, 115).hit, Driver::Hit::Caption);
}

TEST_F(DesktopDriverTest, AClickOnOurWindowReachesItsProcedureInClientCoordinatesAboveOtherWindows)
{
    RegisterClassWith("DriverTarget");
    // Created with no size and not visible; the `SetWindowPos` below gives it its rectangle and
    // shows it.
    HWND own = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, "DriverTarget", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(SetWindowPos(own, HWND_TOPMOST, 200, 150, 300, 200, SWP_SHOWWINDOW));

    const Driver::Outcome clicked = Driver::Click(250, 170); // over Notepad's caption
    EXPECT_EQ(clicked.hit, Driver::Hit::OwnWindow);
    EXPECT_EQ(clicked.window, own);
    MSG message;
    // The click's messages are queued, so they have to be dispatched before the window procedure
    // has anything to report.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    const auto down = ReceivedOf(WM_LBUTTONDOWN);
    const auto up = ReceivedOf(WM_LBUTTONUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(down[0].hwnd, own);
    // Client coordinates: screen (250, 170) less the window's corner (200, 150) is (50, 20), with
    // x in the low word and y in the high word.
    EXPECT_EQ(down[0].lParam, MAKELPARAM(50, 20));
    EXPECT_EQ(up[0].lParam, MAKELPARAM(50, 20));
    EXPECT_TRUE(MoveSizeEvents().empty()) << "Notepad below was not touched";

    ShowWindow(own, SW_HIDE);
    // The same point as before, so only the window's visibility has changed between the two
    // clicks.
    EXPECT_EQ(Driver::Click(250, 170).hit, Driver::Hit::Nothing) << "a hidden window is not hit; Notepad's client is";
    DestroyWindow(own);
}

TEST_F(DesktopDriverTest, AKeyGoesToOurForegroundWindowAsADownThenAnUpAndNotToAnotherApplicationsWindow)
{
    RegisterClassWith("KeyTarget");
    HWND own = CreateWindowEx(WS_EX_TOPMOST, "KeyTarget", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(SetWindowPos(own, HWND_TOPMOST, 0, 0, 100, 100, SWP_SHOWWINDOW));
    // Keys go to the foreground window, so it must be ours before the press.
    ASSERT_TRUE(SetForegroundWindow(own));

    const Driver::Outcome pressed = Driver::Key(0x1B);
    EXPECT_EQ(pressed.hit, Driver::Hit::OwnWindow);
    EXPECT_EQ(pressed.window, own);
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(0x1B)) & 0x8000u, 0u) << "let go again";
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    const auto down = ReceivedOf(WM_KEYDOWN);
    const auto up = ReceivedOf(WM_KEYUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(down[0].hwnd, own);
    EXPECT_EQ(down[0].wParam, WPARAM{0x1B});
    // The low word is the repeat count, 1, and bits 16 to 23 hold the scan code, also 1.
    EXPECT_EQ(down[0].lParam, LPARAM{0x00010001}) << "one press of scan code 1";
    // Adds bit 30, the key was down before, and bit 31, it is being released. The cast to 32 bits
    // drops any sign extension of a wider `LPARAM`.
    EXPECT_EQ(static_cast<std::uint32_t>(up[0].lParam), 0xC0010001u) << "was down, now up";
    DestroyWindow(own);

    ASSERT_TRUE(SetForegroundWindow(notepad_));
    EXPECT_EQ(Driver::Key('A').hit, Driver::Hit::Nothing) << "Notepad's input, not ours";
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    // The one key-down is the earlier press sent to our window; the key typed while Notepad was in
    // front added none.
    EXPECT_EQ(ReceivedOf(WM_KEYDOWN).size(), 1u);
    // 0 and 255 lie just outside the virtual-key codes, which run from 1 to 254.
    EXPECT_EQ(Driver::Key(0).hit, Driver::Hit::Refused);
    EXPECT_EQ(Driver::Key(255).hit, Driver::Hit::Refused);
}

TEST_F(DesktopDriverTest, BringingAWindowToTheFrontRaisesOneForegroundEvent)
{
    ASSERT_TRUE(SetForegroundWindow(legacy_));
    ASSERT_TRUE(SetForegroundWindow(legacy_)); // already in front: no change
    // While refused, the call must fail and also leave no event behind; the single expected event
    // below covers both this and the repeated call.
    SetForegroundRefusedForTest(true);
    EXPECT_FALSE(SetForegroundWindow(notepad_));
    SetForegroundRefusedForTest(false);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    // Reads `g_events` directly, since `MoveSizeEvents` would filter out the very event under
    // test.
    EXPECT_EQ(g_events, (std::vector<Event>{{EVENT_SYSTEM_FOREGROUND, legacy_}}));
}

TEST_F(DesktopDriverTest, FrontBringsTheWindowOfThatTitleToTheTopAndForegroundWithItsEvent)
{
    struct Case {
        const char* title;
        HWND expected;
    };
    // Exact titles win over a topmost window that only holds the text; no child, no empty title.
    const Case cases[] = {{"Legacy", legacy_}, {"Notepad", notepad_}, {"Slow to answer", slow_},
                          {"Untitled - Notepad", notepad_}, {"Nowhere", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison sees only the events of that one call.
        g_events.clear();
        const HWND before = GetForegroundWindow();
        EXPECT_EQ(Driver::Front(c.title), c.expected) << c.title;
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&message);
        }
        if (c.expected == nullptr) {
            // A title that matches nothing must leave both the foreground window and the event
            // list as they were.
            EXPECT_EQ(GetForegroundWindow(), before) << c.title;
            EXPECT_TRUE(g_events.empty()) << c.title;
            continue;
        }
        EXPECT_EQ(GetForegroundWindow(), c.expected) << c.title;
        EXPECT_EQ(g_events, (std::vector<Event>{{EVENT_SYSTEM_FOREGROUND, c.expected}})) << c.title;
        // Above every other window of its band but the ones it owns.
        const auto desktop = CurrentDesktop();
        const auto key = reinterpret_cast<std::uintptr_t>(c.expected);
        // The list runs from the top down, so the windows visited before the match are those above
        // it. Each must be a child, owned by the target or topmost.
        for (const DesktopWindow& w : desktop->windows) {
            if (w.handle == key) {
                break;
            }
            EXPECT_TRUE(w.parent != 0 || w.owner == key || (w.exStyle & WS_EX_TOPMOST) != 0)
                << c.title << " is below " << w.title;
        }
    }
    SetForegroundRefusedForTest(true);
    // Legacy exists and isn't in front at this point, so the null comes from the refusal and not
    // from a failed search.
    EXPECT_EQ(Driver::Front("Legacy"), nullptr) << "the system refuses the change";
    SetForegroundRefusedForTest(false);
}

} // namespace
} // namespace DesktopTests
