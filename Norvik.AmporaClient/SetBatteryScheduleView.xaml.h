// The battery schedule page: for now its title and the request it raises to the home page.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view SetBatteryScheduleViewMarkup = "ms-appx:///SetBatteryScheduleView.xaml";

class SetBatteryScheduleView : public Platform::Xaml::Page {
public:
    SetBatteryScheduleView();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SetBatteryScheduleView>("Norvik.AmporaClient.SetBatteryScheduleView");
    }
    // Raised (sender-less) for the home page, which navigates.
    static inline Helpers::PageSignal BackButtonPressed;
};

} // namespace Norvik::AmporaClient
