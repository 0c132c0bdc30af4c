/*
 * Checks how display modes are listed and changed on a simulated machine with one source. A test
 * fills a DEVMODEW, whose dmFields says which members count, and passes it to
 * ChangeDisplaySettingsExW. It then reads the outcome from the result code, the current mode, the
 * machine's desktop rectangle or the messages queued for windows. The current machine is shared
 * state: a landed mode is the starting point of the next request in the same test, while a request
 * with CDS_TEST leaves it alone.
 */
#include "Platform/display/DisplaySettings.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace Platform {
namespace {

const std::u16string kDisplay1 = u"\\\\.\\DISPLAY1";

class DisplaySettingsTest : public Testing::PlatformTest {
protected:
    // One 1920 x 1080 source that offers three resolutions, 120 Hz only at 1920 x 1080.
    void SetUp() override
    {
        SimulatedMachine machine;
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
        auto output = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, Simulators::MakeMonitor("a", "NVK", 1, "A"));
        output.primary = true;
        // The order matters, because enumeration by index must give the modes back in this order.
        // 2560 x 1440 has 60 Hz only, which makes 120 Hz there a rate without a matching size.
        output.modes = {{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 120}, {2560, 1440, 60}};
        adapter.outputs.push_back(output);
        ASSERT_TRUE(SetCurrentMachine(machine));
    }

    // Returns a value, so it can use EXPECT but not ASSERT, which leaves a function with a bare
    // return.
    static DEVMODEW Current()
    {
        DEVMODEW mode;
        EXPECT_TRUE(EnumDisplaySettingsW(kDisplay1.c_str(), ENUM_CURRENT_SETTINGS, &mode));
        return mode;
    }

    // Sets both values in one update. The rectangle is not derived from the rotation, so the
    // caller passes it already turned.
    static void Rotate(int rotation, RECT desktop)
    {
        ASSERT_TRUE(UpdateCurrentMachine([&](SimulatedMachine& machine) {
            machine.FindOutput("\\\\.\\DISPLAY1")->rotation = rotation;
            machine.FindOutput("\\\\.\\DISPLAY1")->desktop = desktop;
        }));
    }
};

TEST_F(DisplaySettingsTest, IndexedModesFollowTheOrientationAndEndAfterTheLast)
{
    // The machine's rotation 2 must read back as DMDO_90, whose value is 1, so the two numberings
    // must not be mixed.
    Rotate(2, RECT{0, 0, 1080, 1920});
    std::vector<std::tuple<DWORD, DWORD, DWORD>> modes;
    DEVMODEW mode;
    // The index is the only position kept. Indexes 0 to 3 succeed, and the false return for index
    // 4 ends the loop.
    for (DWORD i = 0; EnumDisplaySettingsW(kDisplay1.c_str(), i, &mode); ++i) {
        EXPECT_EQ(mode.dmDisplayOrientation, DMDO_90);
        modes.emplace_back(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency);
    }
    // A quarter turn swaps width and height, so 1280 x 720 is listed as 720 x 1280, while refresh
    // rates and order stay.
    EXPECT_EQ(modes, (std::vector<std::tuple<DWORD, DWORD, DWORD>>{
                         {720, 1280, 60}, {1080, 1920, 60}, {1080, 1920, 120}, {1440, 2560, 60}}));
    EXPECT_EQ(Current().dmPelsWidth, 1080u);
}

TEST_F(DisplaySettingsTest, AnOfferedModeLandsInTheMachine)
{
    DEVMODEW request;
    // The refresh rate is not flagged, so the call has to choose it. This size offers 60 Hz only.
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    request.dmPelsWidth = 2560;
    request.dmPelsHeight = 1440;
    EXPECT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    const DEVMODEW now = Current();
    EXPECT_EQ(std::make_tuple(now.dmPelsWidth, now.dmPelsHeight, now.dmDisplayFrequency), std::make_tuple(2560u, 1440u, 60u));
    // The change must reach the machine itself and not just the reported mode: the desktop grows
    // from 1920 x 1080 and keeps its origin.
    EXPECT_EQ(CurrentMachine()->FindOutput("\\\\.\\DISPLAY1")->desktop, (RECT{0, 0, 2560, 1440}));
}

// Whether `hwnd`'s queue holds WM_DISPLAYCHANGE, and its parameters.
std::optional<std::pair<WPARAM, LPARAM>> TakeDisplayChange(HWND hwnd)
{
    MSG msg;
    // The equal lower and upper bounds let only this message through. PM_REMOVE takes it out, so a
    // later call can find only the message of a later change.
    if (!PeekMessage(&msg, hwnd, WM_DISPLAYCHANGE, WM_DISPLAYCHANGE, PM_REMOVE)) {
        return std::nullopt;
    }
    return std::make_pair(msg.wParam, msg.lParam);
}

