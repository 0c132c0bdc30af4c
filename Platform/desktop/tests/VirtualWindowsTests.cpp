/*
 * Checks that windows of other applications, which exist as records of the desktop, answer the
 * ordinary window functions beside windows this process creates itself. Enumeration, finding and
 * parent queries mix the two kinds; messages are answered from the record, with its delay or hung
 * state acted out on the test clock. What belongs to the other process, such as its procedure or
 * the window's destruction, is refused with an error code. Changes of show state and foreground go
 * to the shared file, where other processes find them.
 */
#include "Platform/desktop/tests/VirtualDesktopFixture.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

#include <vector>

namespace DesktopTests {
namespace {

using namespace Platform;

class VirtualWindowsTest : public VirtualDesktopTest {};

TEST_F(VirtualWindowsTest, EnumWindowsListsThisProcessFirstThenTheTopLevelWindowsInZOrder)
{
    RegisterClassWith("Own");
    HWND own = CreateTestWindow("Own");
    ASSERT_NE(own, nullptr);
    std::vector<HWND> seen;
    ASSERT_TRUE(EnumWindows([&](HWND hwnd, LPARAM data) {
        EXPECT_EQ(data, 7);
        seen.push_back(hwnd);
        return TRUE;
    }, 7));
    // The Edit window is missing because a child is not top-level. The own window comes first, and
    // the rest follow in the order of the fixture's list.
    EXPECT_EQ(seen, (std::vector<HWND>{own, taskbar_, dialog_, notepad_, hung_, untitled_, slow_, legacy_, orphan_}));

    // A callback that answers FALSE ends the walk; it may call window functions itself.
    seen.clear();
    // The call still returns TRUE when the callback ended the walk, so its result does not tell a
    // full walk from one cut short.
    ASSERT_TRUE(EnumWindows([&](HWND hwnd, LPARAM) {
        seen.push_back(hwnd);
        return GetClassName(hwnd) == "Shell_TrayWnd" ? FALSE : TRUE;
    }, 0));
    EXPECT_EQ(seen, (std::vector<HWND>{own, taskbar_}));
}

TEST_F(VirtualWindowsTest, WindowsAnswerFromTheirRecords)
{
    EXPECT_TRUE(IsWindow(notepad_));
    EXPECT_TRUE(IsWindowVisible(notepad_));
    EXPECT_EQ(GetClassName(notepad_), "Notepad");
    EXPECT_EQ(GetWindowText(notepad_), "Untitled - Notepad");
    // The title of a hung window is read without a message.
    EXPECT_EQ(GetWindowText(hung_), "Not Responding");
    EXPECT_TRUE(IsHungAppWindow(hung_));
    EXPECT_FALSE(IsHungAppWindow(notepad_));
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(notepad_, &process), 704u);
    EXPECT_EQ(process, kNotepadId);

