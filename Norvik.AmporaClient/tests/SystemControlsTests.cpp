/*
 * Drives the system controls page, its view model and a simulated firmware and service together,
 * from a press on a card to the mode written and back to the look of the page. Most tests set the
 * outside state first (firmware mode, theme, contrast or registry), open a page, and then act on
 * it and compare the view model with the elements. Work finishes on other threads and lands on the
 * UI thread, so a test pumps until an expected change arrives, or drains for a while when nothing
 * should happen. Timers run on a test clock that is moved by hand.
 */
#include "Norvik.AmporaClient/SystemControlsView.xaml.h"
#include "Norvik.AmporaClient/SystemControlsViewDark.xaml.h"
#include "Norvik.AmporaClient/tests/AppTestSupport.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"
#include "Norvik.AmporaClient/tests/PageTestSupport.h"
#include "Platform/power/EnergySaver.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryData.h"
#include "Platform/registry/RegistryFaults.h"
#include "Platform/xaml/TeachingTip.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Translation.h"
#include "Platform/xaml/UISettings.h"
#include "Simulators/service/AmporaServiceModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Norvik::AmporaClient {
namespace {

using namespace std::chrono_literals;
using HelperViewModels::SystemControlHelperViewModel;
using Platform::Power::EnergySaverStatus;
using Platform::Xaml::ApplicationTheme;
using Platform::Xaml::Color;
using Platform::Xaml::PointerAction;
using Platform::Xaml::SolidColorBrush;
using Platform::Xaml::TeachingTip;
using Platform::Xaml::Thickness;
using Simulators::Service::FirmwareCommandType::DeviceMode;

// The first component is the alpha value, so 255 makes both colours opaque; red, green and blue
// follow.
constexpr Color Black{255, 0, 0, 0};
constexpr Color DarkSlateGray{255, 0x2F, 0x4F, 0x4F};

// Each test starts with a running app and firmware that reports mode 6, so Veyra is the selected
// card unless the test changes the mode before opening a page.
class SystemControlsTest : public Testing::AppFixture<Testing::PageFixture<Testing::FirmwareShellTest>> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Strings({{"txtOn", ""}, {"txtOff", "Off"}, {"txtNoticeDesc", "Modes apply at once"},
                 {"txtNoticeDescriptionWhenDisabled", "Modes wait for the energy saver"}});
        app_ = StartApp();
        OpenInProcessRoad();
        // The mode has to be in place before a page opens, because the page takes its first
        // selection from the firmware.
        FirmwareMode(6);
    }
    void TearDown() override
    {
        // An observer may capture a test's local variables by reference, and a failed ASSERT
        // leaves the test before its own cleanup. Removing the observer and running the posted
        // work come before the base fixture takes the rest down.
        service.Firmware().SetChangeObserver(nullptr);
        PumpUiThread();
        AppFixture::TearDown();
    }

    // Sets what the next mode read returns. This is not a write by the app, so ModeWrites and
    // LastModeWritten do not see it.
    void FirmwareMode(std::uint8_t mode)
    {
        service.Firmware().SetBiosWmiBuffer(Simulators::Service::kBiosWmiRead, DeviceMode, {mode});
    }
    int ModeWrites()
    {
        int writes = 0;
        for (const auto& write : service.Firmware().Writes())
            writes += write.commandType == DeviceMode ? 1 : 0;
        return writes;
    }
    std::optional<std::uint8_t> LastModeWritten()
    {
        // The search runs from the newest write back and passes over writes without input, since
        // their first byte could not be read.
        const auto writes = service.Firmware().Writes();
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->commandType == DeviceMode && !it->input.empty())
                return it->input[0];
        return std::nullopt;
    }
    static void DeleteHiveValue()
    {
        (void)Platform::RegDeleteKeyValue(HKEY_LOCAL_MACHINE, Simulators::Service::kOledRegistryKey, "OLED");
    }
    // Creates the key if needed, so a test can call this whether or not the value was there
    // before. An ASSERT in here leaves only this helper, not the calling test.
    void SetHive(const char* text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE, Simulators::Service::kOledRegistryKey, &key),
                  ERROR_SUCCESS);
        const auto data = Platform::RegistryDetail::StringData(text);
        ASSERT_EQ(Platform::RegSetValueEx(key, "OLED", REG_SZ, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        Platform::RegCloseKey(key);
    }

    // A shown page whose first reads and looks have all landed.
    template <class P = SystemControlsView>
    std::shared_ptr<P> Open()
    {
        // The page is loaded before it is navigated to, and it is returned only once Settle has
        // seen the first selection. A test that acted sooner could have its change overtaken by
        // the first read.
        auto page = std::make_shared<P>();
        page->Root()->RaiseLoaded();
        page->OnNavigatedTo({});
        Settle(*page->ViewModel());
        return page;
    }
    // Runs the UI thread until a card is selected and the cards are enabled.
    void Settle(const SystemControlHelperViewModel& model)
    {
        // ASSERT macros need a function that returns void, which is why this wait is not written
        // inside Open.
        ASSERT_TRUE(PumpUntil([&] { return Selected(model) != 0 && model.IsButtonsEnabled(); }));
    }
    // The number of the card shown selected; 0 for none.
    static int Selected(const SystemControlHelperViewModel& model)
    {
        // The numbers are the ones the firmware and the stored setting use. The first match wins,
        // so if two cards were on together Veyra would hide the other; tests that care also check
        // that the old card is off.
        if (model.IsVeyraOn())
            return 6;
        if (model.IsCoolOn())
            return 2;
        if (model.IsQuietOn())
            return 5;
        if (model.IsPerformanceOn())
            return 4;
        return 0;
    }
    static void Press(const SystemControlsView& page, const char* card)
    {
        // The cards act on the press itself, so no release follows.
        page.Named(card)->UserPointer(PointerAction::Pressed);
    }
    static TeachingTip& Tip(const SystemControlsView& page, const char* name)
    {
        // The cast to a reference throws if the named element is not a tip, so a renamed or
        // replaced element fails the test at once.
        return dynamic_cast<TeachingTip&>(*page.Named(name));
    }
    static Color BackgroundOf(const SystemControlsView& page, const char* card)
    {
        // A card without a background yields the colour of a default brush, so the comparison in
        // the test decides and no empty value is read.
        return page.Named(card)->Background().value_or(SolidColorBrush{}).Color;
    }
    // Gives the workers their turns and runs what they post, for checks that nothing happened.
    static void Drain()
    {
        // There is no condition to wait for when nothing should happen, so the number of turns is
        // fixed. Where a change is expected, PumpUntil is the better wait because it ends as soon
        // as the change is there.
        for (int turn = 0; turn < 200; ++turn) {
            PumpUiThread();
            std::this_thread::yield();
        }
    }
    // Lets the clock pass and runs what fell due.
    void Pass(Platform::Milliseconds time)
    {
        // Moving the clock only makes timers due; their work runs when the UI thread is pumped. No
        // real time is spent.
        TestClock().Advance(time);
        PumpUiThread();
    }

    std::shared_ptr<App> app_;
};

