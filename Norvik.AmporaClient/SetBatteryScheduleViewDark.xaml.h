// The battery schedule page of the dark theme: the page's code over its own
// markup, with its own back request.
#pragma once

#include "Norvik.AmporaClient/SetBatteryScheduleView.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view SetBatteryScheduleViewDarkMarkup = "ms-appx:///SetBatteryScheduleViewDark.xaml";

class SetBatteryScheduleViewDark : public SetBatteryScheduleView {
public:
    SetBatteryScheduleViewDark();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SetBatteryScheduleViewDark>("Norvik.AmporaClient.SetBatteryScheduleViewDark");
    }
    // Raised (sender-less) for the dark home page, which navigates.
    static inline Helpers::PageSignal BackButtonPressed;
};

} // namespace Norvik::AmporaClient
