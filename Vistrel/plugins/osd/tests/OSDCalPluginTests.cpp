/*
 * Drives the calibration plug-in through a simulated machine and checks where each setting ends
 * up: the monitor, the gamma emulation, the panel's lookup table, the stored values or the profile
 * tool. Lay describes the machine and registers the plug-ins around it, and Start then requests
 * the plug-in, which runs its start-up, so stored values and marker files that steer the start
 * must be in place between the two. The doubles record calls, and the simulated service holds the
 * tool requests. Two derived fixtures add the Ferrow system and a running service for the factory
 * calibration.
 */
#include "Vistrel/plugins/osd/OSDCalPlugin.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IOsdPoll.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/plugins/osd/PanelLookupTables.h"
#include "Vistrel/plugins/osd/tests/OsdFixture.h"
#include "Vistrel/plugins/testing/ColorGraphicsDouble.h"
#include "Vistrel/plugins/testing/ZentuServiceDouble.h"

#include "Simulators/display_service/GenericPipeService.h"

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/display/DxgiModule.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/IniFile.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/power/ExecutionState.h"
#include "Platform/shm/MemoryProtection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace Lumira {
namespace {

using Testing::DdcCall;
using Testing::First;
using Testing::FixtureMonitor;
using Testing::MonitorCode;
using Testing::Second;
using Testing::ZentuRequest;

constexpr const char* DataFolder = "C:\\ProgramData\\Lumira\\Glintel\\2.0";
const FixtureMonitor CalibratedPanel{Testing::CalibratedAdapter, "SDC", 0x416C};
// The same panel identifier on a different adapter, so a difference in behaviour comes from the
// platform and not from the panel.
const FixtureMonitor PeltoPanel{Testing::PeltoAdapter, "SDC", 0x416C};
// Not a calibrated platform: only the panel tests hold.
const FixtureMonitor ProductIdPanel{Testing::ProductIdAdapter, "SDC", 0x416C};
const FixtureMonitor OtherMonitor{Testing::OtherComputer, "NVK", 0x0A0A};
// A feature-byte platform whose panel has its own low-blue factor.
const FixtureMonitor FerrowPanel{0x22501E2B, "AUO", 0x3C9A};
// Passed to BuildRamp for the expected low-blue table; the contrast tables are built without a
// factor.
constexpr double FerrowBlueFactor = 0.88;

std::string SharedFolder()
{
    return Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + "\\Lumira\\Tintara\\shared";
}

class OSDCalPluginTest : public Testing::OsdTest {
protected:
    OSDCalPluginTest()
    {
        Platform::InstallCrypt32Module();
        Platform::InstallDxgiModule();
    }
    // The service control state outlives a single fixture, so it is put back for the next test.
    ~OSDCalPluginTest() override { Platform::ResetServiceControlForTest(); }
    void TearDown() override
    {
        // Stopped first, while the base fixture's objects still exist. Tests that did not start
        // the service pass through here as well.
        service_.Stop();
        OsdTest::TearDown();
    }

