#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/plugins/osd/tests/OsdFixture.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/plugins/menu/ContextMenu_NorvikAIO.h"
#include "Vistrel/plugins/osd/OSDCalPlugin.h"
#include "Vistrel/plugins/pivot/Pivot_Zentu.h"
#include "Vistrel/plugins/service/VistrelServicePlugin.h"
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/LastInput.h"
#include "Platform/desktop/SessionNotifications.h"
#include "Platform/desktop/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Lumira {
namespace {

using Testing::DdcCall;
using Testing::First;
using Testing::MonitorCode;
using Testing::Second;

// Adds to the base fixture the two-monitor start shared by many tests and a filter on the recorded
// writes. Tests that need one display or a special panel call Build and StartOsd themselves.
class OSDPluginTest : public Testing::OsdTest {
protected:
    // Two monitors on another computer; the first, the product display,
    // shows `input` and lists the codes most tests use.
    void StartTwo(std::int32_t input = 15, bool ddcReady = true)
    {
        // With ddcReady false the plug-in stays in Starting until the test calls BecomeReady.
        Build({{}, {}}, ddcReady);
        for (std::uint32_t display : {First, Second}) {
            // The fields are minimum, maximum, current value and the list of values the monitor
            // offers. Here the monitor offers 15 and 17, and `input` is what it shows.
            ddc_->SetCode(display, 96, MonitorCode{0, 17, input, {15, 17}});
            for (std::int32_t code : {4, 16, 18, 20, 98, 141}) {
                ddc_->SetCode(display, code, MonitorCode{0, 100, 50});
            }
        }
        // Comes last so that the plug-in finds the codes, and above all the current input, already
        // in place when it starts.
        StartOsd();
    }