    const auto style = static_cast<DWORD>(GetWindowLongPtr(notepad_, GWL_STYLE));
    EXPECT_NE(style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(dialog_, GWL_STYLE)) & WS_MAXIMIZEBOX, 0u);
    EXPECT_NE(static_cast<DWORD>(GetWindowLongPtr(taskbar_, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, 0u);

    // Its procedure and data stay the other process's, and it is not ours to destroy.
    SetLastError(0);
    // 0 can also be a proper value here, so the last error is cleared beforehand and tells the
    // refusal apart.
    EXPECT_EQ(GetWindowLongPtr(notepad_, GWLP_WNDPROC), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DestroyWindow(notepad_));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(notepad_));

    // The handle lies in the range used for such windows but has no record, so it stands for a
    // window that is gone. The error differs from that of a window that exists and belongs to
    // someone else.
    const HWND gone = Handle(kVirtualWindowFirst + 0x100000);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(GetClassName(gone), "");
    EXPECT_FALSE(DestroyWindow(gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(VirtualWindowsTest, GetParentGivesAChildsParentAndAPopupsOwnerOnly)
{
    EXPECT_EQ(GetParent(edit_), notepad_);
    EXPECT_EQ(GetParent(dialog_), notepad_);
    // Notepad has neither parent nor owner, and so gives null.
    EXPECT_EQ(GetParent(notepad_), nullptr);
    EXPECT_EQ(GetParent(taskbar_), nullptr);
    EXPECT_EQ(FindWindowEx(notepad_, nullptr, "Edit", std::nullopt), edit_);
    // Class names are compared without regard to case; std::nullopt leaves the title, or below the
    // class, out of the search.
    EXPECT_EQ(FindWindow("NOTEPAD", std::nullopt), notepad_);
    EXPECT_EQ(FindWindow(std::nullopt, "Untitled - Notepad"), notepad_);
    // A child is no top-level window.
    EXPECT_EQ(FindWindow("Edit", std::nullopt), nullptr);
}

TEST_F(VirtualWindowsTest, AnotherApplicationsWindowOwnsAPopupOfOursButParentsNoChild)
{
    RegisterClassWith("Own");
    HWND popup = CreateTestWindow("Own", notepad_, WS_POPUP);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetParent(popup), notepad_);
    // The same window that was accepted as an owner is refused as a parent, and no window is made.
    EXPECT_EQ(CreateTestWindow("Own", notepad_, WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(DestroyWindow(popup));
}

TEST_F(VirtualWindowsTest, WindowTextArrivesWithinItsDelayOrTimesOut)
{
    struct Case {
        const char* name;
        HWND window;
        UINT timeoutMs;
        UINT flags;
        bool answered;
        const char* text;
        std::uint64_t waitedMs;
    };
    // The wait is the shorter of the window's delay and the time-out. With a delay of 80 ms, a
    // time-out of 50 fails after 50 and one of 100 is answered after 80. A hung window uses up the
    // whole time-out unless SMTO_ABORTIFHUNG is given, which fails at once.
    const Case cases[] = {
        {"notepad", notepad_, 50, SMTO_BLOCK, true, "Untitled - Notepad", 0},
        {"slow past the time-out", slow_, 50, SMTO_BLOCK, false, "", 50},
        {"slow within the time-out", slow_, 100, SMTO_BLOCK, true, "Slow to answer", 80},
        {"hung", hung_, 50, SMTO_BLOCK, false, "", 50},
        {"hung, aborted", hung_, 50, SMTO_ABORTIFHUNG, false, "", 0},
        {"untitled", untitled_, 50, SMTO_BLOCK, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These starting values show that a failed call leaves the buffer alone, and that an
        // untitled window really writes an empty text.
        char buffer[200] = "unchanged";
        DWORD_PTR copied = 99;
        // Time comes from the test clock, which the wait moves on, so the difference can be
        // compared exactly.
        const std::uint64_t before = TestClock().TickCount64();
        const LRESULT ok = SendMessageTimeout(c.window, WM_GETTEXT, sizeof buffer,
                                              reinterpret_cast<LPARAM>(buffer), c.flags, c.timeoutMs, &copied);
        EXPECT_EQ(ok != 0, c.answered);
        if (c.answered) {
            EXPECT_STREQ(buffer, c.text);
            // The return value says whether the window answered; the length is in copied, without
            // the closing zero. An untitled window thus succeeds with a length of 0.
            EXPECT_EQ(copied, std::string(c.text).size());
        } else {
            EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
            EXPECT_STREQ(buffer, "unchanged");
        }
        EXPECT_EQ(TestClock().TickCount64() - before, c.waitedMs);
    }
}

TEST_F(VirtualWindowsTest, WindowTextIsCutToTheBufferAndNeverInsideACharacter)
{
    // The literal is split before the e because e is a hexadecimal digit and would be taken into
    // the escape. The text is 7 bytes long: two letters, two characters of two bytes and one
    // letter.
    ASSERT_TRUE(SetWindowText(notepad_, "Gr\xC3\xBC\xC3\x9F" "e"));
    char buffer[5] = "zzzz";
    // "Gr" and the two bytes of one character fit with the zero; the next character does not.
    EXPECT_EQ(SendMessage(notepad_, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "Gr\xC3\xBC");
    char small[4] = "zzz";
    // Room for three bytes and the zero. The third byte would be half a character, so the text is
    // cut back to two.
    EXPECT_EQ(SendMessage(notepad_, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_STREQ(small, "Gr");
    // The length is counted in bytes, not characters.
    EXPECT_EQ(SendMessage(notepad_, WM_GETTEXTLENGTH, 0, 0), 7);
}

TEST_F(VirtualWindowsTest, MinMaxInfoGivesTheWindowsTrackSizes)
{
    MINMAXINFO info{};
    // A plain send returns after the structure has been filled, so it can be read at once.
    SendMessage(notepad_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize, (POINT{500, 400}));
    // Without a maximum of its own a window may span every monitor.
    EXPECT_GE(info.ptMaxTrackSize.x, 3840);
    EXPECT_GE(info.ptMaxTrackSize.y, 1080);
    // The maximised size is that of the primary work area: 1080 less the 40 of the taskbar.
    EXPECT_EQ(info.ptMaxSize, (POINT{1920, 1040}));

    // A hung window leaves it as it was, and a plain send to it fails instead of waiting for ever.
    MINMAXINFO untouched{};
    // A result of 0 alone proves little, as the same message may give 0 when it is answered; the
    // last error tells them apart.
    EXPECT_EQ(SendMessage(hung_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(untouched.ptMinTrackSize, (POINT{0, 0}));
}

TEST_F(VirtualWindowsTest, OleaccAndPsapiOpenAWindowsProcessAndReadItsImage)
{
    // Both installs have to come before LoadLibrary, which finds the modules by name.
    InstallPsapiModule();
    InstallOleaccModule();
    HMODULE oleacc = LoadLibrary("Oleacc.dll", LoadScope::SystemFolder);
    HMODULE psapi = LoadLibrary("psapi.dll", LoadScope::SystemFolder);
    ASSERT_NE(oleacc, nullptr);
    ASSERT_NE(psapi, nullptr);
    auto fromWindow =
        reinterpret_cast<GetProcessHandleFromHwndFunction>(GetProcAddress(oleacc, "GetProcessHandleFromHwnd"));
    auto image = reinterpret_cast<GetModuleFileNameExWFunction>(GetProcAddress(psapi, "GetModuleFileNameExW"));
    ASSERT_NE(fromWindow, nullptr);
    ASSERT_NE(image, nullptr);

    HANDLE process = fromWindow(taskbar_);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(GetProcessId(process), Simulators::kExplorerProcessId);
    char16_t name[1000];
    const DWORD copied = image(process, nullptr, name, 1000);
    // The count leaves out the closing zero; if it were included, the string built from it would
    // be one unit longer and not equal.
    EXPECT_EQ(std::u16string(name, copied), u"C:\\Windows\\explorer.exe");
    EXPECT_TRUE(CloseHandle(process));

    // A process the desktop does not list cannot be opened; a window that is gone has none.
    EXPECT_EQ(fromWindow(orphan_), nullptr);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, kUnlistedId), nullptr);
    EXPECT_EQ(fromWindow(Handle(kVirtualWindowFirst + 0x100000)), nullptr);
    FreeLibrary(oleacc);
    FreeLibrary(psapi);
}

TEST_F(VirtualWindowsTest, ShowingAndForegroundAreKeptForOtherProcesses)
{
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_TRUE(ShowWindow(notepad_, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(notepad_));
    EXPECT_NE(static_cast<DWORD>(GetWindowLongPtr(notepad_, GWL_STYLE)) & WS_MINIMIZE, 0u);
    EXPECT_TRUE(SetForegroundWindow(dialog_));
    EXPECT_EQ(GetForegroundWindow(), dialog_);

    // What another process of the root reads from the file.
    ResetCurrentDesktop();
    const auto desktop = CurrentDesktop();
    ASSERT_NE(desktop->FindWindow(reinterpret_cast<std::uintptr_t>(notepad_)), nullptr);
    // Asked for with SW_MINIMIZE, which is 6, but kept as the state it leads to, SW_SHOWMINIMIZED,
    // which is 2.
    EXPECT_EQ(desktop->FindWindow(reinterpret_cast<std::uintptr_t>(notepad_))->showCmd, 2u);
    EXPECT_EQ(desktop->foreground, reinterpret_cast<std::uintptr_t>(dialog_));
    // Works from the desktop just read back from the file, so the minimised state there is enough
    // to restore the window.
    EXPECT_TRUE(OpenIcon(notepad_));
    EXPECT_FALSE(IsIconic(notepad_));
    EXPECT_TRUE(IsWindowVisible(notepad_));
}

} // namespace
} // namespace DesktopTests
