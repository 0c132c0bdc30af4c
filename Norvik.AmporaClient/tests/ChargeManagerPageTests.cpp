#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/tests/BatteryPageTestSupport.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/xaml/ApplicationView.h"
#include "Platform/xaml/ToolTip.h"
#include "Platform/xaml/Window.h"
#include "Simulators/ics_engine/IcsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace Norvik::AmporaClient {
namespace {

using AmporaClientLibrary::PowerConstants;
using Platform::Xaml::PointerAction;
using Platform::Xaml::Visibility;

// The charge manager page on the simulated firmware, read to its end.
class ChargeManagerPageTest : public Testing::BatteryPageTest {
protected:
    // Builds the light page unless another type is named, and returns it once its mode read has
    // ended. A read that does not end is reported with EXPECT and the page is still returned, as
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    template <class P = BatteryChargeManagerView>
    std::shared_ptr<P> Open()
    {
        // Made before the page, so that a notice opened while the page is being built is seen as
        // well.
        LoadingNotices notices;
        auto page = std::make_shared<P>();
        EXPECT_TRUE(PumpUntil([&] { return notices.Settled(); })) << "the mode read did not end " << notices.opened << " " << notices.closed;
        return page;
    }
    // The checked state is optional; a radio button without a state counts as not selected.
    static bool Checked(const BatteryChargeManagerView& page, const char* radio)
    {
        return page.Named(radio)->IsChecked().value_or(false);
    }
    // The order is maximize, minimize, let-Norvik, own schedule, and the expected vectors in the
    // tests rely on it: {false, false, true, false} is let-Norvik. Comparing all four at once also
    // catches a second option left selected.
    static std::vector<bool> Options(const BatteryChargeManagerView& page)
    {
        return {Checked(page, "maximizeMyBatteryHealthRadioButton"), Checked(page, "minimizeMyBatteryHealthRadioButton"),
                Checked(page, "letNorvikManageMyBatteryRadioButton"), Checked(page, "setYourBatteryScheduleRadioButton")};
    }
    // Presses an option's area as the user does, and waits for the choice to end.
    void Press(const BatteryChargeManagerView& page, const char* grid)
    {
        // A new watcher for each press, made before it, so that only this choice's notices decide
        // when the wait ends.
        LoadingNotices notices;
        page.Named(grid)->UserPointer(PointerAction::Pressed);
        EXPECT_TRUE(PumpUntil([&] { return notices.Settled(); })) << grid << " did not end";
    }
    // These two belong to the first naming, for which the page hides the minimize option. Tests
    // that press minimize take the Datacq2 values instead.
    static std::string Maximize() { return std::string(PowerConstants::maxHealthData); }
    static std::string LetNorvik() { return std::string(PowerConstants::letNorvikData); }
};

TEST_F(ChargeManagerPageTest, TheFirmwaresNamingDecidesWhetherTheMinimizeOptionIsOffered)
{
    struct Case {
        const char* what;
        std::vector<std::string> values;
        Visibility shown;
    };
    const std::string min(PowerConstants::minHealthDatacq2);
    const Case cases[] = {
        {"first naming", {Maximize(), LetNorvik()}, Visibility::Collapsed},
        {"second naming", {std::string(PowerConstants::maxHealthDatacq2), std::string(PowerConstants::letNorvikDatacq2), min},
         Visibility::Visible},
        {"third naming", {std::string(PowerConstants::maxHealthDatacq3), std::string(PowerConstants::letNorvikDatacq3), min},
         Visibility::Visible},
        {"no naming it knows: left as it was", {"Balanced", "Adaptive"}, Visibility::Visible},
    };
    OpenInProcessRoad();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second value is the mode in force: let-Norvik's name in the first three cases,
        // "Adaptive" in the last. Minimize is thus never the current mode, and its visibility can
        // come only from the list of values.
        HealthManagerValues(c.values, c.values[1]);
        auto page = Open();
        // The element and the view model are checked separately, so a failure tells whether the
        // decision or its way to the element went wrong.
        EXPECT_EQ(page->Named("MinHealthGrid")->Visibility(), c.shown);
        EXPECT_EQ(page->ViewModel()->MinimizeOptionVisibility(), c.shown);
    }
}