    // Keeps the order of the writes, so a result can be compared with a whole expected sequence.
    std::vector<DdcCall> WritesTo(std::uint32_t display)
    {
        std::vector<DdcCall> found;
        for (const auto& w : ddc_->Writes()) {
            if (std::get<0>(w) == display) {
                found.push_back(w);
            }
        }
        return found;
    }
};

TEST_F(OSDPluginTest, NothingIsAnsweredOrSentBeforeTheSixPlugInsAreReady)
{
    StartTwo(15, false);
    ASSERT_EQ(osd_->GetState(), IPlugin::Starting);
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    // Code 18 is listed on the monitor by now, so the refusal comes from the plug-in's state and
    // not from an unknown code.
    EXPECT_FALSE(osd_->GetValue(0, 18, minimum, maximum, current));
    EXPECT_FALSE(osd_->SetValueAsync(0, 18, 40));
    EXPECT_FALSE(osd_->SetValue(0, 18, 40));
    EXPECT_FALSE(osd_->RestoreFactoryDefaults(0));
    // An announcement during the start must cause neither a read nor an event.
    ddc_->Announce(First, 18);
    EXPECT_TRUE(ddc_->Writes().empty());
    EXPECT_TRUE(ddc_->Reads().empty());
    EXPECT_TRUE(events_.Vcps().empty());

    ddc_->BecomeReady();
    EXPECT_EQ(osd_->GetState(), IPlugin::Ready);
    EXPECT_TRUE(osd_->SetValueAsync(0, 18, 40));
    // Exactly one write: the three calls refused above were dropped, not kept back and sent once
    // the plug-in became ready.
    EXPECT_EQ(ddc_->Writes(), (std::vector<DdcCall>{{First, 18, 40}}));
}

TEST_F(OSDPluginTest, VolumeAndMuteAreTheComputersOwn)
{
    StartTwo();
    // The rows run in order on the same volume object, so each expectation builds on the row
    // before. After "volume 5 unmutes", muting with 1 keeps the volume at 5, 2 unmutes, and 7
    // leaves both as they were.
    const struct {
        const char* name;
        std::int32_t code;
        std::uint16_t value;
        std::int32_t volume;
        bool muted;
    } cases[] = {
        {"volume 0 mutes", 98, 0, 0, true},
        {"volume 5 unmutes", 98, 5, 5, false},
        {"mute value 1", 141, 1, 5, true},
        {"mute value 2", 141, 2, 5, false},
        {"another mute value changes nothing", 141, 7, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(osd_->SetValueAsync(First, static_cast<std::uint8_t>(c.code), c.value)) << c.name;
        EXPECT_EQ(volume_->volume, c.volume) << c.name;
        EXPECT_EQ(volume_->muted, c.muted) << c.name;
    }
    EXPECT_TRUE(ddc_->Writes().empty()); // nothing reached the monitor
    // The nines match no expected answer, so a value that GetValue fails to fill in shows up in
    // the comparison.
    std::uint16_t minimum = 9, maximum = 9, current = 9;
    volume_->muted = true;
    EXPECT_TRUE(osd_->GetValue(0, 141, minimum, maximum, current));
    // Reading gives 1 for muted within a range of 0 to 1, although 2 is the value that unmutes
    // when code 141 is set.
    EXPECT_EQ(std::tie(minimum, maximum, current), std::make_tuple(std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{1}));
    EXPECT_TRUE(osd_->GetValue(0, 98, minimum, maximum, current));
    EXPECT_EQ(std::tie(maximum, current), std::make_tuple(std::uint16_t{100}, std::uint16_t{5}));
}

TEST_F(OSDPluginTest, AFactoryResetOfAnyDisplayResetsTheProductDisplay)
{
    StartTwo();
    // The reset names Second, yet the write of code 4 must appear on First and none on Second.
    EXPECT_TRUE(osd_->SetValueAsync(Second, 4, 1));
    EXPECT_TRUE(WritesTo(Second).empty());
    const auto first = WritesTo(First);
    // Searches instead of comparing the whole list, so other writes to First during a reset do not
    // fail the test.
    EXPECT_NE(std::find(first.begin(), first.end(), DdcCall{First, 4, 1}), first.end());
    // The brightness is read back from the monitor after its reset.
    const auto reads = ddc_->Reads();
    EXPECT_EQ(reads.back(), (DdcCall{First, 16, 0}));
}

TEST_F(OSDPluginTest, AfterAResetTheMonitorsBrightnessIsAppliedToAWmiPanel)
{
    Build({{}});
    ddc_->SetCode(First, 4, MonitorCode{0, 1, 0});
    ddc_->SetCode(First, 16, MonitorCode{0, 100, 75});
    wmi_->supported = true;
    wmi_->levels = {0, 30, 60, 100};
    StartOsd();
    // Set before the call because the expected lines are debug output, and they are compared as a
    // complete list.
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture trace;
    EXPECT_TRUE(osd_->RestoreFactoryDefaults(0));
    // A level counts by its position: 60 is index 2 of 0 to 3, so it stands for 2 * 100 / 3 = 66
    // %. That is 9 away from 75, while index 3, at 100 %, is 25 away.
    EXPECT_EQ(wmi_->set, std::vector<std::int32_t>{60}); // 75 % is nearest 66 %, level 60
    // The trace prints the code in hexadecimal, so 10h is brightness code 16, and the value 75 in
    // decimal.
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"[OSD_Sync::syncFromScaler] vcp = 10h.",
                                                       "[OSD_Sync::syncFromScaler] vcp = 10h, value = 75.",
                                                       "[OSD_Sync::syncFromScaler] ended."}));
}

TEST_F(OSDPluginTest, BrightnessIsReadAsTheBrightnessControlsOwnAndAnsweredFalse)
{
    StartTwo();
    ddc_->SetCode(First, 16, MonitorCode{0, 80, 64});
    std::uint16_t minimum = 9, maximum = 9, current = 9;
    // The answer is false although all three values are filled in. A caller must not take false
    // for brightness to mean that nothing was read.
    EXPECT_FALSE(osd_->GetValue(0, 16, minimum, maximum, current));
    EXPECT_EQ(std::tie(minimum, maximum, current), std::make_tuple(std::uint16_t{0}, std::uint16_t{80}, std::uint16_t{64}));
}

TEST_F(OSDPluginTest, ACodeNeitherTheMonitorNorTheEmulationHasIsRefused)
{
    StartTwo();
    std::uint16_t minimum = 0, maximum = 0, current = 0;
    EXPECT_FALSE(osd_->GetValue(0, 0x6B, minimum, maximum, current));
    // True from SetValueAsync means that the work was accepted, not that the monitor got the
    // value. The refusal shows only in the missing write.
    EXPECT_TRUE(osd_->SetValueAsync(0, 0x6B, 3)); // taken, and refused on the worker
    EXPECT_TRUE(ddc_->Writes().empty());
}

