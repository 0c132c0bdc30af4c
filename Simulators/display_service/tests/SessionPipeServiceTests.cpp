/*
 * Drives SessionPipeService::Answer with hand-built pipe records and checks both the status it
 * writes back and the window rectangle that ends up in the desktop file. The fixture installs a
 * simulated machine and desktop, then finds the Notepad window that the tests move about. A record
 * is filled field by field, answered, and then read again for its status or its log line.
 * Notepad's rectangle is read back by loading the file anew, so a change held in memory alone
 * would not satisfy the tests.
 */
#include "Simulators/display_service/SessionPipeService.h"

#include "Vistrel/plugins/service/SessionPipeRecord.h"

#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Simulators::DisplayService {
namespace {

using namespace Lumira::SessionPipe;

class SessionWindowRequestsTest : public Platform::Testing::PlatformTest {
protected:
    SessionWindowRequestsTest()
    {
        // The machine comes first because the default desktop is built from it.
        const Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));
        Platform::VirtualDesktop desktop = Simulators::DefaultDesktop(machine);
        for (const auto& window : desktop.windows) {
            if (window.title == "Untitled - Notepad") {
                notepad_ = Handle(window.handle);
            }
        }
        EXPECT_NE(notepad_, nullptr);
        EXPECT_TRUE(Platform::SetCurrentDesktop(desktop));
    }
    static HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }
    // Builds a zero-filled request of `size` bytes, then sets its code and window handle.
    // PipeRecord writes straight into the vector it is given, so a test can wrap the same vector
    // again to set further fields. A smaller `size` gives the truncated record that one case
    // needs.
    std::vector<std::uint8_t> Record(std::uint32_t code, HWND window, std::size_t size = RecordSize)
    {
        std::vector<std::uint8_t> bytes(size);
        Lumira::PipeRecord record(bytes);
        record.Begin(code);
        record.Set(Window, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)));
        return bytes;
    }
    // Takes the record by value because Answer writes its status into the bytes it gets; the
    // caller's record keeps the request as it was.
    static std::uint32_t Answered(std::vector<std::uint8_t> bytes)
    {
        SessionPipeService::Answer(bytes);
        return Lumira::PipeRecordView(bytes).Status();
    }
    // Where another process of the root finds the window now.
    static RECT FileRect(HWND window)
    {
        // A missing file or window gives {-1, -1, -1, -1}, which equals none of the expected
        // rectangles, so the comparison fails without a null being followed.
        const auto desktop = Platform::VirtualDesktop::Load(Platform::DesktopFilePath());
        const Platform::DesktopWindow* found =
            desktop ? desktop->FindWindow(reinterpret_cast<std::uintptr_t>(window)) : nullptr;
        return found != nullptr ? found->rect : RECT{-1, -1, -1, -1};
    }

    HWND notepad_ = nullptr;
};

TEST_F(SessionWindowRequestsTest, TheWindowOperationsMoveOtherApplicationsWindowsInTheDesktopFile)
{
    auto move = Record(SetWindowPos, notepad_);
    Lumira::PipeRecord(move).Set(X, 200);
    Lumira::PipeRecord(move).Set(Y, 50);
    Lumira::PipeRecord(move).Set(Width, 700);
    Lumira::PipeRecord(move).Set(Height, 500);
    Lumira::PipeRecord(move).Set(PositionFlags, SWP_NOZORDER);
    EXPECT_EQ(Answered(move), 1u);
    // The request holds a position and a size, the file holds edges: right is 200 + 700 = 900,
    // bottom is 50 + 500 = 550. The parentheses keep the macro from splitting RECT at its commas.
    EXPECT_EQ(FileRect(notepad_), (RECT{200, 50, 900, 550}));

    auto place = Record(SetWindowPlacement, notepad_);
    Lumira::PipeRecord(place).Set(PlacementShow, SW_SHOWMINIMIZED);
    Lumira::PipeRecord(place).Set(NormalPosition, RECT{10, 20, 810, 620});
    EXPECT_EQ(Answered(place), 1u);
    // The file keeps the normal rectangle of a minimised window, so the placement's rectangle
    // shows here although the window is iconic.
    EXPECT_EQ(FileRect(notepad_), (RECT{10, 20, 810, 620}));
    EXPECT_TRUE(Platform::IsIconic(notepad_));

    EXPECT_EQ(Answered(Record(RestoreWindow, notepad_)), 1u);
    EXPECT_FALSE(Platform::IsIconic(notepad_));
    EXPECT_EQ(Answered(Record(RestoreWindow, notepad_)), 1u); // already restored: stays as it is

    auto post = Record(PostWindowMessage, notepad_);
    Lumira::PipeRecord(post).Set(Message, WM_CLOSE);
    EXPECT_EQ(Answered(post), 1u);
}