    // The machine and the plug-ins around the calibration plug-in; the panel
    // counts as calibrated unless the test says otherwise.
    void Lay(const std::vector<FixtureMonitor>& monitors, bool calibrated = true, bool ddcReady = true)
    {
        // Must be set before Build, which lays out the machine from it.
        emulateGamma_ = true;
        Build(monitors, ddcReady);
        product_->Register(PluginIds::Osd, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
                               return new OSDCalPlugin(owner);
                           }));
        // The doubles come into being when their factories run, so colourApi_ and zentu_ are null
        // until something requests the plug-ins.
        product_->Register(PluginIds::GraphicsColour, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
                               colourApi_ = new Testing::ColorGraphicsDouble(owner);
                               return colourApi_;
                           }));
        product_->Register(PluginIds::DisplayService, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
                               zentu_ = new Testing::ZentuServiceDouble(owner);
                               return zentu_;
                           }));
        product_->dataFolder = DataFolder;
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath(DataFolder)));
        product_->sharedFolder = SharedFolder();
        // These two files and two values together stand for a finished calibration: with them in
        // place a start requests no tool run. A test makes one incomplete by changing a value
        // after Lay.
        if (calibrated) {
            PutShared("calcomplete.done");
            PutShared("dcd.bin");
            product_->dwords[{"", "calib_first_run"}] = 0;
            product_->dwords[{"", "wcs_profile_updated"}] = 4;
        }
    }

    // Requests the plug-in, which creates it and starts it up. Calls of Lay, stored values and
    // MakeFirstTheProductPanel that should affect the start belong before this.
    OSDCalPlugin& Start()
    {
        cal_ = dynamic_cast<OSDCalPlugin*>(product_->GetPlugin(PluginIds::Osd));
        return *cal_;
    }

    // The first display is the computer's own panel.
    void MakeFirstTheProductPanel()
    {
        DisplayInfo record;
        // The record is read from the display double, so Lay has to come first.
        ASSERT_TRUE(displays_->GetDisplayInfo(First, record));
        TestSystemInfo::RecordInternalDisplay(record);
    }

    void PutShared(std::string_view name)
    {
        const auto folder = *Platform::MapWindowsPath(SharedFolder());
        ASSERT_TRUE(Platform::CreateDirectoryChain(folder));
        ASSERT_TRUE(Platform::WriteFileAtomic(folder / std::string(name), "x"));
    }
    bool SharedPresent(std::string_view name)
    {
        return Platform::GetFileAttributes(Platform::JoinWindowsPath(SharedFolder(), name)) !=
               INVALID_FILE_ATTRIBUTES;
    }
    std::optional<std::string> ModeFile()
    {
        return Platform::ReadWholeFile(*Platform::MapWindowsPath(std::string(DataFolder) + "\\VistrelModeSettings.xml"));
    }
    // Tells a value that was not stored from a stored 0, which matters for the first-run mark.
    std::optional<DWORD> Dword(const std::string& name)
    {
        const auto found = product_->dwords.find({"", name});
        return found == product_->dwords.end() ? std::nullopt : std::optional<DWORD>(found->second);
    }
    // The profile tool's switches the display service was asked to run.
    std::vector<std::string> ToolRuns()
    {
        std::vector<std::string> runs;
        for (const auto& request : service_.Requests()) {
            // Code 10 marks the tool runs among the requests; the value is the tool's command
            // line.
            if (request.code == 10) {
                runs.push_back(request.value);
            }
        }
        return runs;
    }
    std::vector<std::uint8_t> LastTable()
    {
        const auto calls = colourApi_->Calls();
        // Searches from the newest call back, since a start or a mode change may have loaded
        // earlier tables. With no table loaded the result is empty and equals no real table.
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (call->operation == "Set1DLut") {
                return call->bytes;
            }
        }
        return {};
    }
    // The expected table for a contrast without a low-blue factor, as raw bytes so that it
    // compares directly with what the colour double recorded.
    static std::vector<std::uint8_t> TableOf(std::uint32_t contrast)
    {
        const auto ramp = PanelLookupTables::BuildRamp(contrast, std::nullopt);
        std::vector<std::uint8_t> bytes(sizeof(ramp));
        std::memcpy(bytes.data(), ramp.data(), bytes.size());
        return bytes;
    }
    void SendSessionChange(WPARAM code)
    {
        // 0x02B1 is the Windows session-change message; its code 7 reports a lock and 8 an unlock.
        const WmNotificationArgs change(0x02B1, code, 0);
        cal_->OnSystemEvent(SystemEventId::SessionChange, &change);
    }

    // Not started by this fixture. The factory calibration fixture starts it, and without that no
    // tool run can be recorded.
    Simulators::DisplayService::GenericPipeService service_;
    OSDCalPlugin* cal_ = nullptr;
    Testing::ColorGraphicsDouble* colourApi_ = nullptr;
    Testing::ZentuServiceDouble* zentu_ = nullptr;
};

TEST_F(OSDCalPluginTest, UntilEveryDependencyIsReadyNothingAnswersAndThenItIsReadyWithoutPolls)
{
    // The DDC plug-in is held back, so the calibration plug-in has to wait in Starting and refuse
    // both reads and writes.
    Lay({CalibratedPanel}, true, false);
    auto& cal = Start();
    EXPECT_EQ(cal.GetState(), IPlugin::Starting);
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    EXPECT_FALSE(cal.GetValue(0, 220, minimum, maximum, current));
    EXPECT_FALSE(cal.SetValue(0, 220, 10));
    ddc_->BecomeReady();
    EXPECT_EQ(cal.GetState(), IPlugin::Ready);
    EXPECT_TRUE(cal.GetValue(0, 220, minimum, maximum, current));
    // Going through IOsd makes the cast a question asked at run time; null means that the object
    // does not offer polling.
    EXPECT_EQ(dynamic_cast<IOsdPoll*>(static_cast<IOsd*>(&cal)), nullptr);
    EXPECT_FALSE(cal.SwitchToExternalInput(0));
}

