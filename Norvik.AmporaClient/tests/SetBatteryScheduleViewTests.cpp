/*
 * Drives the battery schedule page and its dark twin as a user would, through named controls, and
 * checks what they show and what reaches the simulated firmware. The fixture opens the in-process
 * road and counts loading and value-set events. Since replies arrive from worker threads, tests
 * take a count, act, and pump the UI thread until the count has risen far enough. Contrast,
 * culture, theme and validation status are shared beyond one page, so their order relative to
 * opening a page matters.
 */
#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleViewDark.xaml.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"
#include "Norvik.AmporaClient/tests/PageTestSupport.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Norvik.AmporaClientLibrary/Helpers/SupportPageLink.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "Platform/winrt/Culture.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Command.h"
#include "Platform/xaml/ComboBox.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/DropShadow.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/ThemeShadow.h"
#include "Platform/xaml/Translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace Norvik::AmporaClient {
namespace {

using Platform::Xaml::BoundValue;
using Platform::Xaml::ComboBox;
using Platform::Xaml::Element;
using Library = AmporaClientLibrary::ViewModel::CommonViewModel;

constexpr int kPeakShift = 54;
constexpr int kThreshold = 56;
// A row index in WeekList, counted from 0.
constexpr int kMonday = 1;

BoundValue Text(const char* text) { return BoundValue{std::string(text)}; }

// The schedule page on the in-process road to the simulated service's firmware.
class ScheduleViewTest : public Testing::PageFixture<Testing::FirmwareShellTest> {
protected:
    // The base set-up comes first because FirmwareShellTest installs the BIOS filter there, and
    // the road is then opened to that server. The loading counters are hooked up before any page
    // exists, so they start balanced.
    void SetUp() override
    {
        PageFixture::SetUp();
        Strings({{"txtAM", "AM"}, {"txtPM", "PM"}});
        OpenInProcessRoad();
        activated = ViewModel::CommonViewModel::LoadingBarActivated.Add([this] { ++loadings; });
        deactivated = ViewModel::CommonViewModel::LoadingBarDeactivated.Add([this] { --loadings; });
    }

    // Runs the UI thread until `done` holds; the firmware's replies come from its workers.
    void PumpUntil(const std::function<bool()>& done)
    {
        // Bounds the wait, so a page that never gets there fails the test after 20 seconds. The
        // ASSERT leaves only this function: the caller carries on with the failure recorded.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            PumpUiThread();
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the page never got there";
            std::this_thread::yield();
        }
        // Runs what was still queued when the condition came true, so the checks that follow see
        // the page settled.
        PumpUiThread();
    }

    template <class Page = SetBatteryScheduleView>
    std::unique_ptr<Page> Open()
    {
        // Taken before the page is built, because building it starts the reads. The two awaited
        // completions are the schedule's and the threshold's. Waiting for loadings == 0 alone
        // would not do, as it also holds before any loading has begun.
        const int completed = completions;
        auto page = std::make_unique<Page>();
        PumpUntil([&] { return loadings == 0 && completions >= completed + 2; });
        return page;
    }

    static std::shared_ptr<Platform::Xaml::ListViewItem> Row(const SetBatteryScheduleView& page, int day)
    {
        auto list = std::dynamic_pointer_cast<Platform::Xaml::ListView>(page.Named("WeekList"));
        return list ? list->ContainerFromIndex(static_cast<std::size_t>(day)) : nullptr;
    }
    static std::shared_ptr<ComboBox> Picker(const SetBatteryScheduleView& page, int day, const char* which)
    {
        auto row = Row(page, day);
        return row ? std::dynamic_pointer_cast<ComboBox>(row->FindName(which)) : nullptr;
    }
    static std::string RowText(const SetBatteryScheduleView& page, int day, const char* name)
    {
        // Needs an existing row and element; unlike Picker it does not check for null.
        return Row(page, day)->FindName(name)->Text();
    }
    // As the user: the item of that text in a picker.
    static bool Pick(const std::shared_ptr<ComboBox>& box, const std::string& item)
    {
        // Finds the item by its whole text and selects its index through UserSet, as a user's
        // action. The result is false when no item matches. The box must not be null.
        const auto items = box->Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == BoundValue{item})
                return box->UserSet("SelectedIndex", static_cast<double>(i));
        return false;
    }
    int PeakShiftWrites()
    {
        // Counts over the firmware's whole write log, so a test sees its earlier applies too. The
        // comparison adds 1 for a match and 0 otherwise.
        int count = 0;
        for (const auto& write : service.Firmware().Writes())
            count += write.commandType == kPeakShift;
        return count;
    }

    std::shared_ptr<NorvikConsentManager::Testing::FakeTelmora> telmora =
        NorvikConsentManager::Testing::InstallFakeTelmora();
    // Loading bars now active: up on activation, down on deactivation.
    int loadings = 0;
    // Only grows; waits compare it with a value taken beforehand.
    int completions = 0;
    Platform::EventToken activated, deactivated;
    // Subscribed at construction, ahead of SetUp, and for the class rather than one view model, so
    // it needs no page to exist yet. A local named completed in a test hides this token.
    Platform::EventToken completed =
        AmporaClientLibrary::ViewModel::SetBatteryScheduleViewModel::AddValueSetCompleted([this](const auto&) {
            ++completions;
        });
};

