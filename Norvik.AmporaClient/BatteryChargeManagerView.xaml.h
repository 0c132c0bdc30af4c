// The charge manager page: for now its title and the request it raises to the home page.
#pragma once

#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view BatteryChargeManagerViewMarkup = "ms-appx:///BatteryChargeManagerView.xaml";

class BatteryChargeManagerView : public Platform::Xaml::Page {
public:
    BatteryChargeManagerView();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<BatteryChargeManagerView>("Norvik.AmporaClient.BatteryChargeManagerView");
    }
};

} // namespace Norvik::AmporaClient