// Gains go to the monitor only when it has colour presets of its own; a
// monitor without them has its gains emulated in the gamma ramp.
TEST_F(OSDPluginTest, GainsGoToTheMonitorOrTheGammaEmulationByTheColourPresetCode)
{
    emulateGamma_ = true;
    // The monitor's gain is 60 and the emulated one 45, so the value read tells which side
    // answered. The last row shows that a missing preset code wins even when the monitor does list
    // the gain.
    const struct {
        const char* name;
        bool presets;
        bool gain;
        bool answer;
        std::vector<DdcCall> monitorWrites;
        std::vector<DdcCall> emulatedWrites;
        std::int32_t read; // -1: GetValue answers false
    } cases[] = {
        {"presets and the gain: the monitor", true, true, true, {{First, 22, 40}}, {}, 60},
        {"presets, no gain: refused", true, false, false, {}, {}, -1},
        {"no presets: emulated", false, false, true, {}, {{First, 22, 40}}, 45},
        {"no presets, yet the gain: still emulated", false, true, true, {}, {{First, 22, 40}}, 45},
    };
    Build({{}});
    StartOsd();
    // One running plug-in serves all rows while the monitor's codes change beneath it, so the
    // route has to be chosen from the codes as they are at each call, not fixed at the start.
    for (const auto& c : cases) {
        gamma_->emulated = {{22, 45}};
        gamma_->writes.clear();
        ddc_->writes.clear();
        // Without this, a preset or gain code from the previous row would stay listed and turn "no
        // presets" into the wrong case.
        ddc_->monitors[First].clear();
        if (c.presets) {
            ddc_->SetCode(First, 20, MonitorCode{0, 11, 5});
        }
        if (c.gain) {
            ddc_->SetCode(First, 22, MonitorCode{0, 100, 60});
        }
        std::uint16_t minimum = 0, maximum = 0, current = 0;
        const bool read = osd_->GetValue(0, 22, minimum, maximum, current);
        EXPECT_EQ(read, c.read != -1) << c.name;
        if (read) {
            EXPECT_EQ(current, c.read) << c.name;
        }
        // True in the refused row as well, since the call answers before the route is known to
        // fail; the two write lists carry the real result.
        EXPECT_TRUE(osd_->SetValueAsync(0, 22, 40)) << c.name;
        EXPECT_EQ(ddc_->Writes(), c.monitorWrites) << c.name;
        EXPECT_EQ(gamma_->writes, c.emulatedWrites) << c.name;
    }
}

TEST_F(OSDPluginTest, OnlyCodesTheMonitorListsAreReadAgainAndNeverVolumeOrMute)
{
    StartTwo();
    // StartTwo lists 98 and 141 on the monitor, so these two are left out for being volume and
    // mute, while 0x6B is left out for not being listed. What remains keeps its order: 16, 18.
    EXPECT_TRUE(osd_->RefreshValues(0, {16, 98, 141, 18, 0x6B}, PostKind::InlineOrPriority));
    ASSERT_EQ(ddc_->synced.size(), 1u);
    EXPECT_EQ(ddc_->synced[0], (std::pair<std::uint32_t, std::vector<std::int32_t>>{First, {16, 18}}));
    EXPECT_FALSE(osd_->RefreshValue(0, 0x6B)); // not listed: not read
    EXPECT_TRUE(osd_->RefreshValue(0, 18));
    EXPECT_EQ(ddc_->Reads().back(), (DdcCall{First, 18, 0}));
}

