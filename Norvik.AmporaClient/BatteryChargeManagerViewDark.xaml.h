// The charge manager page of the dark theme: the page's code over its own
// markup, which gives the minimize option's texts itself.
#pragma once

#include "Norvik.AmporaClient/BatteryChargeManagerView.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryChargeManagerViewDarkMarkup = "ms-appx:///BatteryChargeManagerViewDark.xaml";

class BatteryChargeManagerViewDark : public BatteryChargeManagerView {
public:
    BatteryChargeManagerViewDark() : BatteryChargeManagerView(BatteryChargeManagerViewDarkMarkup, true) {}

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryChargeManagerViewDark>("Norvik.AmporaClient.BatteryChargeManagerViewDark");
    }
};

} // namespace Norvik::AmporaClient
