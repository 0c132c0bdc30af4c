// The home page: a split view whose pane holds the hamburger menu (two
// accessible lists over the HomeViewModel) and whose content is the frame
// that shows one feature page at a time. It offers the consent dialog once on
// a first in-process run with analytics (the battery readings wait on
// CommonViewModel::manualResetEvent until that step is over, failed or not
// needed), opens a loading dialog for each LoadingBarActivated, and moves
// between the pages on menu clicks and the pages' requests. About and the
// privacy settings open as dialogs over the current page.
//
// HamHomePageDark is the same code over its own markup, opening the dark
// twin of every page. The page's subscriptions and its delayed navigation go
// with it, so a replaced home page hears and does nothing more.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Norvik.AmporaClient/ViewModel/HomeViewModel.h"
#include "Platform/async/DispatcherTimer.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Frame.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::AmporaClient {

inline constexpr std::string_view HamHomePageMarkup = "ms-appx:///HamHomePage.xaml";

class HamHomePage : public Platform::Xaml::Page {
public:
    // The splash page passes the empty text; "smart" opens the charge manager.
    explicit HamHomePage(std::string pageValue);
    ~HamHomePage() override;

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<HamHomePage>("Norvik.AmporaClient.HamHomePage");
    }

    static constexpr Platform::Milliseconds ChargeManagerDelay{500};

    void Page_Loaded(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void IntroButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void MenuListView_ItemClick(Platform::Xaml::Element& sender, const Platform::Xaml::ItemClickEventArgs& e);
    void MenuListViewBottom_ItemClick(Platform::Xaml::Element& sender, const Platform::Xaml::ItemClickEventArgs& e);
    void MenuListView_SelectionChanged(Platform::Xaml::Element& sender,
                                       const Platform::Xaml::SelectionChangedEventArgs& e);
    void NavigateBackToChargeManager();
    void NavigateToBatterySchedulePage();
    void NavigateToLoadingBarDialog();
    void ChangeSelectionInHamburgerMenu();

    const std::shared_ptr<ViewModel::HomeViewModel>& ViewModel() const { return viewModel_; }
    std::string pageValue;
    Platform::Xaml::Frame* FrameInstance = nullptr;

protected:
    // What differs between the twins: the markup, the pages opened, the
    // pages' signals heard and the About dialog.
    struct Twin {
        std::string_view markup;
        Platform::Xaml::PageType batteryStatus, chargeManager, systemControls, batterySchedule, help;
        Helpers::PageSignal* changeBatteryMode;
        Helpers::PageSignal* scheduleBack;
        // The About dialog for the contrast state, which only the light twin looks at.
        std::function<std::shared_ptr<Platform::Xaml::ContentDialog>(bool highContrast)> about;
        bool aboutLooksAtContrast;
    };
    HamHomePage(std::string pageValue, Twin twin);

private:
    static Twin LightTwin();
    void PrivacyConsent();
    void About_Click();
    void OnHighContrastChanged(Platform::Xaml::AccessibilitySettings& sender);
    void Settings_Click();
    void Navigate(const Platform::Xaml::PageType& type);
    Platform::Xaml::ListView& MenuListView() const;
    Platform::Xaml::ListView& MenuListViewBottom() const;

    Twin twin_;
    Platform::ApplicationDataContainer LocalSettings;
    std::shared_ptr<ViewModel::HomeViewModel> viewModel_;
    std::unique_ptr<Platform::DispatcherTimer> chargeManagerDelay_;
    // The settings the last About click looked at.
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> contrastSettings_;
    // Last, so they go first: nothing reaches a page that is going.
    Platform::EventToken chargeManagerDue_;
    Platform::EventToken contrastChanged_;
    std::vector<Platform::EventToken> subscriptions_;
};

} // namespace Norvik::AmporaClient