TEST_F(OSDCalPluginTest, APeltoPanelsContrastIsStoredClampedAndLoadedAsItsTable)
{
    Lay({PeltoPanel});
    MakeFirstTheProductPanel();
    auto& cal = Start();
    // 150 exceeds the range, so the stored value and the loaded table use 100, and the same 100 is
    // read back. The pair kept for the mode holds the unclamped 150.
    ASSERT_TRUE(cal.SetValue(0, 18, 150));
    EXPECT_EQ(Dword("Pelto_Contrast"), std::optional<DWORD>(100));
    EXPECT_EQ(LastTable(), TableOf(100));
    EXPECT_EQ(cal.Modes().Get(0).contrast, 150); // the current mode keeps what was asked for
    ASSERT_TRUE(ModeFile().has_value());
    // No view mode was set, so the contrast is filed under mode 0.
    EXPECT_NE(ModeFile()->find("<mode value=\"0\" />\n\t<contrast value=\"150\" />"), std::string::npos);
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    EXPECT_TRUE(cal.GetValue(0, 18, minimum, maximum, current));
    EXPECT_EQ(current, 100);

    // This entry takes a signed value, so the lower limit can be tried too: -5 is stored and
    // loaded as 0.
    EXPECT_TRUE(cal.SetControlValue(First, 18, -5));
    EXPECT_EQ(Dword("Pelto_Contrast"), std::optional<DWORD>(0));
    EXPECT_EQ(LastTable(), TableOf(0));
    EXPECT_TRUE(gamma_->writes.empty()); // the contrast never went to the emulation
}

TEST_F(OSDCalPluginTest, TheMiddleContrastIsTheIdentityTableAndARefusedTableGoesToTheGammaRamp)
{
    Lay({PeltoPanel});
    auto& cal = Start();
    cal.ApplyContrastRamp(50);
    const auto table = LastTable();
    // Three channels of 256 entries at two bytes each give 1536 bytes.
    ASSERT_EQ(table.size(), 1536u);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 256; ++i) {
            const std::size_t at = static_cast<std::size_t>((channel * 256 + i) * 2);
            // Low byte first. The identity maps entry i to i * 257, which stretches 255 exactly to
            // 65535.
            ASSERT_EQ(table[at] | (table[at + 1] << 8), i * 257) << channel << " " << i;
        }
    }
    colourApi_->accepts = false;
    cal.ApplyContrastRamp(80);
    // The refused table must arrive unchanged by the other route, as the gamma ramp of the
    // display's device.
    EXPECT_EQ(Platform::LastGammaRamp("\\\\.\\DISPLAY1"), PanelLookupTables::BuildRamp(80, std::nullopt));
}

TEST_F(OSDCalPluginTest, APresetOnTheProductPanelIsRememberedForItsModeAndStillSent)
{
    Lay({CalibratedPanel});
    MakeFirstTheProductPanel();
    // Range, current value and the list of presets. Listing code 20 makes this a panel with
    // presets, which sends the preset and the gains to the monitor instead of the emulation.
    ddc_->SetCode(First, 20, MonitorCode{0, 12, 1, {1, 5, 11}});
    for (std::int32_t gain : {22, 24, 26}) {
        ddc_->SetCode(First, gain, MonitorCode{0, 100, 50});
    }
    auto& cal = Start();
    ASSERT_TRUE(cal.SetValue(0, 220, 10));
    ASSERT_TRUE(cal.SetValue(0, 20, 5));
    // Only the preset was set for mode 10, so the contrast half is the default 50.
    EXPECT_EQ(cal.Modes().Get(10), (ModePair{50, 5}));
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 20, 5}));
    ASSERT_TRUE(ModeFile().has_value());
    EXPECT_NE(ModeFile()->find("<colortemp value=\"5\" />"), std::string::npos);

    // The user preset brings its own gains: each is read fresh from the monitor.
    const auto readsBefore = ddc_->Reads().size();
    ASSERT_TRUE(cal.SetValue(0, 20, 11));
    const auto reads = ddc_->Reads();
    EXPECT_EQ(std::vector<DdcCall>(reads.begin() + static_cast<std::ptrdiff_t>(readsBefore), reads.end()),
              (std::vector<DdcCall>{{First, 22, 0}, {First, 24, 0}, {First, 26, 0}}));
}