TEST_F(SessionWindowRequestsTest, EachWindowOperationIsLoggedWithItsAnswerAndWhereTheWindowIsNow)
{
    // Handles are known only at run time, so the expected lines are formatted here. `format` must
    // hold exactly one %lx to match the cast, and a line over 159 characters would be cut.
    const auto text = [](const char* format, std::uintptr_t handle) {
        char line[160];
        std::snprintf(line, sizeof line, format, static_cast<unsigned long>(handle));
        return std::string(line);
    };
    auto move = Record(SetWindowPos, notepad_);
    Lumira::PipeRecord(move).Set(X, 1275);
    Lumira::PipeRecord(move).Set(Y, 0);
    Lumira::PipeRecord(move).Set(Width, 652);
    Lumira::PipeRecord(move).Set(Height, 1167);
    Lumira::PipeRecord(move).Set(PositionFlags, SWP_NOZORDER);
    // Answers the record itself, not a copy as Answered() does, since WindowOperationLine reads
    // the answer from it. The right edge in the line is 1275 + 652 = 1927.
    SessionPipeService::Answer(move);
    EXPECT_EQ(SessionPipeService::WindowOperationLine(move),
              text("session SetWindowPos of 0x%lx answered 1 (now {1275, 0, 1927, 1167})",
                   reinterpret_cast<std::uintptr_t>(notepad_)));

    // Relies on no window holding the last handle of the range. With no window there is no
    // rectangle to report, so the line ends after the 0.
    const std::uintptr_t absent = Platform::kVirtualWindowEnd - 1;
    auto gone = Record(RestoreWindow, Handle(absent));
    SessionPipeService::Answer(gone);
    EXPECT_EQ(SessionPipeService::WindowOperationLine(gone), text("session RestoreWindow of 0x%lx answered 0", absent));

    auto key = Record(AsyncKeyState, notepad_);
    SessionPipeService::Answer(key);
    EXPECT_EQ(SessionPipeService::WindowOperationLine(key), "") << "not a window operation";
}

TEST_F(SessionWindowRequestsTest, AWindowThatIsNotThereOrAValueOutOfRangeIsRefusedAndChangesNothing)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "SessionWindowRequestsTestOwn";
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    ASSERT_NE(Platform::RegisterClassEx(windowClass), 0);
    // A window of the service's own process.
    HWND own = Platform::CreateWindowEx(0, "SessionWindowRequestsTestOwn", "", WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    // Read after `own` is created: the next handle belongs to no window only as long as nothing
    // more is created.
    HWND gone = Handle(Platform::CurrentDesktop()->NextHandle());
    const RECT before = FileRect(notepad_);

    // All records are built before the first is answered. A lambda called on the spot lets a case
    // set one more field inside the initialiser.
    const struct {
        const char* name;
        std::vector<std::uint8_t> record;
    } cases[] = {
        {"no such window", Record(SetWindowPos, gone)},
        {"the service's own window", Record(SetWindowPos, own)},
        {"a handle beyond any window", Record(RestoreWindow, Handle(~std::uintptr_t{0}))},
        {"no window at all", Record(PostWindowMessage, nullptr)},
        {"a short record", Record(SetWindowPos, notepad_, 40)},
        {"x past any desktop", [&] {
             auto bytes = Record(SetWindowPos, notepad_);
             // This is 2147483647, the largest signed 32-bit value, so adding a positive width
             // would overflow.
             Lumira::PipeRecord(bytes).Set(X, 0x7FFFFFFF);
             return bytes;
         }()},
        {"a width that would wrap", [&] {
             auto bytes = Record(SetWindowPos, notepad_);
             Lumira::PipeRecord(bytes).Set(Width, 0x80000000u);
             return bytes;
         }()},
        {"an insert-after that is no window", [&] {
             auto bytes = Record(SetWindowPos, notepad_);
             // PositionFlags is not given SWP_NOZORDER here, so the insert-after handle matters.
             Lumira::PipeRecord(bytes).Set(InsertAfter, 0x1234);
             return bytes;
         }()},
        {"a placement's bottom past any desktop", [&] {
             auto bytes = Record(SetWindowPlacement, notepad_);
             Lumira::PipeRecord(bytes).Set(NormalPosition, RECT{0, 0, 100, static_cast<LONG>(0x80000000u)});
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Answered(c.record), 0u) << c.name;
    }
    EXPECT_EQ(FileRect(notepad_), before);
    // The request for this window set no size, so carrying it out would not have left a 50 by 50
    // rectangle.
    RECT ownRect{};
    ASSERT_TRUE(Platform::GetWindowRect(own, &ownRect));
    EXPECT_EQ(ownRect, (RECT{0, 0, 50, 50}));
    Platform::DestroyWindow(own);
}

} // namespace
} // namespace Simulators::DisplayService