// Opens three pages in turn: let-Norvik with the scheduler on, the same with it off, and a mode
// the page does not know. The settings are shared by all three, so each step changes just what
// differs from the page before.
TEST_F(ChargeManagerPageTest, TheModeInForceSelectsItsOptionAndAnUnknownOneNone)
{
    OpenInProcessRoad();
    Strings({{"txtOn", ""}, {"txtOff", "Off"}});
    HealthManagerValues({Maximize(), LetNorvik()}, LetNorvik());
    // Flags are kept in the settings as the texts "true" and "false", not as booleans, and have to
    // be there before the page opens.
    Platform::ApplicationData::LocalSettings().Insert("ICS_ToggleStatus", std::string("true"));
    Platform::ApplicationData::LocalSettings().Insert("ICS_Supported", std::string("true"));
    auto page = Open();
    ASSERT_EQ(Options(*page), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(page->ViewModel()->IntelligentChargeScheduler());
    EXPECT_TRUE(page->Named("ICSToggleButton")->IsEnabled());
    // The switch's look is published where the platform supports intelligent charging.
    page->ViewModel()->IsICSSupported(true);
    page->ViewModel()->UpdatePublicProperties();
    EXPECT_EQ(page->Named("ICSToggleButton")->Style(), "ICSToggleON");
    // Compared as an optional: a switch without a state equals neither true nor false, so it fails
    // here instead of passing for off.
    EXPECT_EQ(page->Named("ICSToggleButton")->IsChecked(), true);
    EXPECT_EQ(page->Named("ICSToggleOnOffText")->Text(), "On") << "the fallback of an empty text";

    // Let-Norvik with the scheduler off, then another option: the switch's off and disabled looks.
    Platform::ApplicationData::LocalSettings().Insert("ICS_ToggleStatus", std::string("false"));
    // A new page is needed to take up the changed setting; the first one stays open for the hover
    // check further down.
    auto off = Open();
    ASSERT_EQ(Options(*off), (std::vector<bool>{false, false, true, false}));
    off->ViewModel()->IsICSSupported(true);
    off->ViewModel()->UpdatePublicProperties();
    EXPECT_EQ(off->Named("ICSToggleButton")->Style(), "ICSToggleOFF");
    EXPECT_EQ(off->Named("ICSToggleOnOffText")->Text(), "Off");
    // The option is changed on the view model and not by a press, so both flags are given by hand:
    // maximize on and let-Norvik off. Publishing then gives the disabled look, no longer the off
    // look.
    off->ViewModel()->MaximizeMyBatteryHealthRadioButton(true);
    off->ViewModel()->LetNorvikManageMyBatteryRadioButton(false);
    off->ViewModel()->UpdatePublicProperties();
    EXPECT_EQ(off->Named("ICSToggleButton")->Style(), "ICSToggleDisabled");
    EXPECT_EQ(off->Named("ICSToggleOnOffText")->Text(), "");
    EXPECT_FALSE(off->Named("ICSToggleButton")->IsEnabled());
    // Every option area starts unhovered, the selected one too.
    const auto exited = Helpers::ThemeBrush("BCM_PointerExitedFill");
    // Looks at the first page, where let-Norvik is selected and no pointer action has been sent,
    // so its area must have the same fill as the other three.
    for (const char* grid : {"MaxHealthGrid", "MinHealthGrid", "LetNorvikGrid", "SetYourBatteryGrid"})
        EXPECT_EQ(page->Named(grid)->Background(), exited) << grid;

    HealthManagerValues({"Balanced", "Adaptive"}, "Balanced");
    // The own schedule goes with this setting at "true", so it is put to "false" to leave the
    // unknown health mode alone to decide that no option is selected.
    Platform::ApplicationData::LocalSettings().Insert("PeakShift_Enabled", std::string("false"));
    auto unknown = Open();
    EXPECT_EQ(Options(*unknown), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(unknown->Named("ICSToggleButton")->IsEnabled(), false);
}

TEST_F(ChargeManagerPageTest, ChoosingMaximizeWritesItAndAFailedWriteShowsTheFirmwaresModeAgain)
{
    OpenInProcessRoad();
    HealthManagerValues({Maximize(), LetNorvik()}, LetNorvik());
    auto page = Open();
    ASSERT_EQ(Options(*page), (std::vector<bool>{false, false, true, false}));

    // The firmware refuses the change: the page must not claim a mode the firmware does not have.
    service.Knobs().SetCommandStatus(std::string("NorvikSysInfoRpcEndpoint"), "WMIService", 64, 5);
    Press(*page, "MaxHealthGrid");
    EXPECT_EQ(HealthValue(), LetNorvik());
    EXPECT_EQ(Options(*page), (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(page->ViewModel()->MaximizeMyBatteryHealthRadioButton());

    // The same page is pressed again, which shows that a failed choice leaves the option usable.
    service.Knobs().Clear();
    Press(*page, "MaxHealthGrid");
    EXPECT_EQ(HealthValue(), Maximize());
    EXPECT_EQ(Options(*page), (std::vector<bool>{true, false, false, false}));
    // A new page reads the firmware's mode afresh.
    EXPECT_EQ(Options(*Open()), (std::vector<bool>{true, false, false, false}));
}

// A code the firmware refuses a setting with (anything but 0).
constexpr std::int32_t kRefused = 2;

// Each option is pressed twice on one page: first refused, when value and selection must stay,
// then allowed, when both must change.
TEST_F(ChargeManagerPageTest, AChoiceTheFirmwareRefusesLeavesThePreviousOptionAndIsLogged)
{
    struct Case {
        const char* grid;
        const char* logged;
        // The selection expected once the choice is accepted. Its first entry also tells whether
        // maximize is the choice, which decides the starting mode.
        std::vector<bool> taken;
    };
    const Case cases[] = {
        {"MaxHealthGrid", "Maximize battery health was not taken", {true, false, false, false}},
        {"MinHealthGrid", "Minimize battery health management was not taken", {false, true, false, false}},
        {"LetNorvikGrid", "Let Norvik manage the battery was not taken", {false, false, true, false}},
    };
    OpenInProcessRoad();
    const std::string minimize(PowerConstants::minHealthDatacq2);
    const std::vector<std::string> values{std::string(PowerConstants::maxHealthDatacq2),
                                          std::string(PowerConstants::letNorvikDatacq2), minimize};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        // In force: maximize, or minimize where maximize is the choice.
        const std::string before = c.taken[0] ? minimize : values[0];
        const std::vector<bool> shown = c.taken[0] ? std::vector<bool>{false, true, false, false}
                                                   : std::vector<bool>{true, false, false, false};
        // Sets the value anew for each case, since the accepted press at the end of the previous
        // one has changed it.
        HealthManagerValues(values, before);
        auto page = Open();
        ASSERT_EQ(Options(*page), shown);

        service.Firmware().RefuseSetting("Battery Health Manager", kRefused);
        Press(*page, c.grid);
        EXPECT_EQ(HealthValue(), before);
        EXPECT_EQ(Options(*page), shown) << "the page claims a mode the firmware does not have";

        service.Firmware().AllowSetting("Battery Health Manager");
        Press(*page, c.grid);
        EXPECT_EQ(Options(*page), c.taken);
        // Says only that the firmware's value moved; which option was taken is settled by the
        // selection checked just before.
        EXPECT_NE(HealthValue(), before);
    }
    const std::string log = SavedLog();
    for (const auto& c : cases)
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
}

// A maximize or minimize from let-Norvik with the scheduler on, or from the own
// schedule, switches the scheduler off or clears peak shift before its write:
// refused, the page shows what that left, as a new page reads it.
TEST_F(ChargeManagerPageTest, AHealthChoiceRefusedAfterItsPreparationsShowsTheModeTheMachineIsLeftIn)
{
    using Simulators::Service::Bytes;
    using Type = Simulators::Service::FirmwareCommandType::Value;
    namespace Sim = Simulators::Service;
    struct Case {
        const char* start;
        // Chooses the whole starting state: true puts a window in the intelligent charging week,
        // false puts one in peak shift, and the settings, the expected option and the switch
        // follow.
        bool scheduler; // else the own schedule
        const char* grid;
        const char* logged;
    };
    const Case cases[] = {
        {"let Norvik, scheduler on", true, "MaxHealthGrid", "Maximize battery health was not taken"},
        {"let Norvik, scheduler on", true, "MinHealthGrid", "Minimize battery health management was not taken"},
        {"own schedule", false, "MaxHealthGrid", "Maximize battery health was not taken"},
        {"own schedule", false, "MinHealthGrid", "Minimize battery health management was not taken"},
    };
    // Monday 17:00-20:00, and Monday 01:30-05:00 in the first window.
    Bytes peakShift(128, 0xFF), charging(128, 0xFF);
    // A window takes four bytes, start and end as hour and minute, with the decimal digits written
    // as hex digits: 0x17, 0x00, 0x20, 0x00 is 17:00 to 20:00. Bytes left at 0xFF hold no time.
    std::copy_n(Bytes{0x17, 0x00, 0x20, 0x00}.begin(), 4, peakShift.begin() + 5);
    std::copy_n(Bytes{0x01, 0x30, 0x05, 0x00}.begin(), 4, charging.begin() + 5);
    // Looks at bytes 1 to 56 only; one that is not 0xFF means a window is held. A missing or short
    // buffer also gives true, so a failed read makes the EXPECT_FALSE checks fail instead of
    // passing for an empty week.
    const auto holdsAWindow = [&](Type week) {
        const Bytes held = service.Firmware().BiosWmiBuffer(Sim::kBiosWmiRead, week).value_or(Bytes{});
        return held.size() < 57 || std::any_of(held.begin() + 1, held.begin() + 57, [](auto b) { return b != 0xFF; });
    };
    const std::string letNorvik(PowerConstants::letNorvikDatacq2);
    const std::vector<std::string> values{std::string(PowerConstants::maxHealthDatacq2), letNorvik,
                                          std::string(PowerConstants::minHealthDatacq2)};
    const std::vector<bool> letNorvikShown{false, false, true, false}, scheduleShown{false, false, false, true};
    OpenInProcessRoad();
    auto settings = Platform::ApplicationData::LocalSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.grid);
        HealthManagerValues(values, letNorvik);
        // Both weeks are written for each case, one with a window and one empty, because the
        // previous case's press has cleared them.
        service.Firmware().SetBiosWmiBuffer(Sim::kBiosWmiRead, Type::PeakShift, c.scheduler ? Bytes(128, 0xFF) : peakShift);
        service.Firmware().SetBiosWmiBuffer(Sim::kBiosWmiRead, Type::IntelligentChargingWeek,
                                            c.scheduler ? charging : Bytes(128, 0xFF));
        // The previous case leaves the scheduler and peak shift settings at "false", so they are
        // written again along with the rest of the start.
        settings.Insert("ICS_ToggleStatus", std::string(c.scheduler ? "true" : "false"));
        settings.Insert("PeakShift_Enabled", std::string(c.scheduler ? "false" : "true"));
        settings.Insert("ICSChanged", std::string("true"));
        settings.Insert("IsCommunicationOngoing", std::string("false"));
        auto page = Open();
        // Support is found by the page itself here; the test does not set it on the view model.
        ASSERT_TRUE(page->ViewModel()->IsICSSupported());
        ASSERT_EQ(Options(*page), c.scheduler ? letNorvikShown : scheduleShown);
        auto toggle = page->Named("ICSToggleButton");
        ASSERT_EQ(toggle->IsChecked(), c.scheduler);

        // Only the health setting is refused. The preparations before it still go through, which
        // creates the half-done state this test is about.
        service.Firmware().RefuseSetting("Battery Health Manager", kRefused);
        Press(*page, c.grid);
        // Lifted before the checks, so that neither the fresh page nor the next case meets the
        // refusal.
        service.Firmware().AllowSetting("Battery Health Manager");
        // The machine: its value kept, the scheduler off and no peak shift.
        EXPECT_EQ(HealthValue(), letNorvik);
        EXPECT_FALSE(holdsAWindow(Type::PeakShift));
        EXPECT_FALSE(holdsAWindow(Type::IntelligentChargingWeek));
        EXPECT_EQ(LocalText("ICS_ToggleStatus"), "false");
        EXPECT_EQ(LocalText("PeakShift_Enabled"), "false");
        // The page: let-Norvik with the switch off and usable.
        EXPECT_EQ(Options(*page), letNorvikShown) << "the page claims a mode the machine no longer has";
        EXPECT_FALSE(page->ViewModel()->IntelligentChargeScheduler());
        EXPECT_EQ(toggle->IsChecked(), false);
        EXPECT_TRUE(toggle->IsEnabled());
        EXPECT_EQ(toggle->Style(), "ICSToggleOFF");
        // A page opened now knows only what the machine holds, so agreeing with it shows that the
        // pressed page keeps no state of its own.
        const auto fresh = Open();
        EXPECT_EQ(Options(*fresh), Options(*page));
        EXPECT_EQ(fresh->Named("ICSToggleButton")->IsChecked(), false);
    }
    const std::string log = SavedLog();
    // The 2 at the end of the expected text is kRefused; the two have to be changed together.
    for (const auto& c : cases)
        EXPECT_NE(log.find(std::string(c.logged) + " by the firmware; the page shows the mode it holds, 2"),
                  std::string::npos)
            << c.logged;
}

// The application closes while a refused choice reads the mode back: the
// page never hears of it, so the log must.
TEST_F(ChargeManagerPageTest, ARefusedChoiceWhoseReadBackCannotReachThePageIsLogged)
{
    OpenInProcessRoad();
    HealthManagerValues({Maximize(), LetNorvik()}, LetNorvik());
    auto page = Open();
    service.Firmware().RefuseSetting("Battery Health Manager", kRefused);
    // The UI thread stops as the read-back asks the firmware for its value.
    Bios().OnNextCall("WMIService", 16, [] { Platform::Xaml::Window::Dispatcher()->Stop(); });
    std::atomic<bool> ended = false;
    const auto hidden = ViewModel::CommonViewModel::LoadingBarDeactivated.Add([&] { ended = true; });
    page->Named("MaxHealthGrid")->UserPointer(PointerAction::Pressed);
    ASSERT_TRUE(PumpUntil([&] { return ended.load(); })) << "the choice never ended";
    // The choice lets go of its view model on the worker it ended on.
    const std::weak_ptr<HelperViewModels::BatteryChargeHelperViewModel> model = page->ViewModel();
    page.reset();
    ASSERT_TRUE(PumpUntil([&] { return model.expired(); }));
    EXPECT_NE(SavedLog().find("Maximize battery health: reading the mode in force back failed: "
                              "the caller's thread stopped"),
              std::string::npos);
}

TEST_F(ChargeManagerPageTest, ASchedulerSwitchTheFirmwareRefusesStaysOffAndIsLogged)
{
    // Started before the page opens and stopped after the last check of the switch.
    Simulators::IcsEngine::IcsEngine engine;
    ASSERT_TRUE(engine.Start());
    OpenInProcessRoad();
    HealthManagerValues({Maximize(), LetNorvik()}, LetNorvik());
    auto settings = Platform::ApplicationData::LocalSettings();
    settings.Insert("ICS_ToggleStatus", std::string("false"));
    settings.Insert("ICSChanged", std::string("true"));
    settings.Insert("IsCommunicationOngoing", std::string("false"));
    auto page = Open();
    ASSERT_EQ(Options(*page), (std::vector<bool>{false, false, true, false}));
    ASSERT_TRUE(page->ViewModel()->IsICSSupported());
    auto toggle = page->Named("ICSToggleButton");
    ASSERT_TRUE(toggle->IsEnabled());
    ASSERT_EQ(toggle->IsChecked(), false);

    // Switching on writes the let-Norvik value again, which the firmware refuses.
    service.Firmware().RefuseSetting("Battery Health Manager", kRefused);
    toggle->UserClick();
    // A click on the switch does not go through Press, so the wait is for the resulting state
    // itself and not for loading notices.
    ASSERT_TRUE(PumpUntil([&] { return LocalText("ICS_ToggleStatus") == "false" && toggle->IsChecked() == false; }));
    EXPECT_FALSE(page->ViewModel()->IntelligentChargeScheduler());
    EXPECT_EQ(toggle->Style(), "ICSToggleOFF");
    // The mark for ongoing communication must be back at "false" after a failure too.
    EXPECT_EQ(LocalText("IsCommunicationOngoing"), "false");
    EXPECT_NE(SavedLog().find("could not be switched on; it stays off"), std::string::npos);

    service.Firmware().AllowSetting("Battery Health Manager");
    // The same switch is clicked again, showing that the refusal did not leave it stuck.
    toggle->UserClick();
    ASSERT_TRUE(PumpUntil([&] { return page->ViewModel()->IntelligentChargeScheduler(); }));
    EXPECT_EQ(toggle->IsChecked(), true);
    EXPECT_EQ(LocalText("ICS_ToggleStatus"), "true");
    engine.Stop();
}

TEST_F(ChargeManagerPageTest, ChoosingTheScheduleAsksTheHomePageForTheSchedulePage)
{
    OpenInProcessRoad();
    HealthManagerValues({Maximize(), LetNorvik()}, Maximize());
    int asked = 0;
    // The event belongs to the class and not to a page, so it can be joined before the page opens.
    // A request made during opening would be counted too and break the expected 1. The counter is
    // declared first because the handler holds a reference to it.
    auto token = HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected.Add([&] { ++asked; });
    auto page = Open();
    Press(*page, "SetYourBatteryGrid");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Options(*page), (std::vector<bool>{false, false, false, true}));
}

