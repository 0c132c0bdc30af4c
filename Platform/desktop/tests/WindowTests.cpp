/*
 * Drives the windowing calls as an application would and compares what the window procedures were
 * sent, what the calls returned and which last error they left. Each test begins with "TestClass"
 * registered by the fixture; its procedure records every message it gets, and the tests read that
 * record back to check order and routing. Where a return value alone can't tell success from
 * failure, the last error is cleared first, so that a code found afterwards belongs to the call
 * under test. Later tests cover thread ownership, placement, the foreground window, the operation
 * log and a full process reset.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/HotKeys.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Timers.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Platform;
using namespace DesktopTests;

namespace {

class WindowTest : public DesktopTest {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its class.
    void SetUp() override { ASSERT_NE(RegisterClassWith("TestClass"), 0); }
};

// Records before it answers, so the refused creation can still be compared message by message.
// WM_NCCREATE takes the default path: creation must get as far as WM_CREATE for the -1 to count.
LRESULT RefuseCreateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record(hwnd, message, wParam, lParam);
    return message == WM_CREATE ? -1 : DefWindowProc(hwnd, message, wParam, lParam);
}

// Where SubclassProc passes its messages on. It must be set before SubclassProc is installed,
// because the first message after that is already called through it.
WNDPROC g_original = nullptr;

// Records under its own tag before forwarding, so its entry comes ahead of the original
// procedure's. The 100 added to each result shows the sender which procedure answered.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record(hwnd, message, wParam, lParam, "subclass");
    return CallWindowProc(g_original, hwnd, message, wParam, lParam) + 100;
}

} // namespace

// The parent hears WM_DESTROY while its child still exists, and WM_NCDESTROY only once the child
// has had both of its own.
TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    int marker = 0;
    HWND parent = CreateTestWindow("TestClass", nullptr, 0, "Parent", &marker);
    ASSERT_NE(parent, nullptr);
    HWND child = CreateTestWindow("TestClass", parent, WS_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetWindowLongPtr(parent, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));

    ASSERT_TRUE(DestroyWindow(parent));

    // Pairs of window and message, since the two windows' messages interleave and the order
    // between them is what counts.
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Received& r : ReceivedMessages()) {
        seen.emplace_back(r.hwnd, r.message);
    }
    std::vector<std::pair<HWND, UINT>> expected{
        {parent, WM_NCCREATE}, {parent, WM_CREATE},  {child, WM_NCCREATE},    {child, WM_CREATE},
        {parent, WM_DESTROY},  {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, CreationFailuresNameTheirCause)
{
    // Gives a handle that was valid once, for the case of a parent that is gone.
    HWND gone = CreateTestWindow("TestClass");
    ASSERT_TRUE(DestroyWindow(gone));
    struct Case {
        const char* what;
        const char* className;
        HWND parent;
        DWORD style;
        DWORD error;
    };
    // HWND_MESSAGE is no window that a WS_CHILD window could sit in, so it fails with the same
    // error as having no parent.
    const Case cases[] = {
        {"unknown class", "NoSuchClass", nullptr, 0, ERROR_CANNOT_FIND_WND_CLASS},
        {"parent that is gone", "TestClass", gone, 0, ERROR_INVALID_WINDOW_HANDLE},
        {"child without parent", "TestClass", nullptr, WS_CHILD, ERROR_TLW_WITH_WSCHILD},
        {"message-only child", "TestClass", HWND_MESSAGE, WS_CHILD, ERROR_TLW_WITH_WSCHILD},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateTestWindow(c.className, c.parent, c.style), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST_F(WindowTest, WmCreateAnsweringMinusOneLeavesNoWindow)
{
    // The class needs its own procedure: the fixture's would let the creation through.
    ASSERT_NE(RegisterClassWith("Refusing", RefuseCreateProc), 0);
    EXPECT_EQ(CreateTestWindow("Refusing", nullptr, 0, "Refused"), nullptr);
    EXPECT_EQ(FindWindow("Refusing", std::nullopt), nullptr);
    // Messages alone are enough here: the failed creation gave back no handle to compare, and no
    // other window was made. The refused window still gets its WM_DESTROY and WM_NCDESTROY, so a
    // procedure can release there what it set up in WM_NCCREATE.
    std::vector<UINT> messages;
    for (const Received& r : ReceivedMessages()) {
        messages.push_back(r.message);
    }
    EXPECT_EQ(messages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, ClassNamesAreRegisteredOnceIgnoringCase)
{
    SetLastError(0);
    // Collides with the fixture's "TestClass", which differs only in case.
    EXPECT_EQ(RegisterClassWith("TESTCLASS"), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(RegisterClassWith("NoProcedure", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HWND hwnd = CreateTestWindow("testclass");
    ASSERT_NE(hwnd, nullptr);
    // The class keeps the spelling it was registered with, not the one passed at creation.
    EXPECT_EQ(GetClassName(hwnd), "TestClass");
}

TEST_F(WindowTest, FindWindowSkipsMessageOnlyWindowsAndIgnoresCase)
{
    ASSERT_NE(RegisterClassWith("OtherClass"), 0);
    // Two top-level windows share the title "Main" but not the class, so a search by title alone
    // has to choose. The message-only window and the child have titles of their own, which shows
    // that a miss comes from their kind and not from a clash of names.
    HWND main = CreateTestWindow("TestClass", nullptr, 0, "Main");
    HWND hidden = CreateTestWindow("TestClass", HWND_MESSAGE, 0, "Hidden");
    HWND other = CreateTestWindow("OtherClass", nullptr, 0, "Main");
    HWND child = CreateTestWindow("OtherClass", main, WS_CHILD, "Inner");
    struct Case {
        std::optional<std::string_view> className;
        std::optional<std::string_view> title;
        HWND expected;
    };
    const Case cases[] = {
        {"testclass", std::nullopt, main},
        {std::nullopt, "MAIN", other}, // the newest of two
        {"OtherClass", "main", other},
        {"TestClass", "Hidden", nullptr},
        {"OtherClass", "Inner", nullptr},
        {"NoSuchClass", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindWindow(c.className, c.title), c.expected)
            << c.className.value_or("*") << " / " << c.title.value_or("*");
    }
    // The windows FindWindow passes over are found when their parent is named: HWND_MESSAGE for
    // message-only windows, the window itself for its children.
    EXPECT_EQ(FindWindowEx(HWND_MESSAGE, nullptr, "TestClass", std::nullopt), hidden);
    EXPECT_EQ(FindWindowEx(main, nullptr, std::nullopt, "inner"), child);
    // The search goes on behind `other`, so the older of the two "Main" windows comes next.
    EXPECT_EQ(FindWindowEx(nullptr, other, std::nullopt, "Main"), main);
}

TEST_F(WindowTest, SubclassProcedureSeesMessagesFirstAndCanBeRemoved)
{
    HWND hwnd = CreateTestWindow("TestClass");
    // Kept before the swap, so that SubclassProc has something to call from its first message on.
    g_original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    ASSERT_EQ(g_original, &RecordingProc);
    LONG_PTR previous = SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&RecordingProc));

    // The original procedure answers 2 and the subclass makes it 102. Both leave an entry, the
    // tagged one first.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 1, 0), 2 + 100);
    auto received = ReceivedOf(WM_USER + 1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].tag, "subclass");
    EXPECT_EQ(received[1].tag, "");

    // Handing back the earlier value takes the subclass out: the next message has one entry and a
    // plain 2.
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_WNDPROC, previous), reinterpret_cast<LONG_PTR>(&SubclassProc));
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 2, 1, 0), 2);
    EXPECT_EQ(ReceivedOf(WM_USER + 2).size(), 1u);

    // A null procedure is refused and the one in place stays, so the window can still answer
    // messages.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_WNDPROC, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_WNDPROC), previous);
}

TEST_F(WindowTest, WindowLongValuesAndTheirFailures)
{
    HWND hwnd = CreateTestWindow("TestClass", nullptr, WS_POPUP);
    HWND gone = CreateTestWindow("TestClass");
    DestroyWindow(gone);

    // The previous value is 0 on a fresh window and 0 is also the failure result, so only the last
    // error tells them apart.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetLastError(), 0u) << "success with a previous value of 0 leaves the last error alone";
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, 99), 1234);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_STYLE), static_cast<LONG_PTR>(WS_POPUP));

    struct Case {
        HWND hwnd;
        int index;
        DWORD error;
    };
    // Index 4 would reach into extra window bytes and -2 is no defined offset. The destroyed
    // window is asked for a valid index, so its failure can only come from the handle.
    const Case cases[] = {{hwnd, 4, ERROR_INVALID_INDEX}, {hwnd, -2, ERROR_INVALID_INDEX},
                          {gone, GWLP_USERDATA, ERROR_INVALID_WINDOW_HANDLE}};
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtr(c.hwnd, c.index), 0) << c.index;
        EXPECT_EQ(GetLastError(), c.error) << c.index;
        SetLastError(0);
        EXPECT_EQ(SetWindowLongPtr(c.hwnd, c.index, 5), 0) << c.index;
        EXPECT_EQ(GetLastError(), c.error) << c.index;
    }
}

// The owner thread creates the window and then waits, which keeps the window alive while this
// thread looks at it from outside.
TEST_F(WindowTest, AWindowBelongsToItsThreadAndEndsWithIt)
{
    std::promise<std::pair<HWND, DWORD>> created;
    std::promise<void> release;
    auto createdFuture = created.get_future();
    // Between here and the join only EXPECT is used: a fatal assertion would return with the
    // thread still joinable, and destroying such a thread object ends the program.
    std::thread owner([&created, releaseFuture = release.get_future()]() mutable {
        HWND hwnd = CreateTestWindow("TestClass", nullptr, 0, "Owned");
        created.set_value({hwnd, GetCurrentThreadId()});
        releaseFuture.wait();
    });
    // Blocks until the window exists, so the checks below can't run ahead of the creation.
    auto [hwnd, ownerThread] = createdFuture.get();

    DWORD processId = 0;
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, &processId), ownerThread);
    EXPECT_NE(ownerThread, GetCurrentThreadId());
    EXPECT_EQ(processId, static_cast<DWORD>(getpid()));
    SetLastError(0);
    // Another thread may look at the window but not destroy it; the refusal leaves it as it was.
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(hwnd));

    // Nobody calls DestroyWindow with success: the window goes because its thread ends, and the
    // join makes sure that has happened before the checks.
    release.set_value();
    owner.join();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(FindWindow(std::nullopt, "Owned"), nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), 0u);
}

TEST_F(WindowTest, DefaultProcedureDestroysOnClose)
{
    HWND hwnd = CreateTestWindow("TestClass");
    // Sent rather than posted, so the window has been destroyed by the time the call returns.
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(MessagesOf(hwnd, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, TextRectangleAndVisibility)
{
    HWND hwnd = CreateWindowEx(0, "TestClass", "Écran", WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
    EXPECT_EQ(GetWindowText(hwnd), "Écran");
    EXPECT_TRUE(SetWindowText(hwnd, "Bildschirm"));
    EXPECT_EQ(GetWindowText(hwnd), "Bildschirm");
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    // Position and size become edges: 10 + 300 = 310 and 20 + 200 = 220.
    EXPECT_EQ(rect, (RECT{10, 20, 310, 220}));

    EXPECT_TRUE(IsWindowVisible(hwnd));
    // ShowWindow returns whether the window was visible before, not whether it succeeded: hiding a
    // visible window gives TRUE, showing a hidden one FALSE.
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(WindowTest, MinimisingRestoringAndPlacement)
{
    HWND hwnd = CreateTestWindow("TestClass");
    EXPECT_FALSE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(OpenIcon(hwnd));
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));

    WINDOWPLACEMENT placement;
    // The normal position takes effect even while minimised: the window is iconic, yet its
    // rectangle is the one given here.
    placement.showCmd = SW_SHOWMINIMIZED;
    placement.rcNormalPosition = RECT{-10, 5, 90, 55};
    EXPECT_TRUE(SetWindowPlacement(hwnd, &placement));
    EXPECT_TRUE(IsIconic(hwnd));
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    EXPECT_EQ(rect, placement.rcNormalPosition);
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));

    // The default procedure's hit test, with signed coordinates.
    EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(-5), 10)), HTCLIENT);
    // The rectangle runs from x = -10 up to, but not including, 90, so 90 is just outside on the
    // right and -11 just outside on the left. The coordinates travel as 16-bit words: -11 is
    // packed as 65525 and has to be read back as signed.
    EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(90, 10)), HTNOWHERE);
    EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(-11), 10)), HTNOWHERE);

    DestroyWindow(hwnd);
    EXPECT_FALSE(OpenIcon(hwnd));
    EXPECT_FALSE(SetWindowPlacement(hwnd, &placement));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, ForegroundGoesOnlyToTopLevelWindows)
{
    HWND main = CreateTestWindow("TestClass");
    HWND hidden = CreateTestWindow("TestClass", HWND_MESSAGE);
    EXPECT_TRUE(SetForegroundWindow(main));
    EXPECT_FALSE(SetForegroundWindow(hidden));
    EXPECT_EQ(GetForegroundWindow(), main);
    // From here on even a proper top-level window is turned down, and the foreground window stays
    // the one it was.
    SetForegroundRefusedForTest(true);
    HWND second = CreateTestWindow("TestClass");
    EXPECT_FALSE(SetForegroundWindow(second));
    EXPECT_EQ(GetForegroundWindow(), main);
    DestroyWindow(main);
    // `second` still exists, but it doesn't inherit the foreground when `main` goes.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowTest, OperationLogRecordsWindowsAndPosts)
{
    // Drops whatever was logged before, so that the creation is entry 0 and the indexes below
    // hold.
    ClearDesktopOperations();
    HWND hwnd = CreateTestWindow("TestClass");
    ASSERT_TRUE(PostMessage(hwnd, WM_APP + 3000, 0, 0));
    DestroyWindow(hwnd);
    // A post to a destroyed window fails but is logged all the same, as entry 3 with `succeeded`
    // false.
    EXPECT_FALSE(PostMessage(hwnd, WM_APP + 3000, 0, 0));

    std::vector<std::string> names;
    for (const DesktopOperation& op : DesktopOperations()) {
        names.push_back(op.operation);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"CreateWindowEx", "PostMessage", "DestroyWindow", "PostMessage"}));
    auto log = DesktopOperations();
    EXPECT_EQ(log[0].text, "TestClass");
    EXPECT_EQ(log[0].hwnd, hwnd);
    EXPECT_EQ(log[1].message, WM_APP + 3000);
    EXPECT_TRUE(log[1].succeeded);
    EXPECT_FALSE(log[3].succeeded);
}

// Leaves something of every kind behind: a window, a hot key, a timer, a message to the window,
// one to the thread and a pending quit.
TEST_F(WindowTest, AProcessResetLeavesAnEmptyDesktopAndEmptyQueues)
{
    HWND hwnd = CreateTestWindow("TestClass");
    ASSERT_TRUE(RegisterHotKey(hwnd, 1, MOD_CONTROL, 'V'));
    ASSERT_NE(SetTimer(hwnd, 2, 10), 0u);
    ASSERT_TRUE(PostMessage(hwnd, WM_APP, 0, 0));
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 1, 0, 0));
    PostQuitMessage(3);

    ResetProcessState();

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(DesktopOperations().empty());
    MSG msg;
    // No filter, so a leftover from either queue, the timer or the quit request would show up
    // here.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << msg.message;
    // Succeeds only because the class went too; otherwise the name would be taken, as the fixture
    // registered it.
    EXPECT_NE(RegisterClassWith("TestClass"), 0);
    HWND fresh = CreateTestWindow("TestClass");
    // Handle values aren't reused across a reset, so an old handle can't come to mean a new
    // window.
    EXPECT_NE(fresh, hwnd);
    // The same id and key combination are free again.
    EXPECT_TRUE(RegisterHotKey(fresh, 1, MOD_CONTROL, 'V'));
}