TEST_F(OSDCalPluginTest, EachCodeIsReadFromItsOwnBackEnd)
{
    Lay({CalibratedPanel, OtherMonitor});
    ddc_->SetCode(First, 28, MonitorCode{0, 10, 7});
    ddc_->SetCode(First, 22, MonitorCode{0, 100, 70}); // listed, yet without presets its writes are emulated
    ddc_->SetCode(Second, 20, MonitorCode{0, 12, 5});
    ddc_->SetCode(Second, 22, MonitorCode{0, 100, 44});
    auto& cal = Start();
    // Code 22 has 33 here but 70 in the monitor, so the answer shows which source was read.
    gamma_->emulated = {{24, 61}, {18, 30}, {22, 33}};
    const struct {
        const char* name;
        std::uint32_t display;
        std::uint8_t code;
        bool answer;
        std::uint16_t current;
    } cases[] = {
        {"a listed code from the DDC cache", First, 28, true, 7},
        {"a gain of a monitor with presets from the DDC cache", Second, 22, true, 44},
        {"an unlisted gain of a monitor with presets", Second, 24, false, 0},
        {"a gain of a panel without presets from the emulation", First, 24, true, 61},
        {"a gain the panel lists without presets from the emulation too", First, 22, true, 33},
        {"an unlisted code from the emulation", First, 18, true, 30},
        {"a code nobody has", First, 26, false, 0},
    };
    for (const auto& c : cases) {
        // The outputs start at 9, a value no case expects, so an output left alone cannot pass as
        // an answer.
        std::uint16_t minimum = 9, maximum = 9, current = 9;
        EXPECT_EQ(cal.GetValue(c.display, c.code, minimum, maximum, current), c.answer) << c.name;
        // A refused read is normally not checked for its output. The unlisted gain 24 on the
        // second display is the exception: it answers false and still sets the current value to 0.
        if (c.answer || c.code == 24) {
            EXPECT_EQ(current, c.current) << c.name;
        }
    }
    // A gain written to the emulation reads back from there, not from the monitor.
    ASSERT_TRUE(cal.SetValue(First, 22, 40));
    EXPECT_EQ(gamma_->writes.back(), (DdcCall{First, 22, 40}));
    // The monitor keeps its 70, which shows that the write went to the emulation alone.
    EXPECT_EQ(ddc_->Current(First, 22), 70);
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(cal.GetValue(First, 22, minimum, maximum, current));
    EXPECT_EQ(current, 40);
}

TEST_F(OSDCalPluginTest, ARestoreReportsThePanelResetsTheEmulationAndEmptiesTheModes)
{
    Lay({CalibratedPanel});
    ddc_->SetCode(First, 0xC6, MonitorCode{0, 255, 91}); // monitor type 5
    wmi_->supported = true;
    for (int i = 0; i <= 10; ++i) {
        // Eleven levels from 0 to 70. The ninth step, 9 * 7 = 63, is the 90 % that the restore
        // below must choose.
        wmi_->levels.push_back(i * 7);
    }
    auto& cal = Start();
    ASSERT_TRUE(cal.SetValue(0, 220, 12));
    cal.Modes().Store(12, {40, 5});
    // Drops what the start and the mode change reported, so that only the restore's report is
    // compared.
    zentu_->ClearRequests();

    // Code 4 with the value 1 is the restore. It must report the panel, reset the emulation, set
    // the brightness, return to mode 0 and write out an emptied mode file.
    ASSERT_TRUE(cal.SetValue(0, 4, 1));
    EXPECT_EQ(zentu_->Requests(), (std::vector<ZentuRequest>{{"ReportPanelEx", "SDC416C", {5, 0}}}));
    EXPECT_EQ(gamma_->resets, std::vector<std::uint32_t>{0});
    EXPECT_EQ(wmi_->set, std::vector<std::int32_t>{63}); // the level of 90 %
    EXPECT_EQ(cal.ViewMode().GetCurrentMode(First), 0);
    EXPECT_TRUE(cal.Modes().Snapshot().empty());
    EXPECT_EQ(ModeFile(), std::optional<std::string>("<?xml version=\"1.0\"?>\n"));

    // A monitor that answers DDC/CI resets itself; code 4 with another value is an ordinary write.
    ddc_->SetCode(First, 223, MonitorCode{0, 255, 0x22});
    ddc_->SetCode(First, 4, MonitorCode{0, 1, 0});
    ASSERT_TRUE(cal.SetValue(0, 4, 1));
    // Still the one reset from before: with code 223 answering, the emulation is left alone.
    EXPECT_EQ(gamma_->resets.size(), 1u);
    ASSERT_TRUE(cal.SetValue(0, 4, 0));
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 4, 0}));
}

TEST_F(OSDCalPluginTest, ARestoreOnAProductIdDisplayReportsItsMonitorType)
{
    Lay({ProductIdPanel});
    ddc_->SetCode(First, 0xC6, MonitorCode{0, 255, 91});
    auto& cal = Start();
    zentu_->ClearRequests();
    ASSERT_TRUE(cal.RestoreFactoryDefaults(0));
    // This platform uses another report, which carries the monitor type and no second number.
    EXPECT_EQ(zentu_->Requests(), (std::vector<ZentuRequest>{{"ReportProductPanel", "SDC416C", {5}}}));
}

TEST_F(OSDCalPluginTest, AnOutsideViewModeRequestSoonAfterThePluginsOwnChangeIsDropped)
{
    Lay({CalibratedPanel});
    auto& cal = Start();
    // Moves the clock away from the start, so that the change made next is the one the later
    // request is measured against.
    TestClock().Advance(Platform::Milliseconds(5000));
    ASSERT_TRUE(cal.SetValue(0, 220, 10));
    TestClock().Advance(Platform::Milliseconds(500));
    events_.Clear();
    // 500 ms after the plug-in's own change the request is dropped without an event. After a
    // further 1000 ms the same request is taken, so the limit lies between 500 and 1500 ms.
    cal.ApplyViewMode(0, 12);
    EXPECT_TRUE(events_.Named("vcp220").empty());
    EXPECT_EQ(cal.ViewMode().GetCurrentMode(First), 10);

    TestClock().Advance(Platform::Milliseconds(1000));
    cal.ApplyViewMode(0, 12);
    EXPECT_EQ(cal.ViewMode().GetCurrentMode(First), 12);
    const auto raised = events_.Named("vcp220");
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.back().display, 0u);
    EXPECT_EQ(raised.back().current, 12);
}

