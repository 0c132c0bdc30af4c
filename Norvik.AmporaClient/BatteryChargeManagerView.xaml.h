// The charge manager page: its texts, its view model (which decides
// everything shown, HelperViewModels/BatteryChargeHelperViewModel.h) and the
// learn-more tooltip, placed and sized by the window's width and the display
// edges it touches, open for 15 seconds after the link gains focus. The dark
// twin (BatteryChargeManagerViewDark) is this code over its own markup.
//
// UI thread only. The tooltip waits and the window's size hook go with the page.
#pragma once

#include "Norvik.AmporaClient/HelperViewModels/BatteryChargeHelperViewModel.h"
#include "Platform/async/DispatcherTimer.h"
#include "Platform/core/Clock.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryChargeManagerViewMarkup = "ms-appx:///BatteryChargeManagerView.xaml";

class BatteryChargeManagerView : public Platform::Xaml::Page {
public:
    static constexpr Platform::Milliseconds ToolTipOpenTime{15000};
    // At most this wide the window gives the tooltip a fixed width; the tooltip goes right from the second.
    static constexpr double NarrowWindowWidth = 710;
    static constexpr double RightPlacementWidth = 890;

    BatteryChargeManagerView();
    ~BatteryChargeManagerView() override;

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryChargeManagerView>("Norvik.AmporaClient.BatteryChargeManagerView");
    }

    const std::shared_ptr<HelperViewModels::BatteryChargeHelperViewModel>& ViewModel() const { return viewModel_; }
    // The library's view model, which markup may set; the page never reads it.
    std::shared_ptr<AmporaClientLibrary::ViewModel::BatteryChargeViewModel> BatteryChargeViewModel;

    void LearnMoreText_GotFocus(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& args);
    void LearnMoreText_LostFocus(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& args);
    void Page_SizeChanged();
    void UpdateToolTipBasedOnWindow();
    // Places and opens the tooltip; a wait of ToolTipOpenTime closes it.
    void ToolTipAdjustment();

protected:
    BatteryChargeManagerView(std::string_view markup, bool darkTwin);

private:
    void GetResourceText();

    bool darkTwin_;
    std::shared_ptr<HelperViewModels::BatteryChargeHelperViewModel> viewModel_;
    // One wait per focus gain; an earlier one may close a tip a later focus opened.
    std::vector<std::unique_ptr<Platform::DispatcherTimer>> toolTipWaits_;
    std::vector<Platform::EventToken> toolTipTicks_;
    Platform::EventToken sizeChanged_;
};

} // namespace Norvik::AmporaClient
