// Two monitors ({0, 0, 1920, 1080} at 96 DPI with a 40-pixel taskbar, work
// {0, 0, 1920, 1040}; {1920, 0, 3840, 1080} at 144 DPI) and the other
// applications' windows the partition tests move or refuse: Notepad
// (minimum track 500 x 400), a fixed dialog, a child, a hung window, a
// DPI-unaware one on the second monitor, one there whose process refuses the
// awareness query (minimum track 700 x 400) and one of a process that cannot
// be opened.
#pragma once

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/Window.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <string>

namespace PartitionTests {

inline constexpr DWORD kNotepadId = 700;
inline constexpr DWORD kUnawareId = 701;
inline constexpr DWORD kAwarenessDeniedId = 702;
// No AddProcess call uses this id, so orphan_ belongs to a process the desktop does not list.
// Registering it would turn orphan_ into an ordinary window.
inline constexpr DWORD kUnlistedId = 999;

// The constructor builds the desktop in a local variable and installs it once, so a test body
// starts with the handles below already set. From then on changes go through UpdateCurrentDesktop,
// as AddLater, ChangeWindow and SetSecondMonitorDpi do.
class PartitionDesktopTest : public Platform::Testing::PlatformTest {
protected:
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function, which
    // a constructor does not allow. A failure here is recorded and the test body still runs.
    PartitionDesktopTest()
    {
        const Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));

        Platform::VirtualDesktop desktop;
        Simulators::AddTaskbars(desktop, machine, Simulators::kTaskbarHeight, false);
        desktop.monitorDpi.push_back({"\\\\.\\DISPLAY2", 144});
        Simulators::AddProcess(desktop, kNotepadId, "C:\\Windows\\System32\\notepad.exe", 2);
        Simulators::AddProcess(desktop, kUnawareId, "C:\\Old\\legacy.exe", 0);
        Simulators::AddProcess(desktop, kAwarenessDeniedId, "C:\\Tools\\guarded.exe", 2).dpiAwarenessDenied = true;
        // If several windows have this class the last one wins; with none, taskbar_ stays null.
        for (const auto& w : desktop.windows) {
            if (w.className == "Shell_TrayWnd") {
                taskbar_ = Handle(w.handle);
            }
        }
        notepad_ = Add(desktop, "Notepad", "Untitled - Notepad", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                       RECT{100, 100, 900, 700}, kNotepadId);
        // back() is the window just added, so each such change has to follow its own Add directly.
        // After the next Add it would alter the wrong window.
        desktop.windows.back().minTrack = POINT{500, 400};
        dialog_ = Add(desktop, "#32770", "Page Setup", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                      RECT{300, 200, 780, 560}, kNotepadId);
        edit_ = Add(desktop, "Edit", "", WS_CHILD | WS_VISIBLE, RECT{108, 150, 892, 692}, kNotepadId);
        // Needs notepad_ to have been added already, since its handle is stored here as the
        // parent.
        desktop.windows.back().parent = Bits(notepad_);
        hung_ = Add(desktop, "Hung", "Not Responding", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300},
                    kNotepadId);
        desktop.windows.back().hung = true;
        legacy_ = Add(desktop, "Legacy", "Legacy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{2000, 100, 2400, 400},
                      kUnawareId);
        // Scaled from 96 to 144 DPI this is 750 x 600, which still fits a 960-pixel half of the
        // second monitor.
        desktop.windows.back().minTrack = POINT{500, 400};
        guarded_ = Add(desktop, "Guarded", "Guarded", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{2000, 100, 2400, 400},
                       kAwarenessDeniedId);
        // 700 fits a 960-pixel half of the second monitor, but scaled by 144 / 96 it is 1050 and
        // does not. The width alone therefore tells whether scaling was applied.
        desktop.windows.back().minTrack = POINT{700, 400};
        orphan_ = Add(desktop, "Orphan", "Orphan", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 100, 100},
                      kUnlistedId);
        EXPECT_TRUE(Platform::SetCurrentDesktop(desktop));
        Platform::InstallShcoreModule();
        Platform::InstallUser32Module();
        Platform::InstallPsapiModule();
        Platform::InstallOleaccModule();
    }

    // The simulated desktop keeps handles as integers while the window calls take HWND; Handle and
    // Bits convert between the two and undo each other.
    static HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }
    static std::uintptr_t Bits(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

    static HWND Add(Platform::VirtualDesktop& desktop, std::string className, std::string title, DWORD style,
                    RECT rect, DWORD processId)
    {
        return Handle(Simulators::AddWindow(desktop, std::move(className), std::move(title), style, rect, processId)
                          .handle);
    }

    // A window added to the desktop being served.
    static HWND AddLater(std::string className, DWORD style, DWORD processId, HWND parent = nullptr)
    {
        std::uintptr_t handle = 0;
        EXPECT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
            auto& w = Simulators::AddWindow(desktop, className, "x", style, RECT{10, 10, 200, 200}, processId);
            w.parent = Bits(parent);
            // Copied out because the reference w is only usable inside the update.
            handle = w.handle;
        }));
        return Handle(handle);
    }

    // One of the served desktop's windows changed as its application would change it.
    template <class Change>
    static void ChangeWindow(HWND window, Change change)
    {
        EXPECT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
            Platform::DesktopWindow* const found = desktop.FindWindow(Bits(window));
            ASSERT_NE(found, nullptr);
            change(*found);
        }));
    }

    // The second monitor's DPI, 144 unless a test changes it.
    static void SetSecondMonitorDpi(UINT dpi)
    {
        EXPECT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
            for (Platform::MonitorDpi& monitor : desktop.monitorDpi) {
                if (monitor.device == "\\\\.\\DISPLAY2") {
                    monitor.dpi = dpi;
                }
            }
        }));
    }

    HWND taskbar_ = nullptr;
    HWND notepad_ = nullptr;
    HWND dialog_ = nullptr;
    HWND edit_ = nullptr;
    HWND hung_ = nullptr;
    HWND legacy_ = nullptr;
    HWND guarded_ = nullptr;
    HWND orphan_ = nullptr;
};

} // namespace PartitionTests