TEST_F(ChargeManagerPageTest, HoveringAnotherOptionShowsTheHandAndLeavingTheArrow)
{
    OpenInProcessRoad();
    HealthManagerValues({Maximize(), LetNorvik()}, Maximize());
    auto page = Open();
    using Platform::Xaml::CoreCursorType;
    using Platform::Xaml::Window;
    // Maximize is in force, so its area is the selected one and must leave the arrow alone.
    page->Named("MaxHealthGrid")->UserPointer(PointerAction::Entered);
    EXPECT_EQ(Window::PointerCursor(), CoreCursorType::Arrow) << "the selected option changes nothing";
    page->Named("LetNorvikGrid")->UserPointer(PointerAction::Entered);
    EXPECT_EQ(Window::PointerCursor(), CoreCursorType::Hand);
    // The cursor belongs to the window and not to the area, so leaving has to put the arrow back.
    page->Named("LetNorvikGrid")->UserPointer(PointerAction::Exited);
    EXPECT_EQ(Window::PointerCursor(), CoreCursorType::Arrow);
}

TEST_F(ChargeManagerPageTest, TheTooltipFollowsTheWindowsWidthAndEdgesAndClosesAfterFifteenSeconds)
{
    struct Case {
        double width;
        bool left, right;
        double tipWidth; // 0: automatic
        Platform::Xaml::PlacementMode placement;
        const char* style;
    };
    using Platform::Xaml::PlacementMode;
    // The rows sit on both sides of each limit. Up to 710 the tip is 200 wide, from 711 automatic;
    // up to 889 it is placed left, from 890 right. A single display edge overrides the width's
    // placement, as 1200 with left gives Left and 600 with right gives Right, while both edges
    // together count as none. Style is a column of its own because it does not follow from
    // placement: Right goes with a different style at 890 than at 600.
    const Case cases[] = {
        {710, false, false, 200, PlacementMode::Left, "RightCustomToolTip"},
        {711, false, false, 0, PlacementMode::Left, "RightCustomToolTip"},
        {889, false, false, 0, PlacementMode::Left, "RightCustomToolTip"},
        {889, true, true, 0, PlacementMode::Left, "RightCustomToolTip"},
        {890, false, false, 0, PlacementMode::Right, "LeftCustomToolTip"},
        {890, true, true, 0, PlacementMode::Right, "LeftCustomToolTip"},
        {1200, true, false, 0, PlacementMode::Left, "RightCustomToolTip"},
        {600, false, true, 200, PlacementMode::Right, "RightCustomToolTip"},
    };
    OpenInProcessRoad();
    auto page = Open();
    auto tip = std::dynamic_pointer_cast<Platform::Xaml::ToolTip>(page->Named("LearnMoreToolTip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->PlacementTarget(), page->Named("LearnMoreText"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.left ? " left" : "") + (c.right ? " right" : ""));
        Platform::Xaml::ApplicationView::SetDisplayEdgesForTest(c.left, c.right);
        // The bounds come after the edges, so that the edges are already in place when the page
        // answers the size change. The checks follow without pumping, so that answer has to be
        // immediate.
        Platform::Xaml::Window::SetBoundsForTest({0, 0, c.width, 700});
        EXPECT_EQ(tip->Width(), c.tipWidth);
        EXPECT_EQ(tip->Placement(), c.placement);
        EXPECT_EQ(tip->Style(), c.style);
    }

    // The wait alone moves the clock now.
    TestClock().SetAutoAdvance(false);
    auto link = page->Named("LearnMoreText");
    link->UserFocus(true);
    EXPECT_TRUE(tip->IsOpen());
    // Stops one millisecond short of the limit and then adds that millisecond, which pins the
    // closing to the exact time. Pumping after each step lets a due timer run.
    TestClock().Advance(BatteryChargeManagerView::ToolTipOpenTime - Platform::Milliseconds(1));
    PumpUiThread();
    EXPECT_TRUE(tip->IsOpen()) << "closed before its time";
    TestClock().Advance(Platform::Milliseconds(1));
    PumpUiThread();
    EXPECT_FALSE(tip->IsOpen()) << "open though the focus stayed";

    // Opens the tip again after it has timed out; the focus loss must then close it without any
    // pumping or clock movement.
    link->UserFocus(true);
    link->UserFocus(false);
    EXPECT_FALSE(tip->IsOpen()) << "losing the focus closes it at once";
}

TEST_F(ChargeManagerPageTest, APageLeftWhileItsWorkIsPendingIsNeverReached)
{
    OpenInProcessRoad();
    // Built directly and not through Open, which would wait for the mode read that has to be still
    // pending here.
    auto page = std::make_shared<BatteryChargeManagerViewDark>();
    page->Named("LearnMoreText")->UserFocus(true);
    // A weak pointer watches the model without keeping it alive; it expires once the page and its
    // pending work have let go of it.
    std::weak_ptr<HelperViewModels::BatteryChargeHelperViewModel> model = page->ViewModel();
    page.reset();
    // The mode read, the tooltip's wait and a size change come after the page went.
    TestClock().Advance(BatteryChargeManagerView::ToolTipOpenTime);
    Platform::Xaml::Window::SetBoundsForTest({0, 0, 640, 480});
    // The result is not used, since the next line checks the same condition and reports it.
    PumpUntil([&] { return model.expired(); });
    EXPECT_TRUE(model.expired());
}

TEST_F(ChargeManagerPageTest, TheDarkTwinKeepsItsOwnMinimizeTexts)
{
    OpenInProcessRoad();
    Strings({{"txtMinimizeMyBatteryHealthManagement", "from the resources"}, {"txtWarningTitle", "Note"}});
    auto light = Open();
    auto dark = Open<BatteryChargeManagerViewDark>();
    EXPECT_EQ(light->Named("MinimizeMyBatterHealthText")->Text(), "from the resources");
    // Together with the next check this shows that the dark page has a text of its own: neither
    // the resource's nor an empty one.
    EXPECT_NE(dark->Named("MinimizeMyBatterHealthText")->Text(), "from the resources");
    EXPECT_FALSE(dark->Named("MinimizeMyBatterHealthText")->Text().empty());
    // The light page adds three spaces after the title from the resources.
    EXPECT_EQ(light->Named("WarningText")->Text(), "Note   ");
}

// The home page opens the twin of the theme; the scheme, when on, colours it
// in either theme: under "High Contrast White" the dark twin is white and its
// logo the black one.
TEST_F(ChargeManagerPageTest, TheLooksFollowHighContrastAndTheDarkThemeAndTheLogoStandsOutFromThePage)
{
    OpenInProcessRoad();
    for (const auto& look : Testing::Looks) {
        SCOPED_TRACE(look.Name());
        // The look is applied before the application starts and the page opens, so that both are
        // built under it.
        look.Apply();
        StartApplication(look.Theme());
        // The dark view derives from the light one, so one pointer to the base serves both and the
        // checks below are shared.
        std::shared_ptr<BatteryChargeManagerView> page;
        if (look.darkTheme)
            page = Open<BatteryChargeManagerViewDark>();
        else
            page = Open();
        EXPECT_EQ(page->ViewModel()->GridBorderThickness(),
                  Platform::Xaml::Thickness::Uniform(look.Contrast() || look.darkTheme ? 2 : 0));
        // The darkness of the page is not that of the theme, as a scheme can make the dark twin
        // white. The logo expected below depends on it, hence the ASSERT.
        ASSERT_EQ(Testing::IsDark(page->Root()->Background()->Color), look.darkPage);
        const auto logo = page->Named("BatteryChargeManagerViewlogo");
        // The page's darkness is asked first, then the scheme. A light page under high contrast
        // gets the black logo, and only a light page without it gets the ordinary one.
        const char* expected = look.darkPage   ? "/Image/SmartBattery_Manager_white.png"
                               : look.Contrast() ? "/Image/SmartBattery_Manager_black.png"
                                                 : "/Image/SmartBattery_Managerlogo.png";
        EXPECT_EQ(logo->StringOr("Source", ""), expected);
        EXPECT_TRUE(Testing::PictureStandsOut(*logo));
        // The texts on the page and on the options' areas, which the scheme colours too.
        for (const char* text : {"BatteryChargeManagerMainPageText", "AboutBatteryChargeManagerText",
                                 "MaximizeMyBatterHealthText", "LetNorvikManageText", "SetYourBatteryText"}) {
            const auto element = page->Named(text);
            // Each text is measured against the colour behind that element and not against the
            // page's, because the options' areas have fills of their own.
            EXPECT_TRUE(Testing::StandsOut(element->Foreground()->Color, Testing::ColourBehind(*element))) << text;
        }
        EXPECT_EQ(page->Named("SmartBatteryWarningText")->Visibility() == Visibility::Visible, !look.Contrast());
    }
    // The scheme is set outside the page and would still be on for later tests in the same
    // process.
    Platform::Xaml::SetHighContrastForTest(false);
}

} // namespace
} // namespace Norvik::AmporaClient
