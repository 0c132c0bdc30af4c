// The battery status page (dark twin): for now its title and the request it raises to the home page.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryStatusViewDarkMarkup = "ms-appx:///BatteryStatusViewDark.xaml";

class BatteryStatusViewDark : public Platform::Xaml::Page {
public:
    BatteryStatusViewDark();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryStatusViewDark>("Norvik.AmporaClient.BatteryStatusViewDark");
    }
    // Raised (sender-less) for the home page, which navigates.
    static inline Helpers::PageSignal ChangeBatteryModeHyperLinkClicked;
};

} // namespace Norvik::AmporaClient
