// The battery status page of the dark theme: the page's code over its own
// markup, whose theme dictionaries make its charge-level card black in the
// dark application theme, unless high contrast is on and the scheme colours it.
#pragma once

#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryStatusViewDarkMarkup = "ms-appx:///BatteryStatusViewDark.xaml";

class BatteryStatusViewDark : public BatteryStatusView {
public:
    BatteryStatusViewDark() : BatteryStatusView(BatteryStatusViewDarkMarkup, ChangeBatteryModeHyperLinkClicked) {}

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryStatusViewDark>("Norvik.AmporaClient.BatteryStatusViewDark");
    }
    // Raised (sender-less) for the dark home page.
    static inline Helpers::PageSignal ChangeBatteryModeHyperLinkClicked;
};

} // namespace Norvik::AmporaClient