TEST_F(OSDCalPluginTest, AModeBringsBackItsContrastAndPresetThroughTheEmulationWithoutDdcCi)
{
    Lay({CalibratedPanel});
    auto& cal = Start();
    gamma_->emulated = {{18, 50}, {20, 1}};
    cal.Modes().Store(13, {40, 5});
    ASSERT_TRUE(cal.SetValue(0, 220, 13));
    // The stored pair is applied contrast first, then preset, and both go to the emulation because
    // this monitor lists neither code.
    EXPECT_EQ(gamma_->writes, (std::vector<DdcCall>{{First, 18, 40}, {First, 20, 5}}));
    ASSERT_TRUE(cal.SetValue(0, 220, 11)); // no entry: the defaults
    EXPECT_EQ(gamma_->writes.back(), (DdcCall{First, 20, 1}));
    // The contrast went back from 40 to the default 50, so the previous mode's value does not leak
    // into a mode without an entry.
    EXPECT_EQ(gamma_->emulated[18], 50);
}

TEST_F(OSDCalPluginTest, AViewModeReadThatNeverRunsAnswersFalse)
{
    Lay({CalibratedPanel});
    // Puts the plug-in's work on a real worker thread, unlike the other tests, so that a stopped
    // worker can be tried.
    product_->postToThreads = true;
    auto& cal = Start();
    // The start-up runs on the worker: give it the processor until it is done.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Uses real time, not the test clock, since a real thread is awaited. The ten-second limit
    // turns a hang into a failed assertion below.
    while (cal.GetState() != IPlugin::Ready && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    ASSERT_EQ(cal.GetState(), IPlugin::Ready);
    std::uint16_t minimum = 0, maximum = 0, current = 99;
    ASSERT_TRUE(cal.QueryValue(0, 220, minimum, maximum, current));
    EXPECT_EQ(current, 0);

    cal.OnStop(); // the worker takes nothing more, the state stays
    // A marker value: the refused query must leave the output untouched.
    current = 99;
    EXPECT_FALSE(cal.QueryValue(0, 220, minimum, maximum, current));
    EXPECT_EQ(current, 99);
}

TEST_F(OSDCalPluginTest, OnlyTheProductDisplaysBrightnessAndModeEventsArePassedOnAndOthersAtOnce)
{
    Lay({CalibratedPanel, OtherMonitor});
    wmi_->supported = true;
    wmi_->levels = {0, 50, 100};
    wmi_->level = 50;
    ddc_->SetCode(First, 18, MonitorCode{0, 100, 30});
    ddc_->SetCode(Second, 18, MonitorCode{0, 100, 31});
    auto& cal = Start();
    events_.Clear();
    // The first display's contrast report is held back, while the same code from the second
    // display is raised at once with its own value, 31.
    ddc_->Announce(First, 18);
    EXPECT_TRUE(events_.Vcps().empty());
    ddc_->Announce(Second, 18);
    ASSERT_EQ(events_.Vcps().size(), 1u);
    EXPECT_EQ(events_.Vcps()[0].current, 31);

    events_.Clear();
    // A brightness change reported through WMI goes out as code 16 for the first display, with the
    // level 50 and a range of 0 to 0.
    wmi_->Announce();
    const auto raised = events_.Named("vcp16");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].display, First);
    EXPECT_EQ(raised[0].current, 50);
    EXPECT_EQ(raised[0].minimum, 0);
    EXPECT_EQ(raised[0].maximum, 0);

    // A mode change the monitor reports goes out as the view modes know it.
    ASSERT_TRUE(cal.SetValue(0, 220, 12));
    events_.Clear();
    // The monitor reports 3, but the event raised must carry 12, the mode set just before.
    const VcpEventArgs mode("vcp220", First, 220, 3, 0, 0);
    product_->RaiseData(PluginIds::Ddc, &mode);
    ASSERT_EQ(events_.Named("vcp220").size(), 1u);
    EXPECT_EQ(events_.Named("vcp220")[0].current, 12);

    events_.Clear();
    const DataEventArgs night("night_schedule_on");
    product_->RaiseData(PluginIds::Ddc, &night);
    // An event that concerns no code is passed on under its own name.
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"night_schedule_on"});
}

