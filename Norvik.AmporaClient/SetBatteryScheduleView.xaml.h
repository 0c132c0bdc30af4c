// The battery schedule page: one row per weekday with a start and an end
// time picker, the threshold at which charging starts again on AC power, and
// Apply, Cancel and Restore Default. Everything it shows is its
// SetBatteryHelperViewModel's, bound in markup through the schedule's value
// converters; the code sets the texts, opens the pickers' drop-downs and
// raises the back request for the home page, which navigates.
//
// SetBatteryScheduleViewDark is the same code over its own markup, with its
// own back request. The page's handlers reach it only while it lives.
#pragma once

#include "Norvik.AmporaClient/HelperViewModels/SetBatteryHelperViewModel.h"
#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/async/Task.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <memory>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view SetBatteryScheduleViewMarkup = "ms-appx:///SetBatteryScheduleView.xaml";

class SetBatteryScheduleView : public Platform::Xaml::Page {
public:
    SetBatteryScheduleView();
    ~SetBatteryScheduleView() override;

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SetBatteryScheduleView>("Norvik.AmporaClient.SetBatteryScheduleView");
    }
    // Raised (sender-less) for the home page, which navigates.
    static inline Helpers::PageSignal BackButtonPressed;

    void OnBackButtonClick(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void ComboBox_DropDownOpened(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);
    void All_Controls_Grid_Loaded(Platform::Xaml::Element& sender, const Platform::Xaml::RoutedEventArgs& e);

    const std::shared_ptr<HelperViewModels::SetBatteryHelperViewModel>& ViewModel() const { return viewModel_; }

protected:
    SetBatteryScheduleView(std::string_view markup, const Helpers::PageSignal& backButtonPressed);

private:
    void GetResourceText();
    static Platform::Task<void> ShowMessage(std::string message);

    const Helpers::PageSignal& backButtonPressed_;
    std::shared_ptr<HelperViewModels::SetBatteryHelperViewModel> viewModel_;
};

} // namespace Norvik::AmporaClient