TEST_F(OSDPluginTest, SetValueWaitsForTheWorkerAndAnswersFalseWithoutAToken)
{
    StartTwo();
    product_->postToThreads = true;
    EXPECT_TRUE(osd_->SetValue(0, 18, 40));
    // Checked straight after the call with no wait in the test, so SetValue must not return before
    // the write is done.
    EXPECT_EQ(ddc_->Current(First, 18), 40);
    osd_->OnStop(); // its worker takes nothing from now on
    SetDebugLogLevel(DebugLogLevel); // the process reset puts it back
    Platform::DebugCapture trace;
    // A stopped worker must lead to a prompt false and not to an endless wait. The monitor keeps
    // 40, and one debug line names the code that was lost.
    EXPECT_FALSE(osd_->SetValue(0, 18, 60));
    EXPECT_EQ(ddc_->Current(First, 18), 40);
    const auto lines = trace.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[OSDPlugin::SetValue] the worker gave no work token for vcp 18."),
              lines.end());
}

// The order of preference is fixed and the monitor's own order does not count: {15, 16, 17} gives
// 16 because 3 is missing, and {3, 15, 16} gives 3. With none of the three listed, as for {17} or
// an empty list, the answer is 3.
TEST_F(OSDPluginTest, TheComputerInputIsTheFirstListedOfThreeSixteenAndFifteen)
{
    StartTwo();
    const struct {
        std::vector<std::int32_t> listed;
        std::int32_t computer;
    } cases[] = {{{15, 16, 17}, 16}, {{3, 15, 16}, 3}, {{15, 17}, 15}, {{17}, 3}, {{}, 3}};
    for (const auto& c : cases) {
        ddc_->SetCode(First, 96, MonitorCode{0, 17, 15, c.listed});
        EXPECT_EQ(osd_->GetComputerInput(0), c.computer);
    }
    EXPECT_TRUE(osd_->IsExternalInput(17));
    EXPECT_FALSE(osd_->IsExternalInput(18)); // HDMI 2 only on the listed platform
    // The last row left the monitor with an empty input list, so the switches below write 17 for
    // the external input and the fallback 3 for the computer.
    EXPECT_TRUE(osd_->SwitchToExternalInput(0));
    EXPECT_TRUE(osd_->SwitchToComputerInput(0));
    EXPECT_EQ(WritesTo(First), (std::vector<DdcCall>{{First, 96, 17}, {First, 96, 3}}));
}

// The relay -----------------------------------------------------------------

TEST_F(OSDPluginTest, TheMarloBrightnessCodeReachesTheUserInterfaceAsSixteen)
{
    StartTwo();
    ddc_->SetCode(Second, 229, MonitorCode{0, 100, 33});
    ddc_->Announce(Second, 229);
    // Only the model changes between the two announcements. The event keeps its name vcp229 both
    // times, but for this model its code becomes 16, so a listener must go by the code and not by
    // the name.
    ddc_->SetModel(Second, "MARLO 32");
    ddc_->Announce(Second, 229);
    const auto raised = events_.Named("vcp229");
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].code, 229);
    EXPECT_EQ(raised[1].code, 16);
    EXPECT_EQ(raised[1].current, 33);
}

TEST_F(OSDPluginTest, ProductDisplayEventsAreRelayedByCode)
{
    StartTwo();
    ddc_->SetCode(First, 28, MonitorCode{0, 100, 7});
    // Code 28 from the product display is held back, so three announcements give two events, and
    // the first of them is for code 18.
    ddc_->Announce(First, 28);
    ddc_->Announce(First, 18);
    ddc_->Announce(Second, 28); // another display: passed on as it is
    const auto raised = events_.Vcps();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].name, "vcp18");
    EXPECT_EQ(raised[1].display, Second);
    EXPECT_EQ(raised[1].code, 28);
}

TEST_F(OSDPluginTest, TheComputersVolumeGoesToAMonitorShowingHdmi)
{
    StartTwo(17);
    ASSERT_EQ(osd_->CurrentInput(), 17);
    volume_->volume = 35;
    // One volume announcement causes a write of code 98 and two events, volume and mute; 2 is the
    // value for not muted.
    volume_->Announce("volume.volume");
    EXPECT_EQ(ddc_->Writes(), (std::vector<DdcCall>{{First, 98, 35}}));
    ASSERT_EQ(events_.Named("vcp98").size(), 1u);
    EXPECT_EQ(events_.Named("vcp98")[0].current, 35);
    const auto mute = events_.Named("vcp141");
    ASSERT_EQ(mute.size(), 1u);
    EXPECT_EQ(mute[0].current, 2);
    // Announced again with nothing changed: the volume event is repeated for the user interface,
    // while the monitor write and the mute event are not.
    volume_->Announce("volume.volume");
    EXPECT_EQ(ddc_->Writes().size(), 1u); // the monitor has that value already
    EXPECT_EQ(events_.Named("vcp98").size(), 2u);
    EXPECT_EQ(events_.Named("vcp141").size(), 1u);
    volume_->muted = true;
    volume_->Announce("volume.mute");
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 141, 1}));
    EXPECT_EQ(events_.Named("vcp141").size(), 2u);
}