TEST_F(ScheduleViewTest, AMondayWindowAndThresholdAppliedLandInTheFirmwareAndReadBackOnANewPage)
{
    {
        auto page = Open();
        EXPECT_EQ(page->Named("tb_Day")->Text(), "Day of the Week");
        EXPECT_EQ(page->Named("ApplyButton")->Content(), "Apply");
        EXPECT_EQ(RowText(*page, kMonday, "DayText"), "");
        ASSERT_TRUE(Pick(Picker(*page, kMonday, "StartTime"), "5:00 PM"));
        EXPECT_EQ(RowText(*page, kMonday, "EndError"), "End time missing");
        EXPECT_TRUE(Row(*page, kMonday)->FindName("EndError")->IsShown());
        ASSERT_TRUE(Pick(Picker(*page, kMonday, "EndTime"), "8:00 PM"));
        EXPECT_FALSE(Row(*page, kMonday)->FindName("EndError")->IsShown());
        // 17:00 to 20:00 is 3 hours.
        EXPECT_EQ(RowText(*page, kMonday, "Interval"), "3");
        EXPECT_EQ(RowText(*page, kMonday, "Hours"), "hrs");
        ASSERT_TRUE(Pick(std::dynamic_pointer_cast<ComboBox>(page->Named("SliderPercentage_ComboBox")), "50 %"));
        EXPECT_EQ(page->ViewModel()->ThresholdSliderValue(), 50);
        ASSERT_TRUE(page->Named("ApplyButton")->IsEnabled());
        // Taken before the click so no completion is missed. Both schedule and threshold were
        // changed, hence two completions to wait for.
        const int completed = completions;
        page->Named("ApplyButton")->UserClick();
        PumpUntil([&] { return completions >= completed + 2; });
        EXPECT_EQ(PeakShiftWrites(), 1);
    }
    auto again = Open();
    EXPECT_EQ(Picker(*again, kMonday, "StartTime")->SelectedItem(), Text("5:00 PM"));
    EXPECT_EQ(Picker(*again, kMonday, "EndTime")->SelectedItem(), Text("8:00 PM"));
    EXPECT_EQ(Picker(*again, 0, "StartTime")->SelectedIndex(), -1);
    EXPECT_EQ(std::dynamic_pointer_cast<ComboBox>(again->Named("SliderPercentage_ComboBox"))->SelectedItem(),
              Text("50 %"));
    EXPECT_EQ(again->ViewModel()->krelThresholdValue, 50);
}

TEST_F(ScheduleViewTest, TheThresholdListHoldsFifteenToNinetyFiveAndValuesSnapIntoIt)
{
    auto page = Open();
    auto box = std::dynamic_pointer_cast<ComboBox>(page->Named("SliderPercentage_ComboBox"));
    const auto items = box->Items();
    // 15 to 95 in steps of 5: (95 - 15) / 5 + 1 = 17.
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items.front(), Text("15 %"));
    EXPECT_EQ(items.back(), Text("95 %"));
    // 14 is below the list and rises to its first item, 18 goes to the nearer step 20, and 98 and
    // 100 lie above the list and fall to 95.
    for (const auto& [given, shown] : {std::pair{14, "15 %"}, {18, "20 %"}, {98, "95 %"}, {100, "95 %"}}) {
        page->ViewModel()->ThresholdSliderValue(given);
        EXPECT_EQ(box->SelectedItem(), Text(shown)) << given;
    }
}

