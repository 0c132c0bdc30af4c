// The charge manager page (dark twin): for now its title and the request it raises to the home page.
#pragma once

#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryChargeManagerViewDarkMarkup = "ms-appx:///BatteryChargeManagerViewDark.xaml";

class BatteryChargeManagerViewDark : public Platform::Xaml::Page {
public:
    BatteryChargeManagerViewDark();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryChargeManagerViewDark>("Norvik.AmporaClient.BatteryChargeManagerViewDark");
    }
};

} // namespace Norvik::AmporaClient
