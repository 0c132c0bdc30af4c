/*
 * Runs the home page's menu: two lists whose clicks, together with signals from the feature pages,
 * decide what the inner frame shows. The constructor loads the twin's markup, subscribes to the
 * signals and either offers the consent dialog or releases the waiting readings at once;
 * Page_Loaded then picks the first entry and page. Selecting an entry only changes its style, so
 * code that wants another page must also call Navigate. Dialogs run as coroutines that check the
 * page's lifetime before they put the menu selection back.
 */
#include "Norvik.AmporaClient/HamHomePage.xaml.h"

#include "Norvik.AmporaClient/AboutDialog.xaml.h"
#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"
#include "Norvik.AmporaClient/ConsentDialog.xaml.h"
#include "Norvik.AmporaClient/ContrastPage.xaml.h"
#include "Norvik.AmporaClient/HelpPage.xaml.h"
#include "Norvik.AmporaClient/HelperViewModels/BatteryChargeHelperViewModel.h"
#include "Norvik.AmporaClient/Helpers/AppVersion.h"
#include "Norvik.AmporaClient/LoadingBarDialogView.xaml.h"
#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"
#include "Norvik.AmporaClient/SystemControlsView.xaml.h"
#include "Norvik.AmporaClient/UserControlTemplates/AccessibleListView.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/async/Task.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/SplitView.h"
#include "Platform/xaml/Window.h"

