// The monitor's keys as window messages of the hidden main window.
#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/plugins/osd/tests/OsdFixture.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Lumira {
namespace {

using Testing::DdcCall;
using Testing::First;
using Testing::MonitorCode;

// Same layout as the fixture's subsystem ids: 0x2700 is the id and 0x1E2B the vendor. The
// fixture's computers share that vendor, so only the upper half tells one list from another.
constexpr std::uint32_t Type8Adapter = 0x27001E2B;
constexpr std::uint32_t TessupAdapter = 0x27101E2B;

// Exposes the handler the main window's messages reach through jobs.
class KeyedOsd : public OSDPlugin {
public:
    using OSDPlugin::HandleWindowMessage;
    using OSDPlugin::OSDPlugin;
};

class OSDPluginKeysTest : public Testing::OsdTest {
protected:
    // The base class still needs product_ to take its listener off, so the pointer is cleared only
    // after that call. A table test calls this itself and the framework calls it once more at the
    // end; null pointers make that second run skip the window and the listener.
    void TearDown() override
    {
        if (window_ != nullptr) {
            Platform::DestroyWindow(window_);
            window_ = nullptr;
        }
        Testing::OsdTest::TearDown();
        product_ = nullptr; // gone with the application; a case of a table starts anew
    }

    // One monitor on a computer of the given adapter; the application's main window is this thread's.
    void Start(std::uint32_t subsystem, std::int32_t mode, std::vector<std::int32_t> modes = {0, 7, 8, 9})
    {
        Build({{subsystem}});
        // Build has already registered the plain plug-in under this id. This has to come before
        // StartOsd creates the object, because Key and the toggle test cast osd_ to KeyedOsd
        // without a check.
        product_->Register(PluginIds::Osd, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new KeyedOsd(owner);
        }));
        // The DDC double exists only after Build, and the plug-in should find these values when it
        // starts. Fields are minimum, maximum, current and the listed values: brightness starts at
        // 50, and input 15 is in use out of 15 and 17.
        ddc_->SetCode(First, 16, MonitorCode{0, 100, 50});
        ddc_->SetCode(First, 96, MonitorCode{0, 17, 15, {15, 17}});
        ddc_->SetCode(First, 220, MonitorCode{0, 10, mode, std::move(modes)});
        WNDCLASSEX windowClass;
        windowClass.lpszClassName = "OsdKeysMainWindow";
        windowClass.lpfnWndProc = Platform::DefWindowProc;
        // The result is dropped because Start runs once for every row of a table with the same
        // class name, so the class may already be registered.
        static_cast<void>(Platform::RegisterClassEx(windowClass));
        window_ = Platform::CreateWindowEx(0, "OsdKeysMainWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        app_->SetMainWindow(window_);
        product_->app = app_.get();
        StartOsd();
        ASSERT_EQ(osd_->GetState(), IPlugin::Ready);
        // Starting up may leave desktop operations behind; with the log emptied here, Commands()
        // holds only what the test's own keys post.
        Platform::ClearDesktopOperations();
    }

    // Calls the handler directly on the test's thread, with the key as wParam and the repeat count
    // as lParam. The result is the handler's own answer, and false does not mean nothing happened:
    // a refused key can still post a notice.
    bool Key(std::uint32_t key, LPARAM repeat = 0)
    {
        return static_cast<KeyedOsd*>(osd_)->HandleWindowMessage(WmNotificationArgs(4025, key, repeat));
    }

    // The commands posted to the main window.
    std::vector<WPARAM> Commands()
    {
        std::vector<WPARAM> commands;
        for (const auto& operation : Platform::DesktopOperations()) {
            if (operation.operation == "PostMessage" && operation.hwnd == window_ && operation.message == WM_COMMAND) {
                commands.push_back(operation.wParam);
            }
        }
        return commands;
    }

    HWND window_ = nullptr;
};

