// The desktop most tests of other applications' windows need: a 1920 x 1080
// primary monitor at 96 DPI with a 40-pixel taskbar (work {0, 0, 1920, 1040}),
// a second one {1920, 0, 3840, 1080} at 144 DPI without one, and on them
// Notepad (resizable, minimum track 500 x 400), a fixed dialog it owns, a
// child of Notepad, a hung window, an untitled one and one slow to give its text.
#pragma once

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/tests/DesktopTestSupport.h"
#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace DesktopTests {

inline constexpr DWORD kNotepadId = 700;
inline constexpr DWORD kUnawareId = 701;
inline constexpr DWORD kUnlistedId = 999; // a process that cannot be opened

// Builds the whole desktop in the constructor and keeps the window handles for the tests. The
// handles are plain values looked up in the current desktop at each call, so they stay good after
// ResetCurrentDesktop or a change by UpdateCurrentDesktop.
class VirtualDesktopTest : public DesktopTest {
protected:
    VirtualDesktopTest()
    {
        // The machine is made current first, as the taskbars and the DPI entry below refer to its
        // monitors.
        const Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));

        Platform::VirtualDesktop desktop;
        Simulators::AddTaskbars(desktop, machine, Simulators::kTaskbarHeight, false);
        // Only the second monitor gets an entry; the first has none and reads as 96.
        desktop.monitorDpi.push_back({"\\\\.\\DISPLAY2", 144});
        // The last argument is the DPI awareness: 2 is per-monitor aware, and 0 below is unaware.
        Simulators::AddProcess(desktop, kNotepadId, "C:\\Windows\\System32\\notepad.exe", 2);
        Simulators::AddProcess(desktop, kUnawareId, "C:\\Old\\legacy.exe", 0);
        // Added before Notepad because the list runs from the topmost window down and an owned
        // window lies above its owner. Its owner is filled in further down, once Notepad has a
        // handle.
        dialog_ = Add("#32770", "Page Setup", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                      RECT{300, 200, 780, 560}, kNotepadId, desktop);
        // A reference into the window list. Its last use is for the dialog's owner; the next Add
        // makes the list grow and may move its elements, so do not use it after that.
        auto& notepad = desktop.windows.emplace_back(Platform::DesktopWindow{});
        notepad.handle = desktop.NextHandle();
        notepad.className = "Notepad";
        notepad.title = "Untitled - Notepad";
        notepad.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        notepad.rect = RECT{100, 100, 900, 700};
        notepad.processId = kNotepadId;
        notepad.threadId = 704;
        notepad.minTrack = POINT{500, 400};
        notepad_ = Handle(notepad.handle);
        desktop.FindWindow(reinterpret_cast<std::uintptr_t>(dialog_))->owner = notepad.handle;
        edit_ = Add("Edit", "", WS_CHILD | WS_VISIBLE, RECT{108, 150, 892, 692}, kNotepadId, desktop);
        // Here and below, back() is the window that the Add just before it appended. Another Add
        // put in between would give the setting to the wrong window.
        desktop.windows.back().parent = reinterpret_cast<std::uintptr_t>(notepad_);
        hung_ = Add("Hung", "Not Responding", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, kNotepadId,
                    desktop);
        desktop.windows.back().hung = true;
        untitled_ = Add("Blank", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, kNotepadId, desktop);
        slow_ = Add("Slow", "Slow to answer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, kNotepadId,
                    desktop);
        // Lies between the two time-outs the text tests use: too slow for 50 ms, in time for 100
        // ms.
        desktop.windows.back().textDelayMs = 80;
        legacy_ = Add("Legacy", "Legacy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{2000, 100, 2400, 400}, kUnawareId,
                      desktop);
        desktop.windows.back().minTrack = POINT{500, 400};
        // No AddProcess was made for this id, so the window exists while its process cannot be
        // opened.
        orphan_ = Add("Orphan", "Orphan", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 100, 100}, kUnlistedId,
                      desktop);
        // The first window is a fallback. The loop then picks the taskbar by its class, so the
        // result does not hang on the order in which taskbars were added.
        taskbar_ = Handle(desktop.windows.front().handle);
        for (const auto& w : desktop.windows) {
            if (w.className == "Shell_TrayWnd") {
                taskbar_ = Handle(w.handle);
            }
        }
        // Until here the desktop is a local object that the window functions know nothing of.
        // Later changes have to go through those functions or UpdateCurrentDesktop.
        EXPECT_TRUE(Platform::SetCurrentDesktop(desktop));
    }

    static HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

    static HWND Add(std::string className, std::string title, DWORD style, RECT rect, DWORD processId,
                    Platform::VirtualDesktop& desktop)
    {
        return Handle(Simulators::AddWindow(desktop, std::move(className), std::move(title), style, rect, processId)
                          .handle);
    }

    // Answers "none" when there is no information for the monitor, so a failed lookup shows up as
    // a plain mismatch of names.
    static std::string Device(HMONITOR monitor)
    {
        Platform::MONITORINFOEXA info;
        return Platform::GetMonitorInfoA(monitor, &info) ? info.szDevice : std::string("none");
    }

    HWND taskbar_ = nullptr;
    HWND dialog_ = nullptr;
    HWND notepad_ = nullptr;
    HWND edit_ = nullptr;
    HWND hung_ = nullptr;
    HWND untitled_ = nullptr;
    HWND slow_ = nullptr;
    HWND legacy_ = nullptr;
    HWND orphan_ = nullptr;
};

} // namespace DesktopTests