TEST_F(OSDCalPluginTest, AConfigurationWithoutAProductDisplayWithdrawsTheDisplayRequest)
{
    Lay({CalibratedPanel});
    Start();
    const DataEventArgs changed("ConfigChanged");
    cal_->OnDataEvent(PluginIds::Displays, &changed);
    // No product panel has been recorded yet, so the change makes one call with ES_CONTINUOUS
    // alone, which clears the earlier display request.
    auto calls = Platform::Power::ExecutionStateCallsForTest();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, ES_CONTINUOUS);

    MakeFirstTheProductPanel();
    cal_->OnDataEvent(PluginIds::Displays, &changed);
    EXPECT_EQ(Platform::Power::ExecutionStateCallsForTest().size(), 1u); // the panel is there again
}

TEST_F(OSDCalPluginTest, AnUnlockReappliesTheModeOnceAndOnlyAfterALock)
{
    Lay({CalibratedPanel});
    auto& cal = Start();
    gamma_->emulated = {{18, 50}, {20, 1}};
    ASSERT_TRUE(cal.SetValue(0, 220, 13));
    const auto writes = gamma_->writes.size();
    // An unlock without a lock before it must not write.
    SendSessionChange(8);
    EXPECT_EQ(gamma_->writes.size(), writes);
    // Two locks in a row still count as one: the first unlock reapplies the mode, and the session
    // change with code 1 adds nothing.
    SendSessionChange(7);
    SendSessionChange(7);
    EXPECT_TRUE(OSDCalPlugin::SessionLocked());
    SendSessionChange(8);
    SendSessionChange(1);
    // The lock state is static and shared by all instances, so ending unlocked also keeps it from
    // reaching later tests.
    EXPECT_FALSE(OSDCalPlugin::SessionLocked());
    EXPECT_EQ(gamma_->writes.size(), writes + 2); // contrast and preset once
}

TEST_F(OSDCalPluginTest, TheMonitorKeysStepTheBrightnessAndARepeatOnlyTraces)
{
    Lay({CalibratedPanel});
    ddc_->SetCode(First, 16, MonitorCode{0, 100, 40});
    auto& cal = Start();
    // Message 4025 carries the key in its first parameter: 0xE00017 steps from 40 to 41, and
    // 0xE00012 twice steps down to 39.
    EXPECT_TRUE(cal.HandleWindowMessage(WmNotificationArgs(4025, 0xE00017, 0)));
    EXPECT_EQ(ddc_->Current(First, 16), 41);
    EXPECT_TRUE(cal.HandleWindowMessage(WmNotificationArgs(4025, 0xE00012, 0)));
    EXPECT_TRUE(cal.HandleWindowMessage(WmNotificationArgs(4025, 0xE00012, 0)));
    EXPECT_EQ(ddc_->Current(First, 16), 39);
    // Neither a non-zero second parameter nor the message 4029 is handled, so the brightness stays
    // at 39.
    EXPECT_FALSE(cal.HandleWindowMessage(WmNotificationArgs(4025, 0xE00017, 3)));
    EXPECT_FALSE(cal.HandleWindowMessage(WmNotificationArgs(4029, 0xE00017, 0)));
    EXPECT_EQ(ddc_->Current(First, 16), 39);
}

// The Ferrow system ----------------------------------------------------------

class FerrowTest : public OSDCalPluginTest {
protected:
    // The Ferrow system: its adapter and the BIOS feature byte naming it.
    void LayFerrow()
    {
        Lay({FerrowPanel}, false);
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath("C:\\Norvik\\BIN")));
        // The feature byte is taken from this file, so the file must be written before
        // ReadFeatureByte runs and both must precede Start.
        ASSERT_TRUE(Platform::WritePrivateProfileString("BIOS Strings", "FeatureByte", "abnSxy",
                                                        "C:\\Norvik\\BIN\\qtarn_bbv2.ini"));
        ASSERT_TRUE(TestSystemInfo::ReadFeatureByte());
        MakeFirstTheProductPanel();
    }
    static std::vector<std::uint8_t> Bytes(const Platform::GammaRamp& ramp)
    {
        std::vector<std::uint8_t> bytes(sizeof(ramp));
        std::memcpy(bytes.data(), ramp.data(), bytes.size());
        return bytes;
    }
    // The expected table with the panel's own blue factor. It differs from TableOf for the same
    // contrast, which is how the tests tell the two modes apart.
    static std::vector<std::uint8_t> LowBlueTable(std::uint32_t contrast)
    {
        return Bytes(PanelLookupTables::BuildRamp(contrast, FerrowBlueFactor));
    }
};

