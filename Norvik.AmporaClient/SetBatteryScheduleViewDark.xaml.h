// The battery schedule page (dark twin): for now its title and the request it raises to the home page.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view SetBatteryScheduleViewDarkMarkup = "ms-appx:///SetBatteryScheduleViewDark.xaml";

class SetBatteryScheduleViewDark : public Platform::Xaml::Page {
public:
    SetBatteryScheduleViewDark();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SetBatteryScheduleViewDark>("Norvik.AmporaClient.SetBatteryScheduleViewDark");
    }
    // Raised (sender-less) for the home page, which navigates.
    static inline Helpers::PageSignal BackButtonPressed;
};

} // namespace Norvik::AmporaClient