// From 50 the up key writes 51, and the down key then writes 50, so the second step starts from
// the value just written.
TEST_F(OSDPluginKeysTest, OnAnExternalMonitorTheBrightnessKeysStepByOne)
{
    Start(Testing::OtherComputer, 0);
    EXPECT_TRUE(Key(0xE00017));
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 16, 51}));
    EXPECT_TRUE(Key(0xE00012));
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 16, 50}));
    // Ten steps belong to laptop and all-in-one panels.
    const std::size_t writes = ddc_->Writes().size();
    EXPECT_FALSE(Key(0xF00017));
    EXPECT_EQ(ddc_->Writes().size(), writes);
}

// Mode 7 makes the plug-in refuse the step: the answer is false, command 1045 is posted and
// brightness stays at 50.
TEST_F(OSDPluginKeysTest, OnAPanelWithoutWmiADisplayModeThatFixesBrightnessShowsItsNotice)
{
    Start(Type8Adapter, 7);
    const std::size_t writes = ddc_->Writes().size();
    EXPECT_FALSE(Key(0xE00012));
    EXPECT_EQ(Commands(), std::vector<WPARAM>{1045});
    EXPECT_EQ(ddc_->Writes().size(), writes) << "nothing changes";
}

// The low part of the key is the same as in the single step; with 0xF0 in front, 50 becomes 60.
// Mode 0 does not fix the brightness, so no notice is posted.
TEST_F(OSDPluginKeysTest, OnAPanelTenStepsGoAsOneKeyOfStepTen)
{
    Start(Type8Adapter, 0);
    EXPECT_TRUE(Key(0xF00017));
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 16, 60}));
    EXPECT_TRUE(Commands().empty());
}

// The count does not multiply the step: with 3 the value goes from 50 to 51, not 53. The trace
// line is compared whole, so its spelling must match what the plug-in prints.
TEST_F(OSDPluginKeysTest, ARepeatCountIsTracedAndTheKeyStillHandled)
{
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture trace;
    Start(Testing::OtherComputer, 0);
    EXPECT_TRUE(Key(0xE00017, 3));
    const auto lines = trace.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[WM_GLINT_OSD_NOTIFY] repeate count  = 3"), lines.end());
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 16, 51}));
}

// The next mode is the next entry in the monitor's own order, and the last entry wraps to the
// first, whatever its number: in {10, 0, 7, 8, 9}, 8 gives 9 and 9 gives 10. A list without 7
// causes no write, yet the key still counts as handled.
TEST_F(OSDPluginKeysTest, TheDisplayModeKeyCyclesTheListedModesAndOpensTheApplication)
{
    const struct {
        std::vector<std::int32_t> listed;
        std::int32_t current;
        std::int32_t written; // -1: nothing written
    } cases[] = {
        {{0, 7, 8, 9}, 9, 0},
        {{0, 7, 8, 9}, 4, 0},   // not in the list: its first entry
        {{0, 7, 8, 9}, 7, 8},
        {{10, 0, 7, 8, 9}, 8, 9},
        {{10, 0, 7, 8, 9}, 9, 10},
        {{0, 8, 9}, 8, -1},     // a monitor without mode 7 is not cycled
    };
    for (const auto& c : cases) {
        Start(Testing::OtherComputer, c.current, c.listed);
        const std::size_t before = ddc_->Writes().size();
        EXPECT_TRUE(Key(0xE0006F));
        const auto writes = ddc_->Writes();
        if (c.written < 0) {
            EXPECT_EQ(writes.size(), before) << c.current;
        } else {
            ASSERT_GT(writes.size(), before) << c.current;
            EXPECT_EQ(writes.back(), (DdcCall{First, 220, c.written})) << c.current;
        }
        EXPECT_EQ(Commands(), std::vector<WPARAM>{14214}) << "the main page is shown in every case";
        // The framework resets the fixture only between tests, so each row drops its application
        // here and the next Start builds a new one.
        TearDown();
        SetUp();
    }
}

