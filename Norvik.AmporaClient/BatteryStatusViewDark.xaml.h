// The battery status page of the dark theme: the page's code over its own
// markup; in the dark application theme its charge-level card is black,
// unless high contrast is on and the scheme colours it.
#pragma once

#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryStatusViewDarkMarkup = "ms-appx:///BatteryStatusViewDark.xaml";

class BatteryStatusViewDark : public BatteryStatusView {
public:
    BatteryStatusViewDark() : BatteryStatusView(BatteryStatusViewDarkMarkup, ChangeBatteryModeHyperLinkClicked, true) {}

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryStatusViewDark>("Norvik.AmporaClient.BatteryStatusViewDark");
    }
    // Raised (sender-less) for the dark home page.
    static inline Helpers::PageSignal ChangeBatteryModeHyperLinkClicked;
};

} // namespace Norvik::AmporaClient