TEST_F(ScheduleViewTest, AFirmwareThresholdSnapsIntoTheListAndHebrewListsCarryTheMark)
{
    // Set before the page opens, because the page reads the threshold on opening. The first byte
    // is the percentage, here 98, which the list shows as 95.
    service.Firmware().SetBiosWmiBuffer(Testing::kBiosRead, kThreshold, {98, 0, 0, 0});
    {
        auto page = Open();
        EXPECT_EQ(std::dynamic_pointer_cast<ComboBox>(page->Named("SliderPercentage_ComboBox"))->SelectedItem(),
                  Text("95 %"));
    }
    ASSERT_TRUE(Platform::SetCurrentCulture("he"));
    auto page = Open();
    auto box = std::dynamic_pointer_cast<ComboBox>(page->Named("SliderPercentage_ComboBox"));
    // U+200E is the left-to-right mark; it stands between number and space and keeps the two parts
    // in order inside right-to-left text.
    EXPECT_EQ(box->Items().front(), Text("15\u200E %"));
    EXPECT_EQ(box->SelectedItem(), Text("95\u200E %"));
    // Pick compares whole texts, so the mark must be given. The view model still gets 40 from the
    // marked item.
    ASSERT_TRUE(Pick(box, "40\u200E %"));
    EXPECT_EQ(page->ViewModel()->ThresholdSliderValue(), 40);
}

TEST_F(ScheduleViewTest, TheViewModelGoesWithItsPageOnceItsWorkIsDone)
{
    std::weak_ptr<HelperViewModels::SetBatteryHelperViewModel> held;
    {
        auto page = Open();
        held = page->ViewModel();
        // Cancel starts a new read, which can still be running when the page closes. The view
        // model may live until it ends, so its expiry is awaited rather than checked at once.
        page->Named("CancelButton")->UserClick();
    }
    PumpUntil([&] { return held.expired(); });
    // Its contrast handler went with it.
    Platform::Xaml::SetHighContrastForTest(true);
}

TEST_F(ScheduleViewTest, AWindowEndingAtItsStartIsRefusedAndApplyWritesNothingForAHalfDay)
{
    auto page = Open();
    ASSERT_TRUE(Pick(Picker(*page, kMonday, "StartTime"), "10:00 AM"));
    ASSERT_TRUE(Pick(Picker(*page, kMonday, "EndTime"), "10:00 AM"));
    EXPECT_EQ(RowText(*page, kMonday, "EndError"), "End time must be after start time");
    EXPECT_EQ(RowText(*page, kMonday, "Interval"), "--");
    // The "--" of an invalid interval is what FontWeightConverter turns into Thin.
    EXPECT_EQ(Row(*page, kMonday)->FindName("Interval")->StringOr("FontWeight", ""), "Thin");
    EXPECT_FALSE(page->Named("ApplyButton")->IsEnabled());
    EXPECT_FALSE(page->Named("CancelButton")->IsEnabled());

    // Apply run all the same names the fault under the buttons and writes nothing.
    auto apply = Platform::Xaml::FromBound<std::shared_ptr<Platform::Xaml::ICommand>>(
        *page->ViewModel()->GetPropertyValue("ApplyCommand"));
    ASSERT_TRUE(apply && *apply);
    (*apply)->Execute({});
    PumpUiThread();
    EXPECT_EQ(page->Named("ErrorPowerSettingText")->Text(), "Please select a valid Charging Scheduler time interval");
    EXPECT_EQ(PeakShiftWrites(), 0);
}