TEST_F(DisplaySettingsTest, ALandedModeTellsEveryTopLevelWindowAndATestTellsNone)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "Listener";
    windowClass.lpfnWndProc = DefWindowProc;
    ASSERT_NE(RegisterClassEx(windowClass), 0);
    // Of the three windows only this one is top-level: the next has it as parent, and the last
    // hangs under HWND_MESSAGE, outside broadcasts.
    const HWND top = CreateWindowEx(0, "Listener", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND child = CreateWindowEx(0, "Listener", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    const HWND messageOnly = CreateWindowEx(0, "Listener", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child && messageOnly);

    DEVMODEW request;
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    request.dmPelsWidth = 2560;
    request.dmPelsHeight = 1440;
    // Tried before the real change, while no display message is queued, so a message found next
    // could come only from this call.
    ASSERT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(TakeDisplayChange(top)) << "a tried mode changes nothing";

    ASSERT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    // The first value is the colour depth, 32 bits per pixel. The second packs the height into the
    // high word and the width into the low one: 1440 * 65536 + 2560 = 94374400.
    EXPECT_EQ(TakeDisplayChange(top), std::make_pair(WPARAM{32}, LPARAM{(1440 << 16) | 2560}));
    EXPECT_FALSE(TakeDisplayChange(child));
    EXPECT_FALSE(TakeDisplayChange(messageOnly));

    // The height is still 1440 from above, so the request is for 1000 x 1440. The earlier message
    // was already taken, so the queue must stay empty.
    request.dmPelsWidth = 1000; // not offered
    EXPECT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    EXPECT_FALSE(TakeDisplayChange(top));
    DestroyWindow(top);
    DestroyWindow(messageOnly);
}

TEST_F(DisplaySettingsTest, ARefreshTheResolutionLacksIsABadModeAndChangesNothing)
{
    struct Case {
        const char* name;
        DWORD fields;
        DWORD width, height, refresh;
        LONG result;
    };
    // Members whose flag is not set hold 0 and must be ignored. The last row flags the rate alone,
    // so 120 Hz is judged against the current 1920 x 1080.
    const Case cases[] = {
        {"unknown size", DM_PELSWIDTH | DM_PELSHEIGHT, 1600, 900, 0, DISP_CHANGE_BADMODE},
        {"rate not at that size", DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, 2560, 1440, 120, DISP_CHANGE_BADMODE},
        {"rate of the current size", DM_DISPLAYFREQUENCY, 0, 0, 120, DISP_CHANGE_SUCCESSFUL},
    };
    for (const auto& c : cases) {
        DEVMODEW request;
        request.dmFields = c.fields;
        request.dmPelsWidth = c.width;
        request.dmPelsHeight = c.height;
        request.dmDisplayFrequency = c.refresh;
        EXPECT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, CDS_TEST, nullptr), c.result) << c.name;
    }
    EXPECT_EQ(Current().dmDisplayFrequency, 60u) << "CDS_TEST changes nothing";
    // The record counts requests and not changes: two refused ones and one that was only tried
    // make three.
    EXPECT_EQ(DisplaySettingsChangesForTest().size(), 3u);
}

TEST_F(DisplaySettingsTest, ARefreshLeftOutStaysWhenOfferedElseTheHighest)
{
    DEVMODEW request;
    request.dmFields = DM_DISPLAYFREQUENCY;
    request.dmDisplayFrequency = 120;
    ASSERT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    // dmDisplayFrequency still holds 120, but without its flag it must not count. The current 120
    // Hz is not offered at 1280 x 720, so the rate falls to 60.
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    request.dmPelsWidth = 1280;
    request.dmPelsHeight = 720;
    ASSERT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current().dmDisplayFrequency, 60u);
}

TEST_F(DisplaySettingsTest, TheBadModeKnobRefusesEveryChange)
{
    SetDisplaySettingsBadModeForTest(true);
    // Asks for the size already in use, so a refusal can come only from the knob.
    DEVMODEW request = Current();
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    EXPECT_EQ(ChangeDisplaySettingsExW(kDisplay1.c_str(), &request, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    const std::u16string missing = u"\\\\.\\DISPLAY9";
    // Turned off before the next call, so that its result tells about the unknown device name
    // alone.
    SetDisplaySettingsBadModeForTest(false);
    EXPECT_EQ(ChangeDisplaySettingsExW(missing.c_str(), &request, nullptr, 0, nullptr), DISP_CHANGE_BADPARAM);
}

} // namespace
} // namespace Platform
