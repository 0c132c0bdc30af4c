// The gamma plug-in as the on-screen-display plug-ins drive it: control codes
// in, the display's GDI ramp and "vcp" events out.
#include "Vistrel/color/plugins/tests/GammaTestSupport.h"
#include "Vistrel/core/features/VcpCodes.h"

#include "Vistrel/core/detection/TestSystemInfo.h"

#include <cmath>
#include <future>

namespace Lumira::GammaTesting {
namespace {

constexpr const char* Display1 = "\\\\.\\DISPLAY1";
constexpr const char* Display2 = "\\\\.\\DISPLAY2";

// An identity base entry under one gain, with brightness and contrast at 0.5.
WORD Scaled(int entry, double gain) { return static_cast<WORD>(std::trunc(entry * 257 * gain + 0.5)); }

class GdiPluginTest : public GammaTest {};

TEST_F(GdiPluginTest, LoadingWithoutFilesKeepsTheIdentityRampAndReportsReady)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    EXPECT_EQ(gdi.GetState(), IPlugin::Ready);
    const auto events = product_.PluginEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(std::uint32_t{14}, IPlugin::Ready)), events.end());
    EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp());
    // Loading applies the ramp once per display even when it equals the identity ramp. Later tests
    // count their applies on top of this one.
    EXPECT_EQ(Platform::GammaRampSetCount(Display1), 1u);
    EXPECT_EQ(Platform::GammaRampSetCount(Display2), 1u);
    EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 50);
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), 50);
    EXPECT_EQ(Read(gdi, First, VcpCode::RedGain), 100);
    EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), 11);
    EXPECT_EQ(Read(gdi, First, VcpCode::DisplayMode), 0);
}

TEST_F(GdiPluginTest, BrightnessPastTheTopIsFullAndASecondSameWriteChangesNothing)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::Brightness, 150));
    // 150 is cut to 100 before it is stored, and the event below carries the cut value too.
    EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 100);
    // Brightness 1.0 lifts every entry by a quarter of the range.
    EXPECT_EQ(Ramp(Display1)[0][0], 16384);
    EXPECT_EQ(Ramp(Display1)[1][255], 65535);
    EXPECT_EQ(Ramp(Display2), Platform::IdentityGammaRamp());
    const auto seen = events_.Seen();
    ASSERT_EQ(seen.size(), 1u);
    // Event names hold the control code in decimal: brightness is 0x10, hence 16.
    EXPECT_EQ(seen[0].name, "vcp16");
    EXPECT_EQ(seen[0].display, First);
    EXPECT_EQ(seen[0].current, 100);
    EXPECT_EQ(seen[0].maximum, 100);
    EXPECT_EQ(seen[0].minimum, 0);

    const std::uint32_t applied = Platform::GammaRampSetCount(Display1);
    // The stored value is already 100, so the write answers false and neither raises an event nor
    // sets the ramp again.
    EXPECT_FALSE(gdi.SetVcp(First, VcpCode::Brightness, 100));
    EXPECT_EQ(events_.Seen().size(), 1u);
    EXPECT_EQ(Platform::GammaRampSetCount(Display1), applied);
}

TEST_F(GdiPluginTest, ColourPresetsApplyTheirGainsAndTheUserPresetAnnouncesItsGains)
{
    struct Case {
        std::int32_t preset;
        double green;
        double blue;
        std::vector<std::string> events;
    };
    // Preset 12 shows full green despite the user's 0.6, while preset 11 brings that 0.6 back.
    // These two announce the three gains after the preset; 3 and 5 announce the preset alone.
    const Case cases[] = {
        {3, 250.0 / 256, 205.0 / 256, {"vcp20"}},
        {5, 251.0 / 256, 229.0 / 256, {"vcp20"}},
        {12, 1.0, 1.0, {"vcp20", "vcp22", "vcp24", "vcp26"}},
        // The ramp takes a gain in 256ths: 0.6 is 153/256.
        {11, 153.0 / 256, 1.0, {"vcp20", "vcp22", "vcp24", "vcp26"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        UseMachine();
        GDI_Plugin& gdi = StartGamma();
        // The user's own green gain, set under another preset first.
        ASSERT_TRUE(gdi.SetVcp(First, VcpCode::ColorPreset, 2));
        ASSERT_TRUE(gdi.SetVcp(First, VcpCode::GreenGain, 60));
        events_.Clear();
        ASSERT_TRUE(gdi.SetVcp(First, VcpCode::ColorPreset, c.preset));
        EXPECT_EQ(events_.Names(), c.events);
        EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), c.preset);
        EXPECT_EQ(Ramp(Display1)[0][255], 65535);
        // For preset 11 this is 255 x 257 = 65535 times 153/256, or 39167 after rounding.
        EXPECT_EQ(Ramp(Display1)[1][255], Scaled(255, c.green));
        EXPECT_EQ(Ramp(Display1)[2][255], Scaled(255, c.blue));
        StartOver();
    }
}