TEST_F(OSDPluginTest, WhileTheComputerIsShownTheVolumeStaysOnIt)
{
    StartTwo(15);
    // Input 15 is the computer itself, so the monitor's own volume is left alone, but the event is
    // still raised.
    volume_->Announce("volume.volume");
    EXPECT_TRUE(ddc_->Writes().empty());
    EXPECT_EQ(events_.Named("vcp98").size(), 1u);
}

TEST_F(OSDPluginTest, APanelBrightnessChangeGoesToTheMonitorOnlyRightAfterTheUsersInput)
{
    Build({{}});
    ddc_->SetCode(First, 16, MonitorCode{0, 100, 50});
    wmi_->supported = true;
    // These five levels also lie at 0, 25, 50, 75 and 100 % by position, so a level and its
    // percentage are the same number in this test.
    wmi_->levels = {0, 25, 50, 75, 100};
    wmi_->level = 75;
    StartOsd();
    // Must come before the clock moves on: the age of the last input decides whether the change is
    // passed on. An age of 900 ms passes and 2000 ms does not; the exact limit lies between and is
    // not pinned here.
    Platform::NoteUserInput();
    TestClock().Advance(Platform::Milliseconds(900));
    wmi_->Announce();
    EXPECT_EQ(ddc_->Writes(), (std::vector<DdcCall>{{First, 16, 75}}));
    wmi_->level = 25;
    Platform::NoteUserInput();
    TestClock().Advance(Platform::Milliseconds(2000));
    wmi_->Announce();
    EXPECT_EQ(ddc_->Writes().size(), 1u);
    // Both changes raise an event, so the time limit affects the write to the monitor and not the
    // user interface.
    const auto raised = events_.Named("vcp16");
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].current, 75);
    EXPECT_EQ(raised[1].current, 25);
}

TEST_F(OSDPluginTest, AnInputEventThatChangesNothingRaisesNothing)
{
    StartTwo(15);
    ddc_->Announce(First, 96); // the input already stored
    // 12 is missing from the listed inputs {15, 17}, so it is ignored even though it differs from
    // the stored 15.
    ddc_->SetCode(First, 96, MonitorCode{0, 17, 12, {15, 17}});
    ddc_->Announce(First, 96); // not an input of this computer
    EXPECT_TRUE(events_.Named("vcp96").empty());
    ddc_->SetCode(First, 96, MonitorCode{0, 17, 17, {15, 17}});
    ddc_->Announce(First, 96);
    EXPECT_EQ(events_.Named("vcp96").size(), 1u);
    EXPECT_EQ(osd_->CurrentInput(), 17);
}

TEST_F(OSDPluginTest, AViewModeChangeOnTheMonitorRaisesItsModeAndReadsTheBrightnessOnceSettled)
{
    StartTwo();
    for (std::uint32_t display : {First, Second}) {
        ddc_->SetCode(display, 220, MonitorCode{0, 16, 3, {0, 1, 2, 3}});
    }
    // Drops the reads made during the start, so that the list below holds just those caused by the
    // announcement.
    ddc_->reads.clear();
    // The test clock keeps earlier sleeps too, so the new pause is found by comparing counts.
    const std::size_t slept = TestClock().Sleeps().size();
    ddc_->Announce(First, 220);
    const auto raised = events_.Named("vcp220");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].current, 3);
    const auto sleeps = TestClock().Sleeps();
    ASSERT_EQ(sleeps.size(), slept + 1);
    // The 300 ms pause gives the monitor time to settle before its brightness is read; a read
    // without it could return the value of the old mode.
    EXPECT_EQ(sleeps.back(), Platform::Milliseconds(300));
    EXPECT_EQ(ddc_->Reads(), (std::vector<DdcCall>{{First, 16, 0}}));

    ddc_->Announce(Second, 220); // another display: passed on, nothing read
    EXPECT_EQ(events_.Named("vcp220").size(), 2u);
    EXPECT_EQ(ddc_->Reads().size(), 1u);
}

