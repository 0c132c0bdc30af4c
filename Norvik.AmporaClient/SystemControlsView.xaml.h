// The system controls page: the device-mode cards, the OLED power-saving
// switch and their tips, all bound to its own SystemControlHelperViewModel.
// The page sets its texts, lets the shadow fall from the raised cards, opens
// and closes the tips and scales the switch with the system's text size.
//
// SystemControlsViewDark is the same code over its own markup. The text-size
// hook and the scaling posted for it go with the page.
#pragma once

#include "Norvik.AmporaClient/HelperViewModels/SystemControlHelperViewModel.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"
#include "Platform/xaml/TeachingTip.h"
#include "Platform/xaml/UISettings.h"

#include <memory>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view SystemControlsViewMarkup = "ms-appx:///SystemControlsView.xaml";

class SystemControlsView : public Platform::Xaml::Page {
public:
    SystemControlsView();
    ~SystemControlsView() override;

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SystemControlsView>("Norvik.AmporaClient.SystemControlsView");
    }

    // The Z by which the cards rise above the shadow's receiver.
    static constexpr double RaisedZ = 32;

    void OnNavigatedTo(const Platform::Xaml::NavigationEventArgs& e) override;
    void OnTextScaleFactorChanged(Platform::Xaml::UISettings& sender);
    // Posted to the page's dispatcher; the switch scales from its markup size.
    void UpdateScaleFactor(double factor);

    void OLEDTeachingTipButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void OLEDclosebtn_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void PerformanceModeTeachingTipButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void QuietModeTeachingTipButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void CoolModeTeachingTipButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void VeyraModeTeachingTipButton_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void Performanceclosebtn_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void Quietclosebtn_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void Coolclosebtn_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void Veyraclosebtn_Click(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void PerformanceTeachingTip_Closing(Platform::Xaml::Element& sender,
                                        const Platform::Xaml::TeachingTipClosingEventArgs& e);
    void QuietTeachingTip_Closing(Platform::Xaml::Element& sender, const Platform::Xaml::TeachingTipClosingEventArgs& e);
    void CoolTeachingTip_Closing(Platform::Xaml::Element& sender, const Platform::Xaml::TeachingTipClosingEventArgs& e);
    void VeyraTeachingTip_Closing(Platform::Xaml::Element& sender, const Platform::Xaml::TeachingTipClosingEventArgs& e);

    const std::shared_ptr<HelperViewModels::SystemControlHelperViewModel>& ViewModel() const { return viewModel_; }

protected:
    explicit SystemControlsView(std::string_view markup);

private:
    void GetResourceText();
    Platform::Xaml::TeachingTip& Tip(std::string_view name) const;
    void OpenModeTip(std::string_view name);
    void CloseTip(std::string_view name);

    std::shared_ptr<HelperViewModels::SystemControlHelperViewModel> viewModel_;
    std::unique_ptr<Platform::Xaml::UISettings> _uiSettings;
    // The switch's size as the markup gives it.
    double switchWidth_ = 0;
    double switchHeight_ = 0;
    // Last, so it goes first.
    Platform::EventToken textScaleChanged_;
};

} // namespace Norvik::AmporaClient
