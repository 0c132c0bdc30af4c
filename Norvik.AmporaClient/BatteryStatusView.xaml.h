// The battery status page: for now its title and the request it raises to the home page.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryStatusViewMarkup = "ms-appx:///BatteryStatusView.xaml";

class BatteryStatusView : public Platform::Xaml::Page {
public:
    BatteryStatusView();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryStatusView>("Norvik.AmporaClient.BatteryStatusView");
    }
    // Raised (sender-less) for the home page, which navigates.
    static inline Helpers::PageSignal ChangeBatteryModeHyperLinkClicked;
};

} // namespace Norvik::AmporaClient
