#include "Norvik.AmporaClient/AboutDialog.xaml.h"
#include "Norvik.AmporaClient/AboutDialogDark.xaml.h"
#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"
#include "Norvik.AmporaClient/ConsentDialog.xaml.h"
#include "Norvik.AmporaClient/ContrastPage.xaml.h"
#include "Norvik.AmporaClient/HamHomePage.xaml.h"
#include "Norvik.AmporaClient/HamHomePageDark.xaml.h"
#include "Norvik.AmporaClient/HelperViewModels/BatteryChargeHelperViewModel.h"
#include "Norvik.AmporaClient/LoadingBarDialogView.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleViewDark.xaml.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"
#include "Norvik.AmporaClient/tests/PageTestSupport.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "Platform/xaml/SplitView.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Norvik::AmporaClient {
namespace {

using namespace std::chrono_literals;
using Model::MenuList;
using Platform::Xaml::ContentDialog;
using Platform::Xaml::ListView;
using ViewModel::CommonViewModel;

class HomePageTest : public Testing::PageTest {
protected:
    void TearDown() override
    {
        // One dialog can be open at a time, so one left over would keep the next test's dialog
        // from showing. The pump runs what the hiding queued before the base class tears down.
        if (auto* open = ContentDialog::OpenDialog())
            open->Hide();
        PumpUiThread();
        Testing::PageTest::TearDown();
    }

    template <class P = HamHomePage>
    std::shared_ptr<P> Open(std::string pageValue = "")
    {
        auto page = std::make_shared<P>(std::move(pageValue));
        // The page is not put in a window here, so its Loaded event is raised by hand.
        page->Root()->RaiseLoaded();
        return page;
    }
    static ListView& List(const HamHomePage& page, const char* name)
    {
        // The name must exist in the page; a control of another type makes the reference cast
        // throw std::bad_cast.
        return dynamic_cast<ListView&>(*page.Root()->FindName(name));
    }
    static std::vector<int> Ids(const ViewModel::HomeViewModel::MenuCollection& menus)
    {
        std::vector<int> ids;
        for (std::size_t i = 0; i < menus.Size(); ++i)
            ids.push_back(menus.GetAt(i)->Id());
        return ids;
    }
    static std::string Shown(const HamHomePage& page) { return page.FrameInstance->CurrentSourcePageType(); }
    // A wait of 0 only polls: it answers at once whether the event is set and never blocks the
    // test.
    static bool ReadingsMayStart() { return CommonViewModel::manualResetEvent().Wait(0) == WAIT_OBJECT_0; }
    void Wait(Platform::Milliseconds time)
    {
        // The clock moves first, so that a delay that is now over has its work ready when the pump
        // runs.
        TestClock().Advance(time);
        PumpUiThread();
    }
    static void ClickEntry(const HamHomePage& page, const char* list, int id)
    {
        // Finds the entry by its id, since the position depends on the list: id 5 in a lower list
        // of 4, 5, 6 is clicked at index 1.
        auto& view = List(page, list);
        for (std::size_t i = 0; i < view.ItemCount(); ++i)
            if (auto entry = std::dynamic_pointer_cast<MenuList>(
                    std::get<std::shared_ptr<Platform::Xaml::ObservableObject>>(view.Items()[i]));
                entry->Id() == id) {
                view.UserClickItem(i);
                return;
            }
        // This ends the helper and marks the test failed, but the test's next lines still run.
        FAIL() << "no entry " << id << " in " << list;
    }