TEST_F(OSDPluginTest, NightScheduleEventsAreRaisedAgainAsTheirOwn)
{
    StartTwo();
    const DataEventArgs on("night_schedule_on");
    product_->RaiseData(PluginIds::Ddc, &on);
    const auto names = events_.Names();
    // Exactly one: the event must be raised again, and must not reach listeners twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), "night_schedule_on"), 1);
}

// Synchronisation ------------------------------------------------------------

TEST_F(OSDPluginTest, AValueTheMonitorGotIsNotWrittenAgain)
{
    StartTwo();
    OSD_Sync sync;
    sync.Init(ddc_, wmi_, nullptr);
    // Written although StartTwo already set code 16 to 50: the comparison is with what this object
    // last wrote, and a new object has written nothing.
    sync.WriteToMonitor(First, 16, 50);
    sync.WriteToMonitor(First, 16, 50);
    EXPECT_EQ(ddc_->Writes().size(), 1u);
    sync.WriteToMonitor(First, 16, 60);
    // Just the last value is remembered, so going back from 60 to 50 is a real write: 50, 60, 50
    // make three.
    sync.WriteToMonitor(First, 16, 50);
    EXPECT_EQ(ddc_->Writes().size(), 3u);
    sync.WriteToMonitor(Second, 16, 50); // per display
    sync.WriteToMonitor(First, 0x6B, 1); // not listed: never written
    EXPECT_EQ(ddc_->Writes(), (std::vector<DdcCall>{{First, 16, 50}, {First, 16, 60}, {First, 16, 50}, {Second, 16, 50}}));
}

TEST_F(OSDPluginTest, TheScalerPollReadsTheGainsOnlyForTheUserPreset)
{
    StartTwo();
    for (std::int32_t code : {22, 24, 26, 220, 223}) {
        ddc_->SetCode(First, code, MonitorCode{0, 100, 50});
    }
    osd_->SetScalerPolling(true, 15000);
    ASSERT_FALSE(product_->timers.empty());
    EXPECT_EQ(product_->timers.back().id, OSDPlugin::ScalerPollTimerId);
    EXPECT_EQ(product_->timers.back().intervalMs, 15000u);
    // The test runs the timer's job by hand, so no real time has to pass.
    auto tick = product_->timers.back().job;

    // Preset 11 is the user preset. Its three extra reads, 22, 24 and 26, each bring one more
    // pause, so 3 reads with 1 pause become 6 reads with 4, or 400 ms in place of 100.
    const struct {
        std::int32_t preset;
        std::vector<std::int32_t> reads;
        std::size_t pauses;
    } cases[] = {{1, {220, 18, 20}, 1}, {11, {220, 18, 20, 22, 24, 26}, 4}};
    for (const auto& c : cases) {
        ddc_->SetCode(First, 20, MonitorCode{0, 11, c.preset});
        ddc_->reads.clear();
        const std::size_t slept = TestClock().Sleeps().size();
        events_.Clear();
        tick->Execute(nullptr);
        std::vector<std::int32_t> codes;
        for (const auto& read : ddc_->Reads()) {
            codes.push_back(std::get<1>(read));
        }
        EXPECT_EQ(codes, c.reads) << c.preset;
        const auto sleeps = TestClock().Sleeps();
        ASSERT_EQ(sleeps.size() - slept, c.pauses) << c.preset;
        EXPECT_TRUE(std::all_of(sleeps.begin() + static_cast<std::ptrdiff_t>(slept), sleeps.end(),
                                [](auto pause) { return pause == Platform::Milliseconds(100); }));
        const auto names = events_.Names();
        // One event for each round, however many codes were read in it.
        EXPECT_EQ(std::count(names.begin(), names.end(), "polling_evt"), 1);
    }
    osd_->SetScalerPolling(false, 0);
    // Switching off stops the existing timer and neither removes it nor adds another one.
    EXPECT_EQ(product_->timers.back().timer->IsRunning(), 0);
}