TEST_F(SystemControlsTest, TheFirmwaresModeIsSelectedAndStored)
{
    struct Case {
        std::uint8_t firmware;
        int selected;
        const char* card;
    };
    // Firmware mode 7 has no card of its own: it is shown as Veyra and stored as 6. The other
    // three modes keep their number.
    for (const Case c : {Case{7, 6, "VeyraGrid"}, Case{2, 2, "CoolModeGrid"}, Case{5, 5, "QuietModeGrid"},
                         Case{4, 4, "PerformanceModeGrid"}}) {
        SCOPED_TRACE(c.firmware);
        FirmwareMode(c.firmware);
        auto page = Open();
        EXPECT_EQ(Selected(*page->ViewModel()), c.selected);
        EXPECT_EQ(LocalText("CurrentSelectedDeviceMode"), std::to_string(c.selected));
        // The setting is read once from the store and once through the view model, so both ways
        // must agree.
        EXPECT_EQ(page->ViewModel()->GetSettings("CurrentSelectedDeviceMode"), std::to_string(c.selected));
        EXPECT_EQ(BackgroundOf(*page, c.card), app_->Resources().BrushOf("SC_ModeStackPanelBackgroundOn").Color);
    }
}

TEST_F(SystemControlsTest, APressSelectsAtOnceAndFallsBackToTheFirmwaresModeWhenNotConfirmed)
{
    auto page = Open();
    auto& model = *page->ViewModel();
    // The firmware reports Veyra back, whatever was written.
    bool rewriting = false;
    // FirmwareMode changes the firmware from inside its own change observer. The flag lets that
    // inner change pass, as otherwise the observer could call itself without end.
    service.Firmware().SetChangeObserver([&] {
        if (!rewriting) {
            rewriting = true;
            FirmwareMode(6);
            rewriting = false;
        }
    });
    Press(*page, "CoolModeGrid");
    ASSERT_TRUE(PumpUntil([&] { return model.IsVeyraOn() && !model.IsCoolOn(); }));
    // Veyra was selected before the press too, so the written 2 is what shows that the press
    // reached the firmware before the card fell back.
    EXPECT_EQ(LastModeWritten(), 2);
    EXPECT_EQ(LocalText("CurrentSelectedDeviceMode"), "6");

    // With the observer gone nothing puts mode 6 back, so the same press is now confirmed.
    service.Firmware().SetChangeObserver(nullptr);
    Press(*page, "CoolModeGrid");
    ASSERT_TRUE(PumpUntil([&] { return ModeWrites() == 2; }));
    // The write alone does not settle the matter: the drain gives a fallback time to arrive, and
    // Cool must still be selected after it.
    Drain();
    EXPECT_TRUE(model.IsCoolOn());
    EXPECT_FALSE(model.IsVeyraOn());
    EXPECT_EQ(LocalText("CurrentSelectedDeviceMode"), "2");
}