    // Set up as a member, so the scripted service is in place before a test body opens a page.
    std::shared_ptr<NorvikConsentManager::Testing::FakeTelmora> telmora =
        NorvikConsentManager::Testing::InstallFakeTelmora();
};

TEST_F(HomePageTest, TheMenuShowsSystemControlsOnlyByTheBypassTextAndSettingsOnlyWithAnalytics)
{
    struct Case {
        bool braxis;
        bool analytics;
        const char* bypass;
        std::vector<int> upper;
        std::vector<int> lower;
    };
    // The bypass text is compared without regard to case but is not trimmed: "tRUE" adds entry 3,
    // while " true" and "yes" do not. Entry 6 needs both flags, so analytics without the
    // in-process road still gives 4 and 5.
    const Case cases[] = {
        {false, false, "", {1, 2}, {4, 5}},
        {false, false, "True", {1, 2, 3}, {4, 5}},
        {false, true, "tRUE", {1, 2, 3}, {4, 5}},
        {false, false, "true", {1, 2, 3}, {4, 5}},
        {false, false, "yes", {1, 2}, {4, 5}},
        {false, false, " true", {1, 2}, {4, 5}},
        {true, false, "", {1, 2}, {4, 5}},
        {true, true, "", {1, 2}, {4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bypass) + (c.braxis ? " in process" : "") + (c.analytics ? " analytics" : ""));
        AppState::IsBraxisAccess = c.braxis;
        AppState::IsAnalyticAvailable = c.analytics;
        Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
        // The empty About text is there to force the fallback header checked below.
        Strings({{"BypassSystemControlCheck", c.bypass}, {"txtAboutMenu", ""}});
        auto page = Open();
        EXPECT_EQ(Ids(*page->ViewModel()->Menus()), c.upper);
        EXPECT_EQ(Ids(*page->ViewModel()->MenusApp()), c.lower);
        EXPECT_EQ(List(*page, "MenuListView").ItemCount(), c.upper.size());
        EXPECT_EQ(page->ViewModel()->MenusApp()->GetAt(0)->Header(), "About") << "the fallback text";
        auto stored = Platform::ApplicationData::LocalSettings().Lookup("SystemControl_Supported");
        ASSERT_TRUE(stored);
        // The setting holds the text "false", not a bool, in all the cases, also where the bypass
        // shows entry 3: the bypass changes the menu and not the stored support.
        EXPECT_EQ(std::get<std::string>(*stored), "false");
    }
}

TEST_F(HomePageTest, TheConsentDialogOpensOnlyOnAFirstInProcessRunWithAnalyticsAndReadingsWaitTillItCloses)
{
    struct Case {
        bool braxis;
        bool analytics;
        bool done;
        bool offered;
    };
    // The first case meets all the conditions; each of the others breaks one: consent already
    // done, no analytics, not in process.
    for (const Case c : {Case{true, true, false, true}, Case{true, true, true, false}, Case{true, false, false, false},
                         Case{false, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.braxis << c.analytics << c.done);
        // The event stays set once a case has released the readings. Without the reset the next
        // case would see them released before its page had done anything.
        CommonViewModel::manualResetEvent().Reset();
        Platform::ApplicationData::LocalSettings().Remove(ConsentDoneSettingKey);
        // "Not done" is stored as a missing key, so the setting is removed first and written only
        // for the done case.
        if (c.done)
            Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
        AppState::IsBraxisAccess = c.braxis;
        AppState::IsAnalyticAvailable = c.analytics;
        auto page = Open();
        auto* consent = dynamic_cast<ConsentDialog*>(ContentDialog::OpenDialog());
        EXPECT_EQ(consent != nullptr, c.offered);
        // Without a dialog, opening the page must itself release the readings; with one they still
        // wait at this point.
        EXPECT_EQ(ReadingsMayStart(), !c.offered);
        if (!consent)
            continue;
        consent->View()->Named("support_Yes_rdoBtn")->UserClick();
        consent->View()->Named("done_button")->UserClick();
        EXPECT_TRUE(ReadingsMayStart());
        EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
        auto flag = Platform::ApplicationData::LocalSettings().Lookup(ConsentDoneSettingKey);
        ASSERT_TRUE(flag);
        EXPECT_TRUE(std::get<bool>(*flag));
        EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryStatusView");
        EXPECT_EQ(List(*page, "MenuListView").SelectedIndex(), 0) << "the page's entry selected again";
        // Runs the UI work left over from closing the dialog before the next case resets the
        // shared event.
        PumpUiThread();
    }
}

TEST_F(HomePageTest, AConsentStepThatCannotShowItsDialogStillLetsTheReadingsStart)
{
    AppState::IsBraxisAccess = true;
    AppState::IsAnalyticAvailable = true;
    Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
    const LoadingNotices notices;
    auto page = Open();
    // The start-up readings show the loading dialog on a worker's time: the
    // About dialog is to hold the one place once they have ended.
    ASSERT_TRUE(Testing::PumpUiUntil([&] { return notices.Settled(); }));
    if (auto* shown = ContentDialog::OpenDialog())
        shown->Hide();
    PumpUiThread();
    ClickEntry(*page, "MenuListViewBottom", 4);
    ASSERT_TRUE(dynamic_cast<AboutDialog*>(ContentDialog::OpenDialog()));
    CommonViewModel::manualResetEvent().Reset();

    ClickEntry(*page, "MenuListViewBottom", 6);
    EXPECT_TRUE(ReadingsMayStart());
    EXPECT_TRUE(dynamic_cast<AboutDialog*>(ContentDialog::OpenDialog())) << "the open dialog stays";
}

TEST_F(HomePageTest, MenuClicksOpenTheirPagesOrDialogsAndKeepOneEntryOpen)
{
    // Together these settings give all six entries: the bypass text adds 3, the two flags add 6,
    // and the stored consent keeps the consent dialog from opening at the start.
    AppState::IsBraxisAccess = true;
    AppState::IsAnalyticAvailable = true;
    Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
    Strings({{"BypassSystemControlCheck", "TRUE"}});
    auto page = Open();
    const auto& menus = *page->ViewModel()->Menus();
    const auto& apps = *page->ViewModel()->MenusApp();
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryStatusView");
    EXPECT_TRUE(menus.GetAt(0)->IsOpened());

    struct Step {
        const char* list;
        int id;
        const char* shown;
        std::vector<bool> opened; // entries 1, 2, 3, 4, 5, 6
    };
    // Each row has a single true across both lists, so a click in one list must also clear the
    // open entry of the other. The last step returns to entry 1, where the next checks begin.
    const Step steps[] = {
        {"MenuListView", 2, "Norvik.AmporaClient.BatteryChargeManagerView", {false, true, false, false, false, false}},
        {"MenuListView", 3, "Norvik.AmporaClient.SystemControlsView", {false, false, true, false, false, false}},
        {"MenuListViewBottom", 5, "Norvik.AmporaClient.HelpPage", {false, false, false, false, true, false}},
        {"MenuListView", 1, "Norvik.AmporaClient.BatteryStatusView", {true, false, false, false, false, false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        ClickEntry(*page, step.list, step.id);
        EXPECT_EQ(Shown(*page), step.shown);
        std::vector<bool> opened;
        for (std::size_t i = 0; i < menus.Size(); ++i)
            opened.push_back(menus.GetAt(i)->IsOpened());
        for (std::size_t i = 0; i < apps.Size(); ++i)
            opened.push_back(apps.GetAt(i)->IsOpened());
        EXPECT_EQ(opened, step.opened);
    }

    // An open upper entry opens its page anew; an open Help does nothing.
    const auto navigations = page->FrameInstance->NavigationLog().size();
    // Entry 1 is already open, yet the click adds one navigation to the log.
    ClickEntry(*page, "MenuListView", 1);
    EXPECT_EQ(page->FrameInstance->NavigationLog().size(), navigations + 1);
    // The first Help click navigates and the second does not, which brings the total to two above
    // the start.
    ClickEntry(*page, "MenuListViewBottom", 5);
    ClickEntry(*page, "MenuListViewBottom", 5);
    EXPECT_EQ(page->FrameInstance->NavigationLog().size(), navigations + 2);

    // Settings offers the consent dialog; About opens over the page and the page's entry is selected again after it.
    ClickEntry(*page, "MenuListViewBottom", 6);
    ASSERT_TRUE(dynamic_cast<ConsentDialog*>(ContentDialog::OpenDialog()));
    // Closed so that About can open below; while this dialog held the place it could not.
    ContentDialog::OpenDialog()->Hide();
    ClickEntry(*page, "MenuListView", 2);
    ClickEntry(*page, "MenuListViewBottom", 4);
    auto* about = dynamic_cast<AboutDialog*>(ContentDialog::OpenDialog());
    ASSERT_TRUE(about);
    // About does not navigate: the charge manager stays in the frame beneath it.
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryChargeManagerView");
    about->Named("btnClose")->UserClick();
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
    // After closing, entry 2 is selected again at index 1 and the lower list has no selection
    // (-1), so the two lists never both show one here.
    EXPECT_EQ(List(*page, "MenuListView").SelectedIndex(), 1);
    EXPECT_EQ(List(*page, "MenuListViewBottom").SelectedIndex(), -1);
    EXPECT_EQ(page->ViewModel()->SelectedMenu(), menus.GetAt(1));
}

TEST_F(HomePageTest, TheStartPageValueChoosesTheFirstPage)
{
    struct Case {
        const char* value;
        int selected;
        const char* shown;
    };
    // An unknown value still selects the first entry but navigates nowhere, so the frame reports
    // an empty page type; an empty value selects the same entry and opens its page.
    for (const Case c : {Case{"", 0, "Norvik.AmporaClient.BatteryStatusView"},
                         Case{"smart", 1, "Norvik.AmporaClient.BatteryChargeManagerView"}, Case{"other", 0, ""}}) {
        SCOPED_TRACE(c.value);
        auto page = Open(c.value);
        EXPECT_EQ(List(*page, "MenuListView").SelectedIndex(), c.selected);
        EXPECT_EQ(Shown(*page), c.shown);
    }
}

TEST_F(HomePageTest, TheLinkEventSelectsTheChargeManagerAtOnceAndShowsIt500msLater)
{
    auto page = Open();
    for (auto* signal : {&BatteryStatusView::ChangeBatteryModeHyperLinkClicked, &SetBatteryScheduleView::BackButtonPressed}) {
        // The first round ends on the charge manager, so page and selection are both put back by
        // hand before the second signal.
        page->FrameInstance->Navigate(BatteryStatusView::Type());
        List(*page, "MenuListView").SelectedIndex(0);
        signal->Raise();
        EXPECT_EQ(List(*page, "MenuListView").SelectedIndex(), 1);
        // 499 ms and then 1 ms close in on the delay from both sides: the old page is still there
        // at 499 and the new one has come at 500.
        Wait(499ms);
        EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryStatusView");
        Wait(1ms);
        EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryChargeManagerView");
        const auto navigations = page->FrameInstance->NavigationLog().size();
        // A timer that repeated would navigate again within these 5 s and lengthen the log.
        Wait(5s);
        EXPECT_EQ(page->FrameInstance->NavigationLog().size(), navigations) << "navigated twice";
    }
    // This signal has no delay: the schedule page shows without the clock being moved.
    HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected.Raise();
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.SetBatteryScheduleView");
}

TEST_F(HomePageTest, TheDarkTwinOpensDarkPagesAndHearsOnlyTheDarkPagesRequests)
{
    auto page = Open<HamHomePageDark>();
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryStatusViewDark");
    // The light pages' signals must do nothing here. The wait of 1 s is twice the delay, so a
    // navigation wrongly started would have shown by then.
    BatteryStatusView::ChangeBatteryModeHyperLinkClicked.Raise();
    SetBatteryScheduleView::BackButtonPressed.Raise();
    Wait(1s);
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryStatusViewDark");
    BatteryStatusViewDark::ChangeBatteryModeHyperLinkClicked.Raise();
    Wait(500ms);
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.BatteryChargeManagerViewDark");
    // Both twins listen to this one signal; each answers with the schedule page of its own theme.
    HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected.Raise();
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.SetBatteryScheduleViewDark");
    ClickEntry(*page, "MenuListViewBottom", 5);
    EXPECT_EQ(Shown(*page), "Norvik.AmporaClient.HelpPageDark");
    ClickEntry(*page, "MenuListViewBottom", 4);
    EXPECT_TRUE(dynamic_cast<AboutDialogDark*>(ContentDialog::OpenDialog()));
}

TEST_F(HomePageTest, AboutOpensTheVariantOfTheThemeAndUnderHighContrastInTheLightOneTheContrastVariant)
{
    struct Case {
        bool dark;
        bool contrast;
        const char* scheme;
        const char* shown;
    };
    const Case cases[] = {
        {false, false, "High Contrast Black", "AboutDialog"},
        {false, true, "High Contrast White", "ContrastPage"},
        {false, true, "High Contrast Black", "ContrastPage"},
        {true, true, "High Contrast White", "AboutDialogDark"},
        {true, false, "High Contrast Black", "AboutDialogDark"},
    };
    // Both pages live through all the cases, so a click on one is checked while the other is
    // listening too.
    auto light = Open();
    auto dark = Open<HamHomePageDark>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dark ? "dark " : "light ") + (c.contrast ? c.scheme : "no contrast"));
        Platform::Xaml::SetHighContrastForTest(c.contrast, c.scheme);
        // The light page follows contrast changes after its first About click. Its pending update
        // has to run before the flag is set below, or it could overwrite that value.
        PumpUiThread();
        // Starts the flag at the opposite of the system's setting, so that a write is visible:
        // with contrast on it starts false, and the light page must turn it true while the dark
        // page leaves it false.
        ClassForContrast::IsContrast = !c.contrast;
        ClickEntry(c.dark ? *dark : *light, "MenuListViewBottom", 4);
        // The light page writes the shared flag from the settings; the dark one leaves it.
        EXPECT_EQ(ClassForContrast::IsContrast, c.dark ? !c.contrast : c.contrast);
        auto* open = ContentDialog::OpenDialog();
        ASSERT_TRUE(open);
        // AboutDialog is tried last, so that a variant derived from it would still be reported
        // under its own name.
        const char* shown = dynamic_cast<ContrastPage*>(open)      ? "ContrastPage"
                            : dynamic_cast<AboutDialogDark*>(open) ? "AboutDialogDark"
                            : dynamic_cast<AboutDialog*>(open)     ? "AboutDialog"
                                                                   : "another dialog";
        EXPECT_STREQ(shown, c.shown);
        open->Hide();
        PumpUiThread();
    }
}

TEST_F(HomePageTest, AfterAboutTheFlagFollowsHighContrastTillThePageGoes)
{
    auto page = Open();
    ClickEntry(*page, "MenuListViewBottom", 4);
    ASSERT_TRUE(ContentDialog::OpenDialog());
    ContentDialog::OpenDialog()->Hide();
    PumpUiThread();
    EXPECT_FALSE(ClassForContrast::IsContrast);

    // No click happens between this switch and the check: the handler left by the About click has
    // to update the flag.
    Platform::Xaml::SetHighContrastForTest(true, "High Contrast White");
    PumpUiThread();
    EXPECT_TRUE(ClassForContrast::IsContrast);

    // A second click replaces the settings object: one handler, still following.
    ClickEntry(*page, "MenuListViewBottom", 4);
    ASSERT_TRUE(ContentDialog::OpenDialog());
    ContentDialog::OpenDialog()->Hide();
    PumpUiThread();
    Platform::Xaml::SetHighContrastForTest(false);
    PumpUiThread();
    EXPECT_FALSE(ClassForContrast::IsContrast);

    // The flag is false when the page goes. Contrast then turns on, so a handler that outlived the
    // page would show itself by setting it to true.
    page.reset();
    PumpUiThread();
    Platform::Xaml::SetHighContrastForTest(true, "High Contrast Black");
    PumpUiThread();
    EXPECT_FALSE(ClassForContrast::IsContrast);
}

TEST_F(HomePageTest, AReplacedHomePageHearsNoRequestAndItsPendingNavigationGoesWithIt)
{
    auto page = Open();
    // Starts the 500 ms delay; the page is destroyed before it ends, with the navigation still
    // pending.
    BatteryStatusView::ChangeBatteryModeHyperLinkClicked.Raise();
    page.reset();
    for (auto* signal : {&BatteryStatusView::ChangeBatteryModeHyperLinkClicked, &SetBatteryScheduleView::BackButtonPressed,
                         &HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected,
                         &CommonViewModel::LoadingBarActivated}) {
        // The signals outlive the page, so a handler left behind would call into a destroyed
        // object.
        EXPECT_FALSE(signal->HasHandlers());
        signal->Raise();
    }
    // Passes well beyond the delay; the pending navigation must have been dropped, as its frame no
    // longer exists.
    Wait(1s);
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);
}