TEST_F(GdiPluginTest, GainEventsAfterTheUserPresetCarryTheGainsNowApplied)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::ColorPreset, 3));
    // This gain is set while preset 3 is showing, so the user's gains are kept apart from those of
    // the preset.
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::BlueGain, 30));
    events_.Clear();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::ColorPreset, 11));
    const auto seen = events_.Seen();
    // The preset comes first, then red, green and blue. The last event must carry the user's 30,
    // not the blue gain of preset 3, so the gains have to be switched before the events go out.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].current, 11);
    EXPECT_EQ(seen[0].maximum, 11);
    EXPECT_EQ(seen[3].name, "vcp26");
    EXPECT_EQ(seen[3].code, VcpCode::BlueGain);
    EXPECT_EQ(seen[3].current, 30);
}

TEST_F(GdiPluginTest, DisplayModesTakeBrightnessContrastAndPresetFromTheirTable)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    // One write of the mode changes brightness, contrast and preset together.
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::DisplayMode, 1));
    EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 40);
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), 79);
    EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), 5);
    EXPECT_EQ(Read(gdi, First, VcpCode::DisplayMode), 1);

    // A mode outside the table: the neutral settings.
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::DisplayMode, 9));
    EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 50);
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), 50);
    EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), 2);
    // The unknown number is kept and read back as 9, which is why writing 9 again below counts as
    // no change.
    EXPECT_EQ(Read(gdi, First, VcpCode::DisplayMode), 9);
    // Preset 2 with brightness and contrast at 50 leaves the base ramp as it is.
    EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp());
    EXPECT_FALSE(gdi.SetVcp(First, VcpCode::DisplayMode, 9));
}

TEST_F(GdiPluginTest, ResetGivesTheDefaultsWithPresetElevenAndOneInTheProductsVariant)
{
    for (bool variant : {false, true}) {
        SCOPED_TRACE(variant ? "GDIPlugin_Zentu" : "GDI_Plugin");
        UseMachine();
        GDI_Plugin& gdi = variant ? StartGamma<GDIPlugin_Zentu>() : StartGamma<GDI_Plugin>();
        ASSERT_TRUE(gdi.SetVcp(First, VcpCode::DisplayMode, 2));
        events_.Clear();
        // 0 stands for the current display, here the first one.
        gdi.Reset(0);
        EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), variant ? 1 : 11);
        EXPECT_EQ(Read(gdi, First, VcpCode::Brightness), 50);
        EXPECT_EQ(Read(gdi, First, VcpCode::DisplayMode), 0);
        EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp());
        const auto seen = events_.Seen();
        // A reset raises a single event under its own code, 4, with the value 1. The brightness,
        // preset and mode it changes get no events of their own, so a listener has to read them
        // again after "vcp4".
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].name, "vcp4");
        EXPECT_EQ(seen[0].current, 1);
        StartOver();
    }
}

TEST_F(GdiPluginTest, TheVariantShowsPresetOneWithNeutralGains)
{
    UseMachine();
    GDIPlugin_Zentu& gdi = StartGamma<GDIPlugin_Zentu>();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::ColorPreset, 3));
    // Shows that preset 3 really altered the ramp; otherwise the identity check after preset 1
    // would prove nothing.
    ASSERT_NE(Ramp(Display1), Platform::IdentityGammaRamp());
    events_.Clear();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::ColorPreset, 1));
    EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp());
    EXPECT_EQ(Read(gdi, First, VcpCode::ColorPreset), 1);
    // Unlike 11 and 12, preset 1 does not announce the gains.
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"vcp20"});
    EXPECT_FALSE(gdi.SetVcp(First, VcpCode::ColorPreset, 1));
}