TEST_F(ScheduleViewTest, RestoreClearsTheRowsAndCancelBringsBackTheFirmwaresValues)
{
    {
        auto page = Open();
        ASSERT_TRUE(Pick(Picker(*page, kMonday, "StartTime"), "5:00 PM"));
        ASSERT_TRUE(Pick(Picker(*page, kMonday, "EndTime"), "8:00 PM"));
        const int completed = completions;
        page->Named("ApplyButton")->UserClick();
        // The threshold stays, so only the schedule is written and read back.
        PumpUntil([&] { return completions >= completed + 1; });
    }
    auto page = Open();
    // Restore acts on the page alone: rows are cleared and the threshold goes to 15, while the
    // write count stays at the 1 from the earlier Apply.
    page->Named("RestoreDeafult")->UserClick();
    EXPECT_EQ(Picker(*page, kMonday, "StartTime")->SelectedIndex(), -1);
    EXPECT_EQ(page->ViewModel()->ThresholdSliderValue(), 15);
    EXPECT_EQ(PeakShiftWrites(), 1);
    // An unsaved window on another row, which Cancel has to drop. It is a complete one, since a
    // faulty row would disable Cancel.
    ASSERT_TRUE(Pick(Picker(*page, 2, "StartTime"), "1:00 PM"));
    ASSERT_TRUE(Pick(Picker(*page, 2, "EndTime"), "2:30 PM"));
    const int completed = completions;
    page->Named("CancelButton")->UserClick();
    // Cancel reads both schedule and threshold again, giving two completions and no write.
    PumpUntil([&] { return completions >= completed + 2; });
    EXPECT_EQ(Picker(*page, kMonday, "StartTime")->SelectedItem(), Text("5:00 PM"));
    EXPECT_EQ(Picker(*page, 2, "StartTime")->SelectedIndex(), -1);
    EXPECT_EQ(PeakShiftWrites(), 1);
}

TEST_F(ScheduleViewTest, AManagedMachineShowsItsValuesUnderTheNoticeAndAForeignOneReadsNothing)
{
    // Status 6 makes the page treat the machine as managed. Its values are still read: Open waits
    // for both completions.
    Library::IsValidationFailure = 6;
    {
        auto page = Open();
        EXPECT_TRUE(page->Named("ZUZ_Grid")->IsShown());
        EXPECT_EQ(page->Named("ZUZ_Text")->Text(),
                  "Warning: Please contact your administrator to enable this menu in BIOS.");
        EXPECT_FALSE(page->Named("SliderPercentage_ComboBox")->IsShown());
        EXPECT_TRUE(page->Named("SliderPercentage_ComboBoxZUZEnabled")->IsShown());
        EXPECT_FALSE(page->Named("ApplyButton")->IsEnabled());
        // The row's pickers still accept a choice, so Apply must stay off because of the status
        // and not for want of a window.
        ASSERT_TRUE(Pick(Picker(*page, kMonday, "StartTime"), "5:00 PM"));
        ASSERT_TRUE(Pick(Picker(*page, kMonday, "EndTime"), "8:00 PM"));
        EXPECT_FALSE(page->Named("ApplyButton")->IsEnabled()) << "a valid row enables nothing when managed";
    }
    Library::IsValidationFailure = 2;
    const int reads = Bios().Calls(Testing::kBiosRead, kPeakShift);
    const int completed = completions;
    // Built directly, because Open would wait for two completions that never come here.
    SetBatteryScheduleView page;
    PumpUntil([&] { return loadings == 0; });
    EXPECT_EQ(completions, completed);
    EXPECT_EQ(page.Named("ZUZ_Text")->Text(), "Not an Norvik Machine.");
    EXPECT_FALSE(page.Named("ZUZ_Link")->IsShown());
    EXPECT_EQ(page.Named("ZUZ_Link")->StringOr("NavigateUri", ""),
              AmporaClientLibrary::Helpers::SupportPageLink::NorvikSupportPageLink());
    // The filter counts a BIOS call before it answers or passes it on, so an equal count means no
    // schedule read was sent.
    EXPECT_EQ(Bios().Calls(Testing::kBiosRead, kPeakShift), reads);
}