TEST_F(FerrowTest, TheStartLoadsTheTableOfTheStoredFerrowMode)
{
    const struct {
        const char* name;
        std::optional<DWORD> stored;
        bool lowBlue;
    } cases[] = {{"no mode stored: the contrast table", std::nullopt, false},
                 {"mode 13: the contrast table", 13, false},
                 {"mode 77: the low-blue table", 77, true}};
    // Each case builds a new machine, since the table under test is loaded during the start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayFerrow();
        product_->dwords[{"", "Ferrow_Contrast"}] = 60;
        if (c.stored) {
            product_->dwords[{"", "Ferrow_Mode"}] = *c.stored;
        }
        ASSERT_EQ(Start().GetState(), IPlugin::Ready);
        // The stored contrast of 60 holds for both tables; the mode decides only whether blue is
        // lowered.
        EXPECT_EQ(LastTable(), c.lowBlue ? LowBlueTable(60) : TableOf(60));
        std::vector<std::uint16_t> modes;
        ASSERT_TRUE(cal_->GetSupportedValues(0, 220, modes));
        EXPECT_EQ(modes, (std::vector<std::uint16_t>{13, 77}));
        // Ends this application and drops the pointer to its product, so the next case starts from
        // a new one.
        app_.reset();
        product_ = nullptr;
    }
}

TEST_F(FerrowTest, ModesAndContrastGoToThePanelsTable)
{
    LayFerrow();
    auto& cal = Start();
    events_.Clear();

    // A mode loads its table, is remembered as the Ferrow mode and announced.
    ASSERT_TRUE(cal.SetValue(0, 220, 77));
    // No contrast was stored, so the table is built with the default 50.
    EXPECT_EQ(LastTable(), LowBlueTable(50));
    EXPECT_EQ(Dword("Ferrow_Mode"), std::optional<DWORD>(77));
    ASSERT_FALSE(events_.Named("vcp220").empty());
    EXPECT_EQ(events_.Named("vcp220").back().current, 77);

    // Contrast is stored clamped and loaded with the table of the mode in force.
    ASSERT_TRUE(cal.SetValue(0, 18, 150));
    EXPECT_EQ(Dword("Ferrow_Contrast"), std::optional<DWORD>(100));
    EXPECT_EQ(LastTable(), LowBlueTable(100));
    ASSERT_TRUE(cal.SetValue(0, 220, 13));
    // Setting the mode sent its contrast and preset to the emulation. Clearing them lets the check
    // further down prove that the contrast written next did not go there.
    gamma_->writes.clear(); // the mode's own settings
    ASSERT_TRUE(cal.SetValue(0, 18, 20));
    EXPECT_EQ(LastTable(), TableOf(20));
    // The contrast is also kept for mode 13, in addition to the loaded table.
    EXPECT_EQ(cal.Modes().Get(13).contrast, 20);
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(cal.GetValue(0, 18, minimum, maximum, current));
    EXPECT_EQ(current, 20);
    EXPECT_TRUE(ddc_->Writes().empty()); // the panel's contrast never reached a monitor
    EXPECT_TRUE(gamma_->writes.empty());

    // An outside mode request is not taken on a Ferrow system.
    TestClock().Advance(Platform::Milliseconds(5000));
    events_.Clear();
    // The clock has moved past the interval in which outside requests are dropped, so it is the
    // Ferrow system itself that refuses this one.
    cal.ApplyViewMode(0, 77);
    EXPECT_EQ(Dword("Ferrow_Mode"), std::optional<DWORD>(13));
    EXPECT_TRUE(events_.Named("vcp220").empty());
}

// The factory calibration --------------------------------------------------

class FactoryCalibrationTest : public OSDCalPluginTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service_.Start());
        // The simulated tool finishes at once, so a start does not spend its waiting time.
        service_.SetCalibrationDelay(Platform::Milliseconds(0));
    }
};

TEST_F(FactoryCalibrationTest, APanelWithoutCalibrationDataRunsTheToolAtEveryStart)
{
    Lay({CalibratedPanel}, false);
    ddc_->SetCode(First, 0xC6, MonitorCode{0, 255, 91}); // monitor type 5, no Pelto panel
    // The marker and the first-run value claim a finished calibration, but dcd.bin is absent, and
    // that alone makes the tool run.
    PutShared("calcomplete.done");
    product_->dwords[{"", "calib_first_run"}] = 0;
    Start();
    EXPECT_EQ(ToolRuns().front(), "/isrgb SDC416C /displaymodel=SDC416C");
    EXPECT_EQ(Dword("calib_first_run"), std::optional<DWORD>(0));
    EXPECT_EQ(Dword("wcs_profile_updated"), std::optional<DWORD>(4));
    EXPECT_TRUE(SharedPresent("calcomplete.done")); // the tool's own marker

    // The simulated service outlives the application, so its list goes on growing. The count marks
    // where the second start's runs begin.
    const auto runs = ToolRuns().size();
    app_.reset();
    product_ = nullptr;
    Lay({CalibratedPanel}, false);
    ddc_->SetCode(First, 0xC6, MonitorCode{0, 255, 91});
    product_->dwords[{"", "calib_first_run"}] = 0;
    product_->dwords[{"", "wcs_profile_updated"}] = 4;
    Start();
    EXPECT_GT(ToolRuns().size(), runs);
    // Searching backwards from position 0 can match only at the front, so this tests the beginning
    // of the first new run.
    EXPECT_EQ(ToolRuns()[runs].rfind("/isrgb SDC416C", 0), 0u);
}

