/*
 * Checks how the desktop shared by the processes of one state root is written to its file, read
 * back, refused and merged. SetCurrentDesktop writes it, CurrentDesktop gives a snapshot, and
 * ResetCurrentDesktop drops what this process holds so that the next read starts from the file.
 * Other processes are played by a copy saved straight to the same path, or by raw text written
 * there. The tests cover a first read, with nothing to fall back on, and later reads, where a
 * desktop is already held.
 */
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/VirtualDesktop.h"
#include "Platform/desktop/Window.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace Platform {
namespace {

using nlohmann::json;

class VirtualDesktopFileTest : public Testing::PlatformTest {
protected:
    // Goes around VirtualDesktop::Save, so the text need not be a valid desktop. The stream closes
    // on return, which puts the whole text in the file before the next read.
    static void Write(const std::string& text)
    {
        std::ofstream out(DesktopFilePath(), std::ios::binary);
        out << text;
    }

    // An entry that is accepted as it stands when the handle is in range, so a case built on it
    // fails for the one field the case adds or changes.
    static json Window(std::uintptr_t handle)
    {
        return {{"handle", handle}, {"className", "C"}, {"style", WS_VISIBLE}, {"rect", {0, 0, 10, 10}}};
    }
};

TEST_F(VirtualDesktopFileTest, TheDefaultDesktopIsWrittenAndReadBackTheSame)
{
    const VirtualDesktop desktop = Simulators::DefaultDesktop(SimulatedMachine::Default());
    ASSERT_TRUE(SetCurrentDesktop(desktop));
    // Without this the comparison could be met by the copy in memory and would say nothing about
    // the file.
    ResetCurrentDesktop();
    EXPECT_EQ(*CurrentDesktop(), desktop);

    // A taskbar per monitor, then the dialog above the Notepad that owns it, then the presets' applications.
    std::vector<std::string> classes;
    for (const auto& w : desktop.windows) {
        classes.push_back(w.className);
    }
    // The order matters as well as the names: the list runs from the topmost window down, which is
    // why the dialog at index 2 comes before its owner at index 3.
    EXPECT_EQ(classes, (std::vector<std::string>{"Shell_TrayWnd", "Shell_SecondaryTrayWnd", "#32770", "Notepad",
                                                 "BrowserFrame", "PhotoViewerFrame", "ApplicationFrameWindow",
                                                 "Windows.UI.Core.CoreWindow"}));
    const DesktopWindow& dialog = desktop.windows[2];
    const DesktopWindow& notepad = desktop.windows[3];
    EXPECT_EQ(notepad.title, "Untitled - Notepad");
    EXPECT_EQ(notepad.rect.right - notepad.rect.left, 800);
    EXPECT_EQ(notepad.rect.bottom - notepad.rect.top, 600);
    EXPECT_NE(notepad.style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(dialog.style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(dialog.owner, notepad.handle);
    EXPECT_EQ(desktop.foreground, dialog.handle);
    EXPECT_EQ(desktop.FindProcess(desktop.windows[0].processId)->image, "C:\\Windows\\explorer.exe");
}

TEST_F(VirtualDesktopFileTest, NoFileIsAnEmptyDesktop)
{
    EXPECT_TRUE(CurrentDesktop()->windows.empty());
    HWND found = nullptr;
    // Answering TRUE lets the walk go on, so found stays null only if there was no window at all.
    ASSERT_TRUE(EnumWindows([&](HWND hwnd, LPARAM) {
        found = hwnd;
        return TRUE;
    }, 0));
    EXPECT_EQ(found, nullptr);
}

TEST_F(VirtualDesktopFileTest, ADamagedFileIsRefusedWholeAndAnEmptyDesktopServed)
{
    // The entries below use two neighbouring handles. The one called owned sits at first + 4 and
    // names first as its owner; looped sits at first and names first + 4, so listing both closes a
    // circle, and listing owned alone leaves its owner missing.
    const std::uintptr_t first = kVirtualWindowFirst + 0x10;
    json owned = Window(first + 4);
    owned["owner"] = first;
    json looped = Window(first);
    looped["owner"] = first + 4;
    json both = Window(first + 4);
    both["owner"] = first;
    both["parent"] = first;
    // Each text breaks one rule of the format. The numbers sit just outside what is allowed where
    // there is a limit: 4294967296 is 2 to the power 32, one more than a 32-bit style can hold,
    // and awareness 3 is one past per-monitor aware, which is 2.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"windows\": ["},
        {"not an object", "[]"},
        {"handle below the range", json{{"windows", {Window(0x10010)}}}.dump()},
        {"handle twice", json{{"windows", {Window(first), Window(first)}}}.dump()},
        {"owners in a loop", json{{"windows", {looped, owned}}}.dump()},
        {"owner not listed", json{{"windows", {owned}}}.dump()},
        {"parent and owner", json{{"windows", {Window(first), both}}}.dump()},
        {"show state 4", json{{"windows", {{{"showCmd", 4}}}}}.dump()},
        {"rectangle of three", json{{"windows", {{{"rect", {1, 2, 3}}}}}}.dump()},
        {"negative track size", json{{"windows", {{{"minTrack", {-1, 5}}}}}}.dump()},
        {"style beyond 32 bits", json{{"windows", {{{"style", 4294967296ull}}}}}.dump()},
        {"DPI 0", json{{"monitorDpi", {{{"device", "\\\\.\\DISPLAY1"}, {"dpi", 0}}}}}.dump()},
        {"process id 0", json{{"processes", {{{"id", 0}}}}}.dump()},
        {"awareness 3", json{{"processes", {{{"id", 5}, {"dpiAwareness", 3}}}}}.dump()},
        {"process twice", json{{"processes", {{{"id", 5}}, {{"id", 5}}}}}.dump()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        // A process that already holds a desktop keeps it when the file goes bad, so it must be
        // dropped to make each case a first read.
        ResetCurrentDesktop();
        EXPECT_TRUE(CurrentDesktop()->windows.empty());
        EXPECT_TRUE(CurrentDesktop()->processes.empty());
    }
    // The owner may come after what it owns, as an owned window lies above it.
    Write(json{{"windows", {owned, Window(first)}}}.dump());
    ResetCurrentDesktop();
    // Both entries survive, so an owner is looked up in the whole list and not just among the
    // entries already read.
    EXPECT_EQ(CurrentDesktop()->windows.size(), 2u);
}

TEST_F(VirtualDesktopFileTest, HandlesNotGivenFollowTheLastOne)
{
    // An entry without a handle gets the one before it plus 4: after 0x100 come 0x104 and 0x108,
    // and NextHandle goes on with 0x10C.
    Write(json{{"windows", {Window(kVirtualWindowFirst + 0x100), json::object(), json::object()}}}.dump());
    const auto desktop = CurrentDesktop();
    ASSERT_EQ(desktop->windows.size(), 3u);
    EXPECT_EQ(desktop->windows[1].handle, kVirtualWindowFirst + 0x104);
    EXPECT_EQ(desktop->windows[2].handle, kVirtualWindowFirst + 0x108);
    EXPECT_EQ(desktop->NextHandle(), kVirtualWindowFirst + 0x10C);
}

TEST_F(VirtualDesktopFileTest, AChangeKeepsWhatAnotherProcessWroteMeanwhile)
{
    VirtualDesktop desktop;
    const std::uintptr_t first =
        Simulators::AddWindow(desktop, "One", "one", WS_VISIBLE, RECT{0, 0, 10, 10}, 5).handle;
    Simulators::AddWindow(desktop, "Two", "two", WS_VISIBLE, RECT{0, 0, 10, 10}, 5);
    ASSERT_TRUE(SetCurrentDesktop(desktop));
    ASSERT_EQ(CurrentDesktop()->windows.size(), 2u); // this process holds its snapshot

    // Another process of the root moves the second window.
    VirtualDesktop theirs = desktop;
    // The copy still has the old title of the first window and a new rectangle for the second, so
    // each side's change can be told apart afterwards.
    theirs.windows[1].rect = RECT{500, 500, 510, 510};
    ASSERT_TRUE(theirs.Save(DesktopFilePath()));

    // The change is made on the desktop as the file has it now, not on the snapshot held since
    // before the other save. Working on that snapshot would put the second window back at {0, 0,
    // 10, 10}.
    ASSERT_TRUE(UpdateCurrentDesktop([&](VirtualDesktop& d) { d.FindWindow(first)->title = "renamed"; }));
    // Makes the checks below read the file, where both changes have to be.
    ResetCurrentDesktop();
    const auto now = CurrentDesktop();
    EXPECT_EQ(now->windows[0].title, "renamed");
    EXPECT_EQ(now->windows[1].rect, (RECT{500, 500, 510, 510}));
}

TEST_F(VirtualDesktopFileTest, AWindowAnotherProcessMovedIsSeenAtTheNextReadAndADamagedFileKeepsTheLastDesktop)
{
    VirtualDesktop desktop;
    const std::uintptr_t handle =
        Simulators::AddWindow(desktop, "One", "one", WS_VISIBLE, RECT{0, 0, 10, 10}, 5).handle;
    ASSERT_TRUE(SetCurrentDesktop(desktop));
    const auto held = CurrentDesktop();

    // Another process of the root (the display service) places the window.
    VirtualDesktop theirs = desktop;
    theirs.FindWindow(handle)->rect = RECT{1280, 0, 1920, 1160};
    ASSERT_TRUE(theirs.Save(DesktopFilePath()));
    // No reset comes before this read: CurrentDesktop notices by itself that the file has changed
    // and gives a new snapshot.
    EXPECT_EQ(CurrentDesktop()->FindWindow(handle)->rect, (RECT{1280, 0, 1920, 1160}));
    EXPECT_EQ(held->FindWindow(handle)->rect, (RECT{0, 0, 10, 10})) << "a snapshot held stays as it was";

    Write("{ not a desktop"); // as a writer of no atomic replace leaves it half way
    // The last good desktop goes on being served. This differs from a damaged file at a first
    // read, which gives an empty desktop.
    EXPECT_EQ(CurrentDesktop()->FindWindow(handle)->rect, (RECT{1280, 0, 1920, 1160}));
}

} // namespace
} // namespace Platform