TEST_F(ScheduleViewTest, BackGoesToTheTwinsOwnRequestAndTheLookFollowsThemeAndContrast)
{
    // The twins have separate static events; two counters show that a page raises its own and not
    // the other's.
    int light = 0, dark = 0;
    auto lightToken = SetBatteryScheduleView::BackButtonPressed.Add([&] { ++light; });
    auto darkToken = SetBatteryScheduleViewDark::BackButtonPressed.Add([&] { ++dark; });
    {
        auto page = Open();
        EXPECT_EQ(page->ViewModel()->BackButtonImagePath(), "/Image/BackButtonIcon.png");
        EXPECT_EQ(page->Named("All_Controls_Grid")->StringOr("BorderThickness", ""), "0");
        Platform::Xaml::SetHighContrastForTest(true);
        PumpUiThread();
        EXPECT_EQ(page->Named("All_Controls_Grid")->StringOr("BorderThickness", ""), "2");
        page->Named("BackButton")->UserClick();
    }
    // The page gone, its view model's contrast handler goes too.
    Platform::Xaml::SetHighContrastForTest(false);
    EXPECT_EQ(std::make_pair(light, dark), std::make_pair(1, 0));

    Platform::Xaml::Application application;
    application.RequestedTheme(Platform::Xaml::ApplicationTheme::Dark);
    auto page = Open<SetBatteryScheduleViewDark>();
    EXPECT_EQ(page->ViewModel()->BackButtonImagePath(), "/Image/BackButtonIcon_white.png");
    page->Named("BackButton")->UserClick();
    EXPECT_EQ(std::make_pair(light, dark), std::make_pair(1, 1));
}

TEST_F(ScheduleViewTest, AContrastChangeOnAnotherThreadRestylesOnTheUiThreadWithABackIconThatShows)
{
    struct Case {
        const char* scheme;
        const char* icon;
    };
    const Case cases[] = {
        {"High Contrast Black", "/Image/BackButtonIcon_white.png"},
        {"High Contrast White", "/Image/BackButtonIcon.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        // The round before leaves contrast on; turning it off makes the coming switch a real
        // change and lets the page open with border 0.
        Platform::Xaml::SetHighContrastForTest(false);
        auto page = Open();
        std::vector<bool> onUiThread;
        // Attached after Open, so the notifications of opening are left out. It records for each
        // border notification whether it ran on the UI thread.
        auto token = page->ViewModel()->AddPropertyChanged([&](const auto&, const auto& e) {
            if (e.PropertyName == "GridBorderThickness")
                onUiThread.push_back(Platform::Xaml::Window::Dispatcher()->HasThreadAccess());
        });
        // Joining at once means the change is complete before the checks, yet no pump has run: the
        // page must still show border 0.
        std::thread([&] { Platform::Xaml::SetHighContrastForTest(true, c.scheme); }).join();
        EXPECT_TRUE(onUiThread.empty()) << "restyled on the thread that changed the setting";
        EXPECT_EQ(page->Named("All_Controls_Grid")->StringOr("BorderThickness", ""), "0");

        PumpUiThread();
        EXPECT_EQ(page->Named("All_Controls_Grid")->StringOr("BorderThickness", ""), "2");
        EXPECT_EQ(page->Named("BackButtonImage")->StringOr("Source", ""), c.icon);
        // Needed beside the next check, which an empty list would also pass.
        EXPECT_FALSE(onUiThread.empty());
        EXPECT_EQ(std::count(onUiThread.begin(), onUiThread.end(), false), 0);
    }
}

// The home page opens the twin of the theme; the scheme, when on, colours it in either theme.
TEST_F(ScheduleViewTest, TheBackIconStandsOutFromThePageUnderEverySchemeInBothThemes)
{
    using Platform::Xaml::Color;
    namespace Colors = Platform::Xaml::Colors;
    struct Case {
        const char* scheme; // empty: high contrast off
        bool dark;          // the dark theme, and its twin
        Color background;
    };
    // With a contrast scheme on, both themes expect the same background; the theme decides only
    // when contrast is off.
    const Case cases[] = {
        {"", false, Color{255, 0xF2, 0xF2, 0xF2}},
        {"", true, Color{255, 0x1F, 0x1F, 0x1F}},
        {"High Contrast Black", false, Colors::Black},
        {"High Contrast Black", true, Colors::Black},
        {"High Contrast #1", false, Colors::Black},
        {"High Contrast #1", true, Colors::Black},
        {"High Contrast White", false, Colors::White},
        {"High Contrast White", true, Colors::White},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.dark ? " dark" : " light"));
        // Contrast and theme are set before the page opens, so this covers the look at opening,
        // where the test above covers a change under an open page.
        Platform::Xaml::SetHighContrastForTest(*c.scheme != '\0', c.scheme);
        Platform::Xaml::Application application;
        application.RequestedTheme(c.dark ? Platform::Xaml::ApplicationTheme::Dark : Platform::Xaml::ApplicationTheme::Light);
        std::unique_ptr<SetBatteryScheduleView> page;
        if (c.dark)
            page = Open<SetBatteryScheduleViewDark>();
        else
            page = Open();
        const auto background = page->Root()->Background();
        ASSERT_EQ(background, Platform::Xaml::SolidColorBrush{c.background});
        const auto icon = page->Named("BackButtonImage");
        EXPECT_EQ(icon->StringOr("Source", ""),
                  Testing::IsDark(background->Color) ? "/Image/BackButtonIcon_white.png" : "/Image/BackButtonIcon.png");
        EXPECT_TRUE(Testing::PictureStandsOut(*icon));
    }
    // The contrast setting is not tied to one page, so it is put back for what runs next.
    Platform::Xaml::SetHighContrastForTest(false);
}