TEST_F(SystemControlsTest, PressingTheSelectedCardSendsNothing)
{
    auto page = Open();
    // Counted after opening, so that only writes caused by the press make a difference.
    const int before = ModeWrites();
    Press(*page, "VeyraGrid");
    Drain();
    EXPECT_EQ(ModeWrites(), before);
    EXPECT_TRUE(page->ViewModel()->IsVeyraOn());
}

TEST_F(SystemControlsTest, TheEnergySaverDisablesTheCardsAndClosesTheTipsThenRestoresTheStoredCard)
{
    auto page = Open();
    auto& model = *page->ViewModel();
    page->CoolModeTeachingTipButton_Click(*page->Root(), {});
    ASSERT_TRUE(Tip(*page, "CoolTeachingTip").IsOpen());
    Platform::Power::SetEnergySaverStatusForTest(EnergySaverStatus::On);
    ASSERT_TRUE(PumpUntil([&] { return !model.IsButtonsEnabled(); }));
    // The cards being disabled is only the first sign of the change; the drain lets the rest land
    // before the tip and the texts are checked.
    Drain();
    EXPECT_FALSE(Tip(*page, "CoolTeachingTip").IsOpen());
    EXPECT_FALSE(model.IsInfoIconEnabled());
    // This property is true while the energy saver is on, so it must not be read as the state of
    // the saver itself.
    EXPECT_TRUE(model.IsEnergySaverModeOff());
    // The view model puts the star and the blank in front of the text for the disabled state.
    EXPECT_EQ(model.NoticeText(), "* Modes wait for the energy saver");
    EXPECT_EQ(model.CoolImagePath(), "/Image/CoolIconGray.png");
    EXPECT_EQ(model.GridBorderThickness(), Thickness::Uniform(2));

    // Nothing is sent, and the mode tips stay shut.
    const int before = ModeWrites();
    // Calling the view model directly goes past the disabled cards, so the refusal has to come
    // from the view model as well.
    model.CoolStatePressed();
    page->CoolModeTeachingTipButton_Click(*page->Root(), {});
    Drain();
    EXPECT_EQ(ModeWrites(), before);
    EXPECT_FALSE(Tip(*page, "CoolTeachingTip").IsOpen());

    // The store now says 5 while the firmware still reports 6. Quiet being selected afterwards
    // therefore shows that the card comes from the store.
    page->ViewModel()->SetSettings("CurrentSelectedDeviceMode", "5");
    Platform::Power::SetEnergySaverStatusForTest(EnergySaverStatus::Off);
    ASSERT_TRUE(PumpUntil([&] { return model.IsButtonsEnabled() && model.IsQuietOn(); }));
    EXPECT_FALSE(model.IsVeyraOn());
    EXPECT_EQ(model.NoticeText(), "* Modes apply at once");
    // Bringing the stored card back changes only the page; no mode is sent to the firmware.
    EXPECT_EQ(ModeWrites(), before);
}

