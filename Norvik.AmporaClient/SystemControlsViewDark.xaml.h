// The system controls page of the dark theme: the same code over its own markup.
#pragma once

#include "Norvik.AmporaClient/SystemControlsView.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view SystemControlsViewDarkMarkup = "ms-appx:///SystemControlsViewDark.xaml";

class SystemControlsViewDark : public SystemControlsView {
public:
    SystemControlsViewDark() : SystemControlsView(SystemControlsViewDarkMarkup) {}

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SystemControlsViewDark>("Norvik.AmporaClient.SystemControlsViewDark");
    }
};

} // namespace Norvik::AmporaClient