TEST_F(OSDPluginKeysTest, TheOpenKeyShowsTheApplicationAndOtherKeysAreLeft)
{
    Start(Testing::OtherComputer, 0);
    EXPECT_TRUE(Key(0xE00070));
    EXPECT_EQ(Commands(), std::vector<WPARAM>{14214});
    EXPECT_FALSE(Key(0xE00099));
}

// The key is forwarded only when neither the computer nor the monitor's model is on a list; one
// match on either side keeps it in the plug-in.
TEST_F(OSDPluginKeysTest, InGameModeOnlyOtherSystemsSendTheMenuKeysToTheMonitor)
{
    const struct {
        const char* name;
        std::uint32_t subsystem;
        const char* model; // the monitor's capability model
        bool forwarded;
    } cases[] = {
        {"another computer", Testing::OtherComputer, "", true},
        {"a type-8 system", Type8Adapter, "", false},
        {"a Tessup system", TessupAdapter, "", false},
        {"a Tessup monitor", Testing::OtherComputer, "Tessup 24", false},
        {"a Marlo monitor", Testing::OtherComputer, "Marlo 27", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.subsystem, 0);
        ddc_->SetModel(First, c.model);
        ddc_->SetCode(First, 0xE1, MonitorCode{0, 0xFFFF, 0});
        // The monitor's own buttons switch it to the HDMI input: game mode.
        ddc_->SetCode(First, 96, MonitorCode{0, 17, 17, {15, 17}});
        // The table already holds 17 at this point, so a plug-in that reads the input in answer to
        // the announcement finds the new value.
        ddc_->Announce(First, 96);
        ASSERT_EQ(osd_->CurrentInput(), 17);
        auto writes = ddc_->Writes();
        ASSERT_NE(std::find(writes.begin(), writes.end(), DdcCall{First, 0xE1, 0}), writes.end())
            << "the game menu's keys were reset on entering game mode";
        const std::size_t before = writes.size();
        EXPECT_EQ(Key(0xE0007B), c.forwarded);
        writes = ddc_->Writes();
        if (c.forwarded) {
            // Comparing everything after the earlier writes proves there was exactly one. The
            // value joins the key's top and bottom bytes: 0xE0 and 0x7B of 0xE0007B become 0xE07B.
            EXPECT_EQ(std::vector<DdcCall>(writes.begin() + static_cast<std::ptrdiff_t>(before), writes.end()),
                      std::vector<DdcCall>{DdcCall(First, 0xE1, 0xE07B)});
        } else {
            EXPECT_EQ(writes.size(), before) << "the key stays with the plug-in";
        }
        TearDown();
        SetUp();
    }
}

// Input 15 is in use, so the toggle writes 17, the other listed one. The handler answers false for
// this message although it acted on it.
TEST_F(OSDPluginKeysTest, TheToggleMessageWritesTheInputAndRereadsItFifteenSecondsLater)
{
    Start(Testing::OtherComputer, 0);
    events_.Clear();
    const std::size_t timers = product_->timers.size();
    EXPECT_FALSE(static_cast<KeyedOsd*>(osd_)->HandleWindowMessage(WmNotificationArgs(4031, 0, 0)));
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 96, 17}));
    EXPECT_TRUE(events_.Names().empty()) << "not yet";
    ASSERT_EQ(product_->timers.size(), timers + 1);
    const auto& timer = product_->timers.back();
    EXPECT_EQ(timer.intervalMs, 15000u);
    EXPECT_FALSE(timer.repeat);
    const std::size_t reads = ddc_->Reads().size();
    // The product double only records timers, so the job is run by hand instead of waiting 15
    // seconds. Reads are counted from the position noted just before, which leaves out those made
    // at start; a read is recorded with 0 as its value.
    timer.job->Execute(nullptr);
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"polling_evt"});
    // The re-read job ran: three reads of the input.
    const auto after = ddc_->Reads();
    EXPECT_EQ(std::count(after.begin() + static_cast<std::ptrdiff_t>(reads), after.end(), DdcCall{First, 96, 0}), 3);
}

} // namespace
} // namespace Lumira