TEST_F(SystemControlsTest, TheOledCheckASecondAfterSwitchingOnFollowsTheHiveAndStopsOnEveryPath)
{
    struct Case {
        const char* name;
        std::function<void()> hive;
        bool stays;
    };
    // Only a hive value that can be read and is 0 switches the mode off again. A value of 1, a
    // missing value and a failed read all leave it on.
    const Case cases[] = {
        {"hive 0", [&] { SetHive("0"); }, false},
        {"hive 1", [&] { SetHive("1"); }, true},
        {"no value", [] { DeleteHiveValue(); }, true},
        {"unreadable hive",
         [] {
             ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Read, "HKLM"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = Open();
        auto& model = *page->ViewModel();
        ASSERT_TRUE(model.OledVisibility());
        auto toggle = page->Named("OLEDPowerSaverModeToggleButton");
        toggle->UserClick();
        ASSERT_TRUE(model.OLEDPowerSaverMode());
        EXPECT_EQ(model.OLEDToggleStyle(), "ICSToggleON");
        EXPECT_EQ(model.OLEDPowerModeToggledState(), "On") << "an empty text falls back";
        // The hive is changed after the click, so the outcome depends on what the check finds when
        // its timer falls due.
        c.hive();
        // The check is due at 1000 ms: after 999 ms the switch must still be on, and the last
        // millisecond brings the result.
        Pass(999ms);
        EXPECT_TRUE(model.OLEDPowerSaverMode());
        Pass(1ms);
        EXPECT_EQ(model.OLEDPowerSaverMode(), c.stays);
        EXPECT_EQ(model.OLEDToggleStyle(), c.stays ? "ICSToggleON" : "ICSToggleOFF");
        EXPECT_EQ(toggle->IsChecked(), c.stays);
        // Checked once: the timer is gone, and the value later changes nothing.
        PumpUiThread();
        EXPECT_EQ(model.PendingOledChecks(), 0u);
        // The fault is lifted and the hive set to 0, so a second check in the next five seconds
        // would switch off a mode that was left on.
        Platform::ClearRegistryFaultsForTest();
        SetHive("0");
        Pass(5000ms);
        EXPECT_EQ(model.OLEDPowerSaverMode(), c.stays);
        // Each round has to end with the mode off and the hive at 0, because the single click of
        // the next round must switch it on.
        if (model.OLEDPowerSaverMode())
            model.OLEDPowerSaverToggledOff();
        SetHive("0");
    }
}

TEST_F(SystemControlsTest, EachSwitchingOnChecksOnceOnItsOwnTimer)
{
    auto page = Open();
    auto& model = *page->ViewModel();
    // The first check is due at 1000 ms and the second, started at 500 ms, at 1500 ms. Two pending
    // checks show that the second call does not replace the first timer.
    model.OLEDPowerSaverToggledOn();
    Pass(500ms);
    model.OLEDPowerSaverToggledOn();
    EXPECT_EQ(model.PendingOledChecks(), 2u);
    Pass(500ms);
    PumpUiThread();
    EXPECT_EQ(model.PendingOledChecks(), 1u);
    // Set between the two checks, so it is the second one that finds 0 and switches the mode off.
    SetHive("0");
    Pass(500ms);
    PumpUiThread();
    EXPECT_EQ(model.PendingOledChecks(), 0u);
    EXPECT_FALSE(model.OLEDPowerSaverMode());
}

TEST_F(SystemControlsTest, ARefusedSwitchGoesBack)
{
    auto page = Open();
    auto& model = *page->ViewModel();
    page->Named("OLEDPowerSaverModeToggleButton")->UserClick();
    ASSERT_TRUE(model.OLEDPowerSaverMode());
    // The refusal is set up after the first click, so switching on succeeds and only the switching
    // off is turned down.
    service.Knobs().SetCommandStatus("NorvikSysInfoRpcEndpoint", "AmporaService", std::nullopt, 5);
    page->Named("OLEDPowerSaverModeToggleButton")->UserClick();
    EXPECT_TRUE(model.OLEDPowerSaverMode()) << "a refused switching-off shows it on again";
    // The click has already flipped the button, so the view model's value must be carried back to
    // it.
    EXPECT_EQ(page->Named("OLEDPowerSaverModeToggleButton")->IsChecked(), true);
}

TEST_F(SystemControlsTest, TheSwitchScalesFromItsMarkupSizeAndTheStackMovesDown)
{
    auto page = Open();
    auto toggle = page->Named("OLEDPowerSaverModeToggleButton");
    const double width = toggle->Width();
    const double height = toggle->Height();
    EXPECT_EQ(page->Named("OledStackPanel")->StringOr("Margin", ""), "0,32,0,0");
    // The second round applies the same factor again. Scaling from the current size would then
    // give 1.5 * 1.5 = 2.25 times the markup size, while scaling from the markup size stays at
    // 1.5.
    for (int round = 0; round < 2; ++round) {
        Platform::Xaml::SetTextScaleFactorForTest(1.5);
        PumpUiThread();
        EXPECT_DOUBLE_EQ(toggle->Width(), width * 1.5);
        EXPECT_DOUBLE_EQ(toggle->Height(), height * 1.5);
        EXPECT_EQ(page->Named("OledStackPanel")->StringOr("Margin", ""), "0,35,0,0");
    }
    Platform::Xaml::SetTextScaleFactorForTest(1.0);
    PumpUiThread();
    EXPECT_DOUBLE_EQ(toggle->Width(), width);
    EXPECT_EQ(page->Named("OledStackPanel")->StringOr("Margin", ""), "0,32,0,0");
}

TEST_F(SystemControlsTest, TheCardsRiseAboveTheSharedShadowAndTheTextsAreSet)
{
    // The texts are supplied before the page opens, because the page takes them while it is being
    // set up.
    Strings({{"txtCool", "Cool"}, {"txtSystemControls", "System Controls"}});
    auto page = Open();
    for (const char* raised : {"SystemOverview_Grid", "VeyraGrid", "CoolModeGrid", "QuietModeGrid", "PerformanceModeGrid"})
        EXPECT_EQ(Platform::Xaml::TranslationOf(*page->Named(raised)).Z, 32) << raised;
    // The shadow needs exactly one receiver, the grid behind the cards; a second one would mean
    // that it was added twice or that another element was added.
    auto& shadow = dynamic_cast<Platform::Xaml::ThemeShadow&>(*page->Named("SharedShadow"));
    ASSERT_EQ(shadow.Receivers().size(), 1u);
    EXPECT_EQ(shadow.Receivers()[0], page->Named("ThemeShadowGrid"));
    EXPECT_EQ(page->Named("CoolStateTextBlock")->Text(), "Cool");
    EXPECT_EQ(page->Named("SystemControlHeaderText")->Text(), "System Controls");
}

TEST_F(SystemControlsTest, ATipClosedByItsButtonLightDismissOrCodeStaysClosedAndOpensAgain)
{
    auto page = Open();
    auto& tip = Tip(*page, "QuietTeachingTip");
    auto& model = *page->ViewModel();
    // A tip can be closed by its own button, by a click elsewhere or from code, and the view model
    // hears of each close only through the tip.
    const std::function<void()> closes[] = {
        [&] { page->Named("Quietclosebtn")->UserClick(); },
        [&] { EXPECT_TRUE(tip.UserLightDismiss()); },
        [&] { tip.IsOpen(false); },
    };
    for (const auto& close : closes) {
        // The same tip is opened again after each way of closing. If the view model still held it
        // as open, this call would bring no change and the tip could stay shut.
        model.QuietInfoIconPressed();
        ASSERT_TRUE(tip.IsOpen());
        close();
        EXPECT_FALSE(tip.IsOpen());
        EXPECT_FALSE(model.QuietTeachingTipOpen()) << "the open state follows the tip back";
    }
    // The OLED tip opens whatever the energy saver says.
    Platform::Power::SetEnergySaverStatusForTest(EnergySaverStatus::On);
    PumpUntil([&] { return !model.IsButtonsEnabled(); });
    page->OLEDTeachingTipButton_Click(*page->Root(), {});
    EXPECT_TRUE(Tip(*page, "OLEDTeachingTip").IsOpen());
}

TEST_F(SystemControlsTest, LooksPerThemeAndHighContrast)
{
    {
        SCOPED_TRACE("light");
        auto page = Open();
        const auto& model = *page->ViewModel();
        // Each look has its own block, so the page of one look is gone before the next look is
        // set.
        EXPECT_EQ(model.GridBorderThickness(), Thickness::Uniform(0));
        EXPECT_EQ(model.SystemControlHeaderImagePath(), "/Image/SystemControls_Black.png");
        // The Veyra picture ends in White where the others end in Black, and the reverse holds
        // under the black scheme. Its names do not follow the pattern of the other pictures.
        EXPECT_EQ(model.VeyraImagePath(), "/Image/VeyraHumanoidLogoWhite.png");
        EXPECT_EQ(model.CoolImagePath(), "/Image/Cool_black.png");
        EXPECT_EQ(model.RectangleFill().Color, Platform::Xaml::Colors::White);
    }
    {
        SCOPED_TRACE("non-white high contrast");
        Platform::Xaml::SetHighContrastForTest(true, "High Contrast Black");
        // The system background colour is set along with the scheme, as the rectangle fill is
        // expected to match it.
        Platform::Xaml::SetUIColorForTest(Platform::Xaml::UIColorType::Background, Black);
        auto page = Open();
        const auto& model = *page->ViewModel();
        EXPECT_EQ(model.SystemControlHeaderImagePath(), "/Image/SystemControls_White.png");
        EXPECT_EQ(model.TeachingTipCloseButtonImagePath(), "/Image/Close_White.png");
        EXPECT_EQ(model.VeyraImagePath(), "/Image/VeyraHumanoidLogoBlack.png");
        EXPECT_EQ(model.CoolImagePath(), "/Image/Cool_white.png");
        EXPECT_EQ(model.OLEDInfoIconImagePath(), "/Image/SystemControlInfoIconWhite.png");
        EXPECT_EQ(model.GridBorderThickness(), Thickness::Uniform(2));
        EXPECT_EQ(model.RectangleFill().Color, Black);
        // High contrast is a setting shared by all pages and outranks the theme, so it is switched
        // off before the dark look is tested.
        Platform::Xaml::SetHighContrastForTest(false);
    }
    {
        SCOPED_TRACE("dark");
        app_->RequestedTheme(ApplicationTheme::Dark);
        auto page = Open<SystemControlsViewDark>();
        const auto& model = *page->ViewModel();
        // Only the background tells the selected card from the others here: dark slate gray for
        // Veyra, black for the rest.
        EXPECT_EQ(BackgroundOf(*page, "VeyraGrid"), DarkSlateGray);
        for (const char* other : {"CoolModeGrid", "QuietModeGrid", "PerformanceModeGrid"})
            EXPECT_EQ(BackgroundOf(*page, other), Black) << other;
        EXPECT_EQ(model.CoolImagePath(), "/Image/Cool_white.png");
        EXPECT_EQ(model.CoolStringTextColor().Color, Platform::Xaml::Colors::White);
        EXPECT_EQ(model.GridBorderThickness(), Thickness::Uniform(2));

        // The page stays open from the dark check, so this also covers a change of look on a
        // living page.
        SCOPED_TRACE("energy saver on, dark");
        Platform::Power::SetEnergySaverStatusForTest(EnergySaverStatus::On);
        PumpUntil([&] { return !model.IsButtonsEnabled(); });
        Drain();
        // With the saver on, the selected card turns the same gray as the others.
        for (const char* card : {"VeyraGrid", "CoolModeGrid", "QuietModeGrid", "PerformanceModeGrid"})
            EXPECT_EQ(BackgroundOf(*page, card), (Color{255, 0x80, 0x80, 0x80})) << card;
        EXPECT_EQ(model.VeyraStringTextColor().Color, (Color{255, 0xA9, 0xA9, 0xA9}));
        EXPECT_EQ(model.VeyraImagePath(), "/Image/VeyraHumanoidLogoGray.png");
        EXPECT_EQ(model.PerformanceInfoIconImagePath(), "/Image/SystemControlInfoIconGray.png");
    }
}

// The home page opens the twin of the theme; the scheme, when on, colours the
// page and its cards in either theme. Veyra is the card selected.
TEST_F(SystemControlsTest, ThePicturesAndCardTextsStandOutFromWhatTheyAreOnUnderEverySchemeInBothThemes)
{
    for (const auto& look : Testing::Looks) {
        SCOPED_TRACE(look.Name());
        look.Apply();
        // Scheme and theme are both set before the page is created, and the page type is then
        // chosen to fit the theme.
        app_->RequestedTheme(look.Theme());
        std::shared_ptr<SystemControlsView> page;
        if (look.darkTheme)
            page = Open<SystemControlsViewDark>();
        else
            page = Open();
        Drain();
        // The checks below measure against the background, so a page with the wrong one would make
        // their results meaningless; the round ends here in that case.
        ASSERT_EQ(Testing::IsDark(page->Root()->Background()->Color), look.darkPage);
        // On the page: the header, the information icons below the cards and the tips' close buttons.
        for (const char* picture : {"SystemControlHeaderImage", "OLEDModeInfoIcon", "PerformanceInfoImage",
                                    "QuietInfoImage", "CoolInfoImage", "VeyraInfoImage"})
            EXPECT_TRUE(Testing::PictureStandsOut(*page->Named(picture))) << picture;
        for (const char* close : {"Performanceclosebtn", "Quietclosebtn", "Coolclosebtn", "Veyraclosebtn", "OLEDclosebtn"})
            EXPECT_TRUE(Testing::PictureStandsOut(*Testing::PictureIn(page->Named(close)))) << close;
        // On the cards, selected or not.
        for (const auto& [card, text] : {std::pair{"PerformanceModeGrid", "PerformanceStateTextBlock"},
                                         std::pair{"QuietModeGrid", "QuietStateTextBlock"},
                                         std::pair{"CoolModeGrid", "CoolStateTextBlock"},
                                         std::pair{"VeyraGrid", "VeyraStateTextBlock"}}) {
            EXPECT_TRUE(Testing::PictureStandsOut(*Testing::PictureIn(page->Named(card)))) << card;
            const auto name = page->Named(text);
            // The text is compared with the colour found behind it and not with the page, since a
            // card has a background of its own that depends on whether it is selected.
            EXPECT_TRUE(Testing::StandsOut(name->Foreground()->Color, Testing::ColourBehind(*name))) << text;
        }
    }
    Platform::Xaml::SetHighContrastForTest(false);
}

// The white scheme shows the page on white, every other scheme on black.
TEST_F(SystemControlsTest, ThePageBackgroundFollowsTheHighContrastScheme)
{
    struct Case {
        const char* scheme;
        Color background;
        Color unselected;
    };
    for (const Case c : {Case{"High Contrast White", Platform::Xaml::Colors::White, Platform::Xaml::Colors::White},
                         Case{"High Contrast Black", Black, Black}}) {
        SCOPED_TRACE(c.scheme);
        // Only the scheme's name changes between the cases, so the page has to choose its
        // background by that name.
        Platform::Xaml::SetHighContrastForTest(true, c.scheme);
        auto page = Open();
        Drain();
        EXPECT_EQ(page->Root()->Background(), Platform::Xaml::SolidColorBrush{c.background});
        EXPECT_EQ(BackgroundOf(*page, "CoolModeGrid"), c.unselected);
    }
    Platform::Xaml::SetHighContrastForTest(false);
}

TEST_F(SystemControlsTest, AHighContrastChangeRestylesThePageWhileItLives)
{
    auto page = Open();
    const auto& model = *page->ViewModel();
    // The change comes after the page has opened, so it can only arrive through the page's own
    // subscription.
    Platform::Xaml::SetHighContrastForTest(true, "High Contrast White");
    Drain();
    // The white scheme uses the same pictures as the light theme, so the border going from 0 to 2
    // is what shows that the page was restyled.
    EXPECT_EQ(model.GridBorderThickness(), Thickness::Uniform(2));
    EXPECT_EQ(model.SystemControlHeaderImagePath(), "/Image/SystemControls_Black.png");
    EXPECT_EQ(model.VeyraImagePath(), "/Image/VeyraHumanoidLogoWhite.png");
    EXPECT_EQ(model.CoolImagePath(), "/Image/Cool_black.png");
    Platform::Xaml::SetHighContrastForTest(false);
}

TEST_F(SystemControlsTest, NothingReachesAPageThatIsGone)
{
    auto page = Open();
    // A weak pointer watches the view model without keeping it alive.
    std::weak_ptr<SystemControlHelperViewModel> model = page->ViewModel();
    // The click starts the timer of the OLED check and the next line opens a tip, so both are
    // pending when the page goes.
    page->Named("OLEDPowerSaverModeToggleButton")->UserClick();
    page->ViewModel()->VeyraInfoIconPressed();
    page.reset();
    // The view model must go with the page: a timer, a tip or a listener that held it strongly
    // would keep it alive.
    EXPECT_TRUE(model.expired());
    // The energy saver, the text size, high contrast and the OLED check after it went.
    Platform::Power::SetEnergySaverStatusForTest(EnergySaverStatus::On);
    Platform::Xaml::SetTextScaleFactorForTest(2.0);
    Platform::Xaml::SetHighContrastForTest(true);
    SetHive("0");
    // Two seconds take the clock past the check due at 1000 ms. No expectation follows, because
    // the test passes if none of these events calls into the destroyed page.
    Pass(2000ms);
    Platform::Xaml::SetHighContrastForTest(false);
}

} // namespace
} // namespace Norvik::AmporaClient