TEST_F(GdiPluginTest, OnSupportedPlatformsTheVariantDimsTheRampForLowOwnGains)
{
    for (std::uint32_t adapter : {OtherAdapter, SupportedAdapter}) {
        SCOPED_TRACE(adapter);
        UseMachine(false, adapter);
        GDIPlugin_Zentu& gdi = StartGamma<GDIPlugin_Zentu>(); // loads with the user preset
        for (std::int32_t code : {VcpCode::RedGain, VcpCode::GreenGain, VcpCode::BlueGain}) {
            ASSERT_TRUE(gdi.SetVcp(First, code, 50));
        }
        // Equal levels of one half: the offset goes down by twice (1 - 0.5) x 0.4 of the range.
        EXPECT_EQ(Ramp(Display1)[0][255], adapter == SupportedAdapter ? 39321 : 65535);
        StartOver();
        TestSystemInfo::ResetForTest();
    }
}

TEST_F(GdiPluginTest, FiveWritesWhileTheWorkerIsBusyApplyOnceWithTheNewest)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    // The worker comes in after the start, so loading has already run on this thread and its apply
    // is part of the count taken next.
    UseWorker();
    const std::uint32_t before = Platform::GammaRampSetCount(Display1);
    // If an assertion below ends the test early, destroying this promise also wakes the waiting
    // job, so the worker is not left blocked for the teardown.
    std::promise<void> open = HoldWorker();
    for (int value : {60, 70, 80, 90, 100}) {
        // The write answers true as soon as the new value is held; the ramp follows when the
        // worker gets to it.
        ASSERT_TRUE(gdi.SetVcp(First, VcpCode::Brightness, value));
    }
    // The gate has to open before Drain, which waits without a time limit for a job queued behind
    // the one holding the worker.
    open.set_value();
    Drain();
    // Five writes give one apply, and that apply uses the values held when it runs, not those of
    // the write that queued it.
    EXPECT_EQ(Platform::GammaRampSetCount(Display1), before + 1);
    EXPECT_EQ(Ramp(Display1)[0][0], 16384); // brightness 1.0
}

TEST_F(GdiPluginTest, DisplayArgumentsNameTheirSourcesRamp)
{
    UseMachine(true);
    GDI_Plugin& gdi = StartGamma();
    // Moves the current display off the first one, so that 0 and First lead to different records.
    displays_->SetCurrent(Second);
    // 0 is the current display.
    ASSERT_TRUE(gdi.SetVcp(0, VcpCode::Contrast, 70));
    EXPECT_EQ(Read(gdi, Second, VcpCode::Contrast), 70);
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), 50);
    // The mirror on DISPLAY1 shares the first display's ramp.
    ASSERT_TRUE(gdi.SetVcp(Mirror, VcpCode::Contrast, 60));
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), 60);
    // The event names the first display, whose record was changed, not the mirror the caller
    // passed.
    EXPECT_EQ(events_.Seen().back().display, First);
    // A small number is a place among the active displays (First, Second, Mirror in id order).
    EXPECT_EQ(Read(gdi, 2, VcpCode::Contrast), 70);
    EXPECT_EQ(Read(gdi, 3, VcpCode::Contrast), 60);
}

TEST_F(GdiPluginTest, OnlyTheEmulatedCodesAreAnswered)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    std::int32_t minimum = 0, maximum = 0, value = 0;
    EXPECT_FALSE(gdi.GetVcp(First, 0x60, minimum, maximum, value));
    EXPECT_FALSE(gdi.SetVcp(First, 0x60, 15));
    // The 99 shows whether a call touched the list.
    std::vector<std::int32_t> values{99};
    EXPECT_FALSE(gdi.GetSupportedValues(First, 0x60, values));
    EXPECT_TRUE(events_.Seen().empty());

    EXPECT_TRUE(gdi.GetSupportedValues(First, VcpCode::Brightness, values));
    // Brightness is a range without single values to list, so the answer is true and the list
    // stays as it was. The two calls after it replace the contents.
    EXPECT_EQ(values, std::vector<std::int32_t>{99});
    EXPECT_TRUE(gdi.GetSupportedValues(First, VcpCode::ColorPreset, values));
    // The user preset, 11, is not offered here although it can be set and read back.
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(gdi.GetSupportedValues(First, VcpCode::DisplayMode, values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(gdi.GetSupportedValues(First, VcpCode::RestoreFactoryDefaults, values) == false);
}

TEST_F(GdiPluginTest, ADisplayWithoutARecordAnswersFalse)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    std::int32_t minimum = 0, maximum = 0, value = 0;
    std::vector<std::int32_t> values;
    // 0x10005 is too large to be a place among the displays and matches no display of this
    // machine, so it is taken as an id without a record.
    EXPECT_FALSE(gdi.GetVcp(0x10005, VcpCode::Brightness, minimum, maximum, value));
    EXPECT_FALSE(gdi.SetVcp(0x10005, VcpCode::Brightness, 20));
    EXPECT_FALSE(gdi.GetSupportedValues(0x10005, VcpCode::Brightness, values));
    EXPECT_FALSE(gdi.Reapply(0x10005));
    // A reset makes a record even so; its apply finds no display.
    gdi.Reset(0x10005);
    // The record made by the reset holds the defaults, so reads for this id now succeed where they
    // failed above.
    EXPECT_EQ(Read(gdi, 0x10005, VcpCode::ColorPreset), 11);
}