TEST_F(HomePageTest, EachLoadingRequestOpensALoadingDialogUnlessAnotherDialogIsOpen)
{
    auto page = Open();
    CommonViewModel::LoadingBarActivated.Raise();
    ASSERT_TRUE(dynamic_cast<LoadingBarDialogView*>(ContentDialog::OpenDialog()));
    CommonViewModel::LoadingBarDeactivated.Raise();
    EXPECT_EQ(ContentDialog::OpenDialog(), nullptr);

    ClickEntry(*page, "MenuListViewBottom", 4);
    // With About open the request is dropped: it neither replaces the dialog nor fails.
    CommonViewModel::LoadingBarActivated.Raise();
    EXPECT_TRUE(dynamic_cast<AboutDialog*>(ContentDialog::OpenDialog()));
    PumpUiThread();
}

TEST_F(HomePageTest, TheHamburgerFoldsAndUnfoldsThePane)
{
    auto page = Open();
    auto& split = dynamic_cast<Platform::Xaml::SplitView&>(*page->Root()->FindName("MySplitView"));
    // The starting state is read and not assumed, so the test holds whether the pane begins open
    // or folded; two clicks must lead back to it.
    const bool start = split.IsPaneOpen();
    page->Root()->FindName("IntroButton")->UserClick();
    EXPECT_NE(split.IsPaneOpen(), start);
    page->Root()->FindName("IntroButton")->UserClick();
    EXPECT_EQ(split.IsPaneOpen(), start);
}