TEST_F(FactoryCalibrationTest, ACalibratedPanelSkipsTheToolAndAnIncompleteProfileRunsItOnce)
{
    Lay({CalibratedPanel});
    Start();
    EXPECT_TRUE(ToolRuns().empty());

    app_.reset();
    product_ = nullptr;
    Lay({CalibratedPanel});
    // One short of the 4 that marks a current profile, so this start tries the tool although the
    // calibration data is there.
    product_->dwords[{"", "wcs_profile_updated"}] = 3;
    service_.SetAnswerKnob(Simulators::DisplayService::AnswerKnob::Busy); // the tool request fails
    Start();
    EXPECT_EQ(Dword("wcs_profile_updated"), std::optional<DWORD>(4)); // written all the same
    EXPECT_EQ(Dword("calib_first_run"), std::optional<DWORD>(0));
}

TEST_F(FactoryCalibrationTest, WithoutTheServiceTheFirstRunStaysToBeDone)
{
    // Stopped before the start, so the tool cannot be requested. Neither value is stored, which
    // leaves the first run open, and the plug-in still becomes ready.
    service_.Stop();
    Lay({CalibratedPanel}, false);
    Start();
    EXPECT_EQ(Dword("calib_first_run"), std::nullopt);
    EXPECT_EQ(Dword("wcs_profile_updated"), std::nullopt);
    EXPECT_EQ(cal_->GetState(), IPlugin::Ready);
}

TEST_F(FactoryCalibrationTest, AToolThatNeverFinishesIsWaitedForThirtySeconds)
{
    service_.SetCalibrationDelay(std::nullopt);
    Lay({CalibratedPanel}, false);
    PutShared("calcomplete.done"); // deleted before the tool runs
    Start();
    // The tool never finishes and so does not put the marker back; its absence shows that the
    // start deleted the old one.
    EXPECT_FALSE(SharedPresent("calcomplete.done"));
    const auto sleeps = TestClock().Sleeps();
    // Thirty waits of one second each, counted on the test clock, so the test itself does not take
    // half a minute.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), Platform::Milliseconds(1000)), 30);
    // Running out of time still records the first run as done.
    EXPECT_EQ(Dword("calib_first_run"), std::optional<DWORD>(0));
}

TEST_F(FactoryCalibrationTest, TheDefaultProfileChoosesTheModeAfterTheFirstRun)
{
    // The profile name must match in case as well: the third row differs from the mode 12 profile
    // in its letters' case and lacks the leading word, and it chooses no mode.
    const struct {
        const char* profile;
        std::int32_t mode; // -1: none matches
    } cases[] = {
        {"Lumira Photos and Videos (DCI-P3).icm", 12},
        {"Native.icm", 13},
        {"photos and videos (dci-p3).icm", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        FixtureMonitor monitor = CalibratedPanel;
        monitor.defaultProfile = c.profile;
        Lay({monitor}, false);
        DisplayInfo record;
        ASSERT_TRUE(displays_->GetDisplayInfo(First, record));
        // A mode stored earlier for this display. The result must come from the default profile or
        // be 0, not this 10.
        product_->strings[{DisplayUidOf(record), "ViewMode"}] = "10";
        auto& cal = Start();
        // No match sets again the mode in force, which the tool's run has made 0.
        EXPECT_EQ(cal.ViewMode().GetCurrentMode(First), c.mode == -1 ? 0 : c.mode);
        std::uint16_t minimum = 0, maximum = 0, current = 0;
        // A request from the service is answered only where a profile matched; without a match the
        // read is refused.
        EXPECT_EQ(cal.GetValueForService(First, 220, minimum, maximum, current), c.mode != -1);
        if (c.mode != -1) {
            EXPECT_EQ(current, c.mode);
        }
        app_.reset();
        product_ = nullptr;
    }
}

TEST_F(FactoryCalibrationTest, HdrAtStartSkipsTheCheckAndHdrOffRunsIt)
{
    FixtureMonitor hdr = CalibratedPanel;
    hdr.hdr = true;
    Lay({hdr}, false);
    auto& cal = Start();
    EXPECT_TRUE(ToolRuns().empty());
    // The argument 0 reports HDR as off, which makes up for the check skipped at the start.
    const HDREventArg off(0);
    cal.OnDataEvent(PluginIds::Displays, &off);
    // Only the install: while the output still shows HDR the view modes' loads are dropped.
    EXPECT_EQ(ToolRuns(), std::vector<std::string>{"/iwg SDC416C /displaymodel=SDC416C"});
}

} // namespace
} // namespace Lumira