TEST_F(ScheduleViewTest, ACommandKeptPastItsPageDoesNothing)
{
    std::shared_ptr<Platform::Xaml::ICommand> restore;
    {
        auto page = Open();
        restore = *Platform::Xaml::FromBound<std::shared_ptr<Platform::Xaml::ICommand>>(
            *page->ViewModel()->GetPropertyValue("RestoreDefaultsCommand"));
        EXPECT_TRUE(restore->CanExecute({}));
    }
    // The command turns itself off once the view model is gone, which may be some time after the
    // page closes. Running it then has to be harmless.
    PumpUntil([&] { return !restore->CanExecute({}); });
    restore->Execute({});
}

TEST_F(ScheduleViewTest, TheControlsRiseAboveTheBackgroundAndCastTheForegroundsDropShadowOnceLoaded)
{
    Platform::Xaml::Application application;
    // A colour unlikely to occur elsewhere, so finding 1, 2, 3 in the drop shadow shows that it
    // came from this brush.
    application.Resources().AddBrush("ApplicationForegroundThemeBrush",
                                     Platform::Xaml::SolidColorBrush{Platform::Xaml::Color{255, 1, 2, 3}});
    auto page = Open();
    auto& shadow = dynamic_cast<Platform::Xaml::ThemeShadow&>(*page->Named("SharedShadow"));
    ASSERT_EQ(shadow.Receivers().size(), 1u);
    EXPECT_EQ(shadow.Receivers()[0], page->Named("Background_Grid"));
    EXPECT_EQ(Platform::Xaml::TranslationOf(*page->Named("All_Controls_Grid")), (Platform::Xaml::Vector3{0, 0, 32}));

    const auto host = page->Named("Host");
    // No visual exists until Loaded is raised; that event creates the shadow.
    EXPECT_FALSE(Platform::Xaml::ElementChildVisual(*host));
    page->Named("All_Controls_Grid")->RaiseLoaded();
    const auto visual = Platform::Xaml::ElementChildVisual(*host);
    ASSERT_TRUE(visual && visual->Shadow);
    EXPECT_EQ(visual->Height, 1.0f);
    EXPECT_EQ(*visual->Shadow, (Platform::Xaml::DropShadow{Platform::Xaml::Color{255, 1, 2, 3}, 16.0f, 2.0f, "Rectangle2"}));
}

TEST_F(ScheduleViewTest, ADropDownThatCannotOpenIsToldInAMessageDialogThatOutlivesThePage)
{
    {
        auto page = Open();
        // The handler is called directly with a button, which is no drop-down, to bring about the
        // failure.
        page->ComboBox_DropDownOpened(*page->Named("ApplyButton"), {});
        PumpUiThread();
    }
    // The page is destroyed by now, so the dialog must not depend on it.
    auto* open = Platform::Xaml::ContentDialog::OpenDialog();
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->Root()->FindName("MessageDialogContent")->Text().empty());
    EXPECT_EQ(open->Root()->StringOr("CloseButtonText", ""), "Close");
    // Hiding the dialog and pumping leaves none open for later tests.
    open->Hide();
    PumpUiThread();
    EXPECT_EQ(Platform::Xaml::ContentDialog::OpenDialog(), nullptr);
}

} // namespace
} // namespace Norvik::AmporaClient