// The rotation and service plug-ins name themselves; the others keep the base's answer.
using PlugInNameTest = Platform::Testing::PlatformTest;

TEST_F(PlugInNameTest, TheRotationAndServicePlugInsNameThemselvesAndTheOthersKeepTheBasesAnswer)
{
    // Declared before the table so that it is destroyed after the plug-ins, which are given a
    // pointer to it. None of them is started; GetName has to work without that.
    Testing::PluginTestProduct product;
    const struct {
        const char* what;
        std::unique_ptr<PlugInBase> plugin;
        bool named;
        std::string name;
    } cases[] = {
        {"on-screen display", std::make_unique<OSDPlugin>(&product), false, ""},
        {"gamma", std::make_unique<GDIPlugin_Zentu>(&product), false, ""},
        {"context menu", std::make_unique<ContextMenu_NorvikAIO>(&product), false, ""},
        {"rotation", std::make_unique<Pivot_Zentu>(&product), true, "PivotPlugin"},
        {"calibration on-screen display", std::make_unique<OSDCalPlugin>(&product), false, ""},
        {"display-service client", std::make_unique<Zentu_ServicePlugin>(&product), true, "ServicePlugin"},
        {"Vistrel's own pipe", std::make_unique<VistrelServicePlugin>(&product), false, ""},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(c.plugin->GetName(name), c.named) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }
}

// Power -----------------------------------------------------------------------

// The monitor's power notice as the main window gets it: a power-setting
// record of `length` data bytes holding `state`.
void SendMonitorPower(App& app, DWORD state, DWORD length = sizeof(DWORD))
{
    // Uses the offset of Data because the structure declares it as a single trailing byte and is
    // padded after it. The offset is 20, so the record has 20 + 4 = 24 bytes.
    std::vector<BYTE> record(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
    POWERBROADCAST_SETTING header;
    header.PowerSetting = GUID_MONITOR_POWER_ON;
    header.DataLength = length;
    std::memcpy(record.data(), &header, offsetof(POWERBROADCAST_SETTING, Data));
    // Windows stores the low byte first, so 0x0100 lies in memory as 00 01 00 00, and a reader
    // limited to one byte sees 0.
    std::memcpy(record.data() + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof(state));
    app.OnWindowMessage(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(record.data()));
}

TEST_F(OSDPluginTest, TheMonitorsPowerStopsTheInputPollWhereItCannotAnswerAndTessupStartsItAgain)
{
    constexpr std::uint32_t Type8Adapter = 0x27001E2B;
    // What was done with the input poll before the notices.
    enum class Poll { Never, On, SwitchedOff };
    // Rows differ in the computer's subsystem, the monitor's model and what happened to the poll
    // before. The last two rows guard the same rule: power on may restart a poll that power off
    // stopped, and nothing else.
    const struct {
        const char* name;
        std::uint32_t subsystem;
        const char* model;
        Poll poll;
        int runningAfterOff; // -1: no poll timer at all
        int runningAfterOn;
    } cases[] = {
        {"Tessup: off stops it, on starts it again", Testing::OtherComputer, "tessup 24", Poll::On, 0, 1},
        {"a Marlo display: off stops it for good", Testing::OtherComputer, "Marlo 27", Poll::On, 0, 0},
        {"another polling platform: it goes on", Type8Adapter, "", Poll::On, 1, 1},
        {"Tessup, never switched on: nothing starts", Testing::OtherComputer, "tessup 24", Poll::Never, -1, -1},
        {"Tessup, switched off before: on does not start it", Testing::OtherComputer, "tessup 24", Poll::SwitchedOff,
         0, 0},
    };
    // Searches afresh at each call because the product and its timers are replaced with each case.
    const auto pollTimer = [&]() -> std::shared_ptr<TimerJob> {
        for (const auto& timer : product_->timers) {
            if (timer.id == OSDPlugin::InputPollTimerId) {
                return timer.timer;
            }
        }
        return nullptr;
    };
    const auto running = [&] {
        const auto timer = pollTimer();
        return timer ? timer->IsRunning() : -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{c.subsystem}});
        ddc_->SetCode(First, 96, MonitorCode{0, 17, 15, {15, 17}});
        ddc_->SetModel(First, c.model);
        StartOsd();
        ASSERT_EQ(osd_->GetState(), IPlugin::Ready);
        if (c.poll != Poll::Never) {
            osd_->SetInputPolling(true, 5000);
            ASSERT_EQ(running(), 1);
        }
        if (c.poll == Poll::SwitchedOff) {
            osd_->SetInputPolling(false, 0);
            ASSERT_EQ(running(), 0);
        }
        SetDebugLogLevel(DebugLogLevel);
        Platform::DebugCapture trace;
        SendMonitorPower(*app_, 0);
        EXPECT_EQ(running(), c.runningAfterOff);
        SendMonitorPower(*app_, 1);
        EXPECT_EQ(running(), c.runningAfterOn);
        if (c.runningAfterOn == 1) {
            // The restart takes no interval from the notice, so the 5000 ms given to
            // SetInputPolling must have been kept.
            EXPECT_EQ(pollTimer()->GetInterval(), 5000u);
        }
        // The same six lines are expected in every row: the notices are logged whether or not they
        // touch the poll.
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"WM_POWERBROADCAST - wParam = 32787",
                                                           "sysevt_power_changed data lenght: 4 value: 0", "Monitor OFF",
                                                           "WM_POWERBROADCAST - wParam = 32787",
                                                           "sysevt_power_changed data lenght: 4 value: 1",
                                                           "Monitor ON"}));
        // Each row needs its own application and plug-ins, so the fixture is torn down by hand.
        // GoogleTest calls TearDown once more after the test body, so it must stand being run
        // twice. Clearing the pointer keeps the next row away from the old product.
        Testing::OsdTest::TearDown();
        product_ = nullptr;
    }
}