TEST_F(GdiPluginTest, ARampTableOfAnotherSizeIsRefusedAndTheNextApplyUsesAGoodOne)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    // One entry more than needed gives 1538 bytes, so the call that claims 1537 still points at
    // memory the test owns.
    std::vector<std::uint16_t> tables(768 + 1, 0x1000);
    for (std::size_t bytes : {std::size_t{1535}, std::size_t{1537}}) {
        EXPECT_FALSE(gdi.SetRampTable(First, tables.data(), bytes)) << bytes;
    }
    ASSERT_TRUE(gdi.Reapply(First));
    // A refused table must leave the base untouched; the apply would otherwise bring 0x1000 to the
    // display.
    EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp());

    ASSERT_TRUE(gdi.SetRampTable(First, tables.data(), 1536));
    EXPECT_EQ(Ramp(Display1), Platform::IdentityGammaRamp()); // set, not applied
    ASSERT_TRUE(gdi.Reapply(First));
    EXPECT_EQ(Ramp(Display1)[2][17], 0x1000);
    EXPECT_FALSE(gdi.SetRampTable(0x10005, tables.data(), 1536));
}

TEST_F(GdiPluginTest, SettingChangedReappliesUnsavedAndConfigChangedReadsTheFilesAgain)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::Contrast, 30));
    const auto file = FileOf("SDC416C (12345678)", GdiSettingsFileName);
    const auto saved = Platform::ReadWholeFile(file);
    ASSERT_TRUE(saved);
    // With the file gone, a save made by the coming event would show as a new file.
    ASSERT_TRUE(std::filesystem::remove(file));
    const std::uint32_t applied = Platform::GammaRampSetCount(Display1);

    const DataEventArgs setting("SettingChanged");
    product_.RaiseData(PluginIds::Displays, &setting);
    // No worker is set, so the apply has run by the time RaiseData returns and can be counted at
    // once.
    EXPECT_EQ(Platform::GammaRampSetCount(Display1), applied + 1);
    // One apply from loading and one from this event: the contrast write touched the first display
    // alone, but the event reaches both.
    EXPECT_EQ(Platform::GammaRampSetCount(Display2), 2u);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Another run left other settings in the file: a configuration change reads them.
    GdiSettings other;
    other.contrast = 0.9;
    ASSERT_TRUE(Platform::WriteFileAtomic(file, EncodeGdiSettingsFile(other, GdiUserGains{})));
    const DataEventArgs config("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &config);
    // 90 comes from the file just written. The plug-in still held 30, so the event must replace
    // held values and not merely apply them again.
    EXPECT_EQ(Read(gdi, First, VcpCode::Contrast), 90);
}

TEST_F(GdiPluginTest, QueuedAppliesDoNothingOnceThePluginIsGone)
{
    UseMachine();
    GDI_Plugin& gdi = StartGamma();
    UseWorker();
    std::promise<void> open = HoldWorker();
    ASSERT_TRUE(gdi.SetVcp(First, VcpCode::Brightness, 90));
    // The worker is held, so the apply for brightness 90 is still queued and not part of this
    // count.
    const std::uint32_t before = Platform::GammaRampSetCount(Display1);
    // The stop must return without waiting for the queued job, because the worker is let go one
    // line later. The job then runs, finds the plug-in stopped and leaves the ramp alone.
    gdi.Stop(); // as the product's stop does, with the worker still holding the job
    open.set_value();
    Drain();
    EXPECT_EQ(Platform::GammaRampSetCount(Display1), before);
}

} // namespace
} // namespace Lumira::GammaTesting