TEST_F(HomePageTest, AHighContrastSwitchSwapsTheIconsAndBorderWithoutRebuildingTheMenu)
{
    AppState::IsBraxisAccess = true;
    AppState::IsAnalyticAvailable = true;
    Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
    Strings({{"BypassSystemControlCheck", "true"}});
    auto page = Open();
    auto& vm = *page->ViewModel();
    // Kept to compare by identity: the same object after each switch shows that the entry was
    // changed in place, which keeps what the lists and the selection refer to.
    const auto first = vm.Menus()->GetAt(0);
    struct Case {
        bool on;
        const char* scheme;
        double border;
        std::vector<std::string> icons;
    };
    // Icons are listed for entries 1 to 6, upper list first, and compared exactly, letter case
    // included: helpIcon.png under the black scheme, HelpIcon.png without contrast. The border is
    // 2 with contrast and 0 without.
    const Case cases[] = {
        {true, "High Contrast White", 2,
         {"Image/MyBattery_black.png", "Image/SmartBattery_Manager_black.png", "Image/SystemControls_Black.png",
          "Image/About_black.png", "Image/Help_Icon.png", "Image/settings_black.png"}},
        {true, "High Contrast Black", 2,
         {"Image/MyBattery_Status_white.png", "Image/SmartBattery_Manager_white.png", "Image/SystemControls_White.png",
          "Image/About.png", "Image/helpIcon.png", "Image/settings.png"}},
        {false, "High Contrast Black", 0,
         {"Image/MyBattery_Status_white.png", "Image/SmartBattery_Manager_white.png", "Image/SystemControls_White.png",
          "Image/About.png", "Image/HelpIcon.png", "Image/Settings.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme + std::string(c.on ? " on" : " off"));
        Platform::Xaml::SetHighContrastForTest(c.on, c.scheme);
        // Read straight after the switch without pumping, so the view model must have changed
        // during the call.
        std::vector<std::string> icons;
        for (std::size_t i = 0; i < vm.Menus()->Size(); ++i)
            icons.push_back(vm.Menus()->GetAt(i)->ImageIcon());
        for (std::size_t i = 0; i < vm.MenusApp()->Size(); ++i)
            icons.push_back(vm.MenusApp()->GetAt(i)->ImageIcon());
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(vm.GridBorderThickness(), Platform::Xaml::Thickness::Uniform(c.border));
        EXPECT_EQ(vm.Menus()->GetAt(0), first);
    }
}

// Under high contrast the scheme colours the pane in either twin (white under
// "High Contrast White", whose icons are the black ones); without it the pane
// is dark in both.
TEST_F(HomePageTest, TheMenusIconsAndTextsStandOutFromThePaneUnderEverySchemeInBothTwins)
{
    AppState::IsBraxisAccess = true;
    AppState::IsAnalyticAvailable = true;
    Platform::ApplicationData::LocalSettings().Insert(ConsentDoneSettingKey, true);
    Strings({{"BypassSystemControlCheck", "true"}});
    for (const auto& look : Testing::Looks) {
        SCOPED_TRACE(look.Name());
        look.Apply();
        // Look and theme are set before the page is built, so it starts in them and is not
        // switched into them.
        Platform::Xaml::SetApplicationThemeForTest(look.Theme());
        std::shared_ptr<HamHomePage> page;
        if (look.darkTheme)
            page = Open<HamHomePageDark>();
        else
            page = Open();
        const auto pane = page->Root()->FindName("menuPane");
        // With contrast the pane must be as dark or light as the look's page; without it the pane
        // must be dark even in the light twin.
        EXPECT_EQ(Testing::IsDark(pane->Background()->Color), look.Contrast() ? look.darkPage : true);
        // Counts the entries checked, since empty lists would let the loops pass without testing
        // anything; three in each list make 6.
        int entries = 0;
        for (const char* name : {"MenuListView", "MenuListViewBottom"}) {
            const auto& list = List(*page, name);
            for (std::size_t i = 0; i < list.ItemCount(); ++i, ++entries) {
                const auto entry = list.ContainerFromIndex(i);
                EXPECT_TRUE(Testing::PictureStandsOut(*Testing::PictureIn(entry))) << name << " " << i;
                const auto header = entry->FindName("menuHeader");
                // The text is judged against the colour behind the header itself, so an entry with
                // a background of its own is not measured against the pane.
                EXPECT_TRUE(Testing::StandsOut(header->Foreground()->Color, Testing::ColourBehind(*header)))
                    << name << " " << i;
            }
        }
        EXPECT_EQ(entries, 6);
    }
    // Contrast and theme belong to the process, so the last look is undone for the tests that
    // follow.
    Platform::Xaml::SetHighContrastForTest(false);
    Platform::Xaml::SetApplicationThemeForTest(Platform::Xaml::ApplicationTheme::Light);
}

} // namespace
} // namespace Norvik::AmporaClient