TEST_F(OSDPluginTest, APowerNoticeIsReadNoFurtherThanItsDataAndOtherStatesDoNothing)
{
    Build({{}});
    // With this model a real off notice stops the poll, so a poll that goes on below proves that
    // the notice was not taken as off.
    ddc_->SetModel(First, "tessup 24");
    StartOsd();
    osd_->SetInputPolling(true, 5000);
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture trace;
    // The trace shows value 0 for this record too, yet no "Monitor OFF" follows: a missing state
    // must not be treated as state 0.
    SendMonitorPower(*app_, 0, 0); // no data: no state, the poll goes on
    const auto poll = std::find_if(product_->timers.begin(), product_->timers.end(),
                                   [](const auto& timer) { return timer.id == OSDPlugin::InputPollTimerId; });
    ASSERT_NE(poll, product_->timers.end());
    EXPECT_TRUE(poll->timer->IsRunning());
    SendMonitorPower(*app_, 0x0100, 1); // only the low byte is data
    // 2 is neither off nor on, so it is logged and has no further effect.
    SendMonitorPower(*app_, 2);
    // A null record and a different kind of power message each leave just the first line in the
    // trace, so the record is not touched in either case.
    app_->OnWindowMessage(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0);
    app_->OnWindowMessage(WM_POWERBROADCAST, 0x000A, 0); // another power notice
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"WM_POWERBROADCAST - wParam = 32787",
                                                       "sysevt_power_changed data lenght: 0 value: 0",
                                                       "WM_POWERBROADCAST - wParam = 32787",
                                                       "sysevt_power_changed data lenght: 1 value: 0", "Monitor OFF",
                                                       "WM_POWERBROADCAST - wParam = 32787",
                                                       "sysevt_power_changed data lenght: 4 value: 2",
                                                       "WM_POWERBROADCAST - wParam = 32787",
                                                       "WM_POWERBROADCAST - wParam = 10"}));
}

TEST_F(OSDPluginTest, AMonitorWithoutTheVersionCodeIsNotPolled)
{
    StartTwo();
    ddc_->reads.clear();
    // StartTwo does not list code 223, which the scaler poll test above adds. Without it the poll
    // has to give up before its first read.
    osd_->PollScaler();
    EXPECT_TRUE(ddc_->Reads().empty());
}

} // namespace
} // namespace Lumira