namespace Norvik::AmporaClient {

using Model::MenuList;
using Platform::Xaml::BoundValue;
using Platform::Xaml::Element;
using Platform::Xaml::ListView;
using ViewModel::CommonViewModel;

namespace {

// Gives null both for a bound value that is not an object and for an object that is not a menu
// entry, so callers test one result for both cases.
std::shared_ptr<MenuList> EntryOf(const BoundValue& item)
{
    if (auto* object = std::get_if<std::shared_ptr<Platform::Xaml::ObservableObject>>(&item))
        return std::dynamic_pointer_cast<MenuList>(*object);
    return nullptr;
}

// Compares by identity, not by content. The entry must not be null, because a null would match any
// item that is no menu entry.
bool Contains(const ListView& list, const std::shared_ptr<MenuList>& entry)
{
    for (const auto& item : list.Items())
        if (EntryOf(item) == entry)
            return true;
    return false;
}

// Clears the opened marks, which lets an entry of the bottom list react to a click again.
void CloseAll(const ListView& list)
{
    for (const auto& item : list.Items())
        if (auto entry = EntryOf(item))
            entry->IsOpened(false);
}

// Shows the dialog until it closes; the dialog is let go on the next UI turn,
// as its own handler may still be running when it resumes this.
Platform::Task<void> ShowUntilClosed(std::shared_ptr<Platform::Xaml::ContentDialog> dialog)
{
    co_await dialog->ShowAsync();
    static_cast<void>(Platform::Xaml::Window::Dispatcher()->Post([dialog] {}));
}

Platform::Task<void> StartValidation()
{
    co_await AmporaClientLibrary::ViewModel::CommonViewModel::ValidateAmpora();
}

} // namespace

HamHomePage::HamHomePage(std::string pageValue) : HamHomePage(std::move(pageValue), LightTwin()) {}

// The parameter has another name than the member pageValue, which is filled further down. The twin
// is stored first, as the markup, signals and pages below all come from it.
HamHomePage::HamHomePage(std::string value, Twin twin)
    : twin_(std::move(twin)), LocalSettings(Platform::ApplicationData::LocalSettings())
{
    {
        // The object is needed only for this call and is gone at the end of the block; the consent
        // test below reads the AppState flags, not the returned value.
        AmporaClientLibrary::ViewModel::CommonViewModel common;
        static_cast<void>(common.CheckIfBraxisAvailable());
    }
    // Not awaited, so the page is built while the validation goes on.
    Platform::FireAndForget(StartValidation(), "The home page's validation");

    // The names must match those in the markup, for both twins, as the markup finds its handlers
    // and the custom list by them.
    InitializeComponent(twin_.markup, "Resources",
                        {{"Page_Loaded", Handler(&HamHomePage::Page_Loaded)},
                         {"IntroButton_Click", Handler(&HamHomePage::IntroButton_Click)},
                         {"MenuListView_ItemClick", Handler(&HamHomePage::MenuListView_ItemClick)},
                         {"MenuListViewBottom_ItemClick", Handler(&HamHomePage::MenuListViewBottom_ItemClick)},
                         {"MenuListView_SelectionChanged", Handler(&HamHomePage::MenuListView_SelectionChanged)}},
                        {{"local:AccessibleListView", [](const std::string& name) {
                              return std::make_shared<UserControlTemplates::AccessibleListView>(name);
                          }}});
    pageValue = std::move(value);
    viewModel_ = std::make_shared<ViewModel::HomeViewModel>();
    Root()->DataContext(viewModel_);
    // A plain pointer that owns nothing. It is null if the named element is not a frame, and
    // Navigate then does nothing.
    FrameInstance = dynamic_cast<Platform::Xaml::Frame*>(Named("frame").get());

    // These callbacks use the page without a lifetime check; that holds because their tokens are
    // members and are released when the page goes.
    subscriptions_.push_back(twin_.scheduleBack->Add([this] { NavigateBackToChargeManager(); }));
    subscriptions_.push_back(HelperViewModels::BatteryChargeHelperViewModel::ChargeSchedulerSelected.Add(
        [this] { NavigateToBatterySchedulePage(); }));
    subscriptions_.push_back(CommonViewModel::LoadingBarActivated.Add([this] { NavigateToLoadingBarDialog(); }));
    subscriptions_.push_back(twin_.changeBatteryMode->Add([this] { NavigateBackToChargeManager(); }));

    const auto done = LocalSettings.Lookup(ConsentDoneSettingKey);
    // Only a stored true counts as done; a missing value or one of another type leads to the
    // dialog again.
    const bool consentDone = done && std::holds_alternative<bool>(*done) && std::get<bool>(*done);
    // When no dialog is due, the event must be set here, or the readings waiting on it would not
    // start.
    if (AppState::IsBraxisAccess && AppState::IsAnalyticAvailable && !consentDone)
        PrivacyConsent();
    else
        CommonViewModel::manualResetEvent().Set();
}

HamHomePage::~HamHomePage() = default;

// Looked up at each call; a named element of another type throws std::bad_cast.
ListView& HamHomePage::MenuListView() const { return dynamic_cast<ListView&>(*Named("MenuListView")); }
ListView& HamHomePage::MenuListViewBottom() const { return dynamic_cast<ListView&>(*Named("MenuListViewBottom")); }

void HamHomePage::Navigate(const Platform::Xaml::PageType& type)
{
    if (FrameInstance)
        FrameInstance->Navigate(type);
}

void HamHomePage::PrivacyConsent()
{
    // The lambda captures nothing on purpose: it is gone when this method returns, while its
    // coroutine runs on. What the coroutine needs is passed as parameters, which are copied into
    // its frame.
    auto consent = [](std::weak_ptr<void> alive, HamHomePage* self) -> Platform::Task<void> {
        try {
            auto dialog = std::make_shared<ConsentDialog>("Norvik Ampora", Helpers::AppVersion::GetAppVersion(), "");
            co_await ShowUntilClosed(dialog);
        } catch (...) {
            // The dialog could not be made or shown (another one is open): the step ends here.
        }
        // On every path: the readings must not wait for a step that is over.
        CommonViewModel::manualResetEvent().Set();
        // The page may have been replaced while the dialog was open; the selection is put back
        // only if it still exists.
        if (auto keep = alive.lock())
            self->ChangeSelectionInHamburgerMenu();
    };
    Platform::FireAndForget(consent(Lifetime(), this), "The home page's consent step");
}

// An empty value opens the first entry and "smart" the second; any other text selects nothing and
// leaves the frame as it is.
void HamHomePage::Page_Loaded(Element&, const Platform::Xaml::RoutedEventArgs&)
{
    if (pageValue.empty()) {
        // Deselected first, so that the selection styles reach the first entry.
        MenuListView().SelectedIndex(-1);
        // The selection handler only sets styles, so the page is opened by the separate call
        // below.
        MenuListView().SelectedIndex(0);
        Navigate(twin_.batteryStatus);
    } else if (pageValue == "smart") {
        MenuListView().SelectedIndex(1);
        Navigate(twin_.chargeManager);
    }
}

void HamHomePage::IntroButton_Click(Element&, const Platform::Xaml::RoutedEventArgs&)
{
    // The cast throws if the named element is not a split view.
    auto& split = dynamic_cast<Platform::Xaml::SplitView&>(*Named("MySplitView"));
    split.IsPaneOpen(!split.IsPaneOpen());
}

void HamHomePage::MenuListView_SelectionChanged(Element& sender, const Platform::Xaml::SelectionChangedEventArgs& e)
{
    auto* list = dynamic_cast<ListView*>(&sender);
    if (!list)
        return;
    // Looked up once for the whole change; if a style is missing, the containers keep the one they
    // have.
    const auto selected = Resources().StyleOf("MenuListTemplate_Selected");
    const auto unselected = Resources().StyleOf("MenuListTemplateUnSelected");
    // An item may have no container, for example when the list has not built one, and is then
    // skipped.
    for (const auto& item : e.AddedItems)
        if (auto container = list->ContainerFromItem(item); container && selected)
            container->Style(selected);
    for (const auto& item : e.RemovedItems)
        if (auto container = list->ContainerFromItem(item); container && unselected)
            container->Style(unselected);
}

void HamHomePage::MenuListView_ItemClick(Element&, const Platform::Xaml::ItemClickEventArgs& e)
{
    auto entry = EntryOf(e.ClickedItem);
    if (!entry)
        return;
    // The two lists act as one menu, so a click in this one clears the marks and the selection of
    // the other.
    CloseAll(MenuListViewBottom());
    MenuListViewBottom().SelectedIndex(-1);
    // There is no test for an entry already opened, so clicking it again navigates again. An
    // unknown number opens nothing, though the bottom list has been cleared by then.
    switch (entry->Id()) {
    case 1:
        entry->IsOpened(true);
        Navigate(twin_.batteryStatus);
        break;
    case 2:
        entry->IsOpened(true);
        Navigate(twin_.chargeManager);
        break;
    case 3:
        entry->IsOpened(true);
        Navigate(twin_.systemControls);
        break;
    default: break;
    }
}

void HamHomePage::MenuListViewBottom_ItemClick(Element&, const Platform::Xaml::ItemClickEventArgs& e)
{
    auto entry = EntryOf(e.ClickedItem);
    if (!entry)
        return;
    // Done before the opened test, so the top list loses its selection even when the click leads
    // nowhere.
    CloseAll(MenuListView());
    MenuListView().SelectedIndex(-1);
    // A second click on an open help entry does nothing until a click in the top list has cleared
    // its mark.
    if (entry->IsOpened())
        return;
    // Only help is marked as opened. The entries 4 and 6 show dialogs and stay unmarked, so each
    // click can open them again.
    switch (entry->Id()) {
    case 4: About_Click(); break;
    case 5:
        entry->IsOpened(true);
        Navigate(twin_.help);
        break;
    case 6: Settings_Click(); break;
    default: break;
    }
}

void HamHomePage::About_Click()
{
    // Without captures, for the same reason as in PrivacyConsent: the coroutine outlasts the
    // lambda, so dialog, lifetime and page come as parameters.
    auto about = [](std::shared_ptr<Platform::Xaml::ContentDialog> dialog, std::weak_ptr<void> alive,
                    HamHomePage* self) -> Platform::Task<void> {
        co_await ShowUntilClosed(std::move(dialog));
        if (auto keep = alive.lock())
            self->ChangeSelectionInHamburgerMenu();
    };
    bool contrast = false;
    if (twin_.aboutLooksAtContrast) {
        // A new settings object at each click; the one before goes, and its handler with it.
        contrastChanged_.Reset();
        // Kept in a member after the click, so that changes of contrast still arrive while the
        // dialog is open.
        contrastSettings_ = std::make_unique<Platform::Xaml::AccessibilitySettings>();
        contrastChanged_ = contrastSettings_->HighContrastChanged().Add(
            [this](Platform::Xaml::AccessibilitySettings& sender) { OnHighContrastChanged(sender); });
        // Called by hand because the event reports only later changes, while the flag is read on
        // the next line.
        OnHighContrastChanged(*contrastSettings_);
        contrast = ClassForContrast::IsContrast;
    }
    // The dialog is made here, before the coroutine starts. A twin that does not look at contrast
    // passes false.
    Platform::Xaml::RunAsyncHandler(about(twin_.about(contrast), Lifetime(), this), "The About dialog");
}

void HamHomePage::OnHighContrastChanged(Platform::Xaml::AccessibilitySettings& sender)
{
    // The flag is static, so the last change reported to any home page stands for all of them.
    ClassForContrast::IsContrast = sender.HighContrast();
}

void HamHomePage::Settings_Click()
{
    // Opens the same dialog as the first run, whether or not consent was given before; without
    // both flags the click has no effect.
    if (AppState::IsBraxisAccess && AppState::IsAnalyticAvailable)
        PrivacyConsent();
}

void HamHomePage::ChangeSelectionInHamburgerMenu()
{
    // The entry to return to after a dialog comes from the view model; without one the selection
    // stays as it is.
    const auto fallback = viewModel_->fallbackSelection;
    if (!fallback)
        return;
    // The entry belongs to one of the two lists, and one found in neither changes nothing. Setting
    // the selection restyles the menu but does not navigate, so the page under the dialog stays.
    if (Contains(MenuListViewBottom(), fallback)) {
        MenuListViewBottom().SelectedItem(Platform::Xaml::ToBound(fallback));
    } else if (Contains(MenuListView(), fallback)) {
        // Clears the dialog's own entry, so that the menu does not show a selection in both lists.
        MenuListViewBottom().SelectedIndex(-1);
        MenuListView().SelectedItem(Platform::Xaml::ToBound(fallback));
    }
}

void HamHomePage::NavigateBackToChargeManager()
{
    // The menu moves to the charge manager at once, while the page itself follows when the 500 ms
    // timer ticks.
    MenuListView().SelectedIndex(1);
    // The page's own timer: a page that goes takes the pending navigation with it.
    if (!chargeManagerDelay_) {
        // Made at the first request and used again for later ones, so the tick handler is added
        // just once.
        chargeManagerDelay_ = std::make_unique<Platform::DispatcherTimer>(Platform::Xaml::Window::Dispatcher());
        chargeManagerDelay_->Interval(ChargeManagerDelay);
        chargeManagerDue_ = chargeManagerDelay_->Tick.Add([this](Platform::DispatcherTimer& timer) {
            // The timer would go on ticking, so it is stopped first and each start gives one
            // navigation.
            timer.Stop();
            Navigate(twin_.chargeManager);
        });
    }
    chargeManagerDelay_->Start();
}

// Leaves the menu selection alone, as the schedule page has no entry of its own among those the
// clicks handle.
void HamHomePage::NavigateToBatterySchedulePage() { Navigate(twin_.batterySchedule); }

void HamHomePage::NavigateToLoadingBarDialog()
{
    // Uses nothing of the page, so it needs no lifetime and may go on after the page is replaced.
    auto loading = []() -> Platform::Task<void> {
        try {
            co_await ShowUntilClosed(std::make_shared<LoadingBarDialogView>());
        } catch (...) {
            // Another dialog is open: the loading dialog is simply not shown.
        }
    };
    Platform::FireAndForget(loading(), "The loading dialog");
}

HamHomePage::Twin HamHomePage::LightTwin()
{
    // The values are matched to the fields of Twin by position. The five page types share one
    // type, and so do the two signals, so a swapped pair would compile and open or hear the wrong
    // page.
    return {HamHomePageMarkup,
            BatteryStatusView::Type(),
            BatteryChargeManagerView::Type(),
            SystemControlsView::Type(),
            SetBatteryScheduleView::Type(),
            HelpPage::Type(),
            &BatteryStatusView::ChangeBatteryModeHyperLinkClicked,
            &SetBatteryScheduleView::BackButtonPressed,
            [](bool highContrast) -> std::shared_ptr<Platform::Xaml::ContentDialog> {
                // Chosen at each click, as the function runs anew each time. The true at the end
                // of the list is what makes About_Click read the contrast state; with false this
                // branch would not be reached.
                if (highContrast)
                    return std::make_shared<ContrastPage>();
                return std::make_shared<AboutDialog>();
            },
            true};
}

} // namespace Norvik::AmporaClient
