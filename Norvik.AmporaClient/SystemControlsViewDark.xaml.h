// The system controls page (dark twin): for now its title.
#pragma once

#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view SystemControlsViewDarkMarkup = "ms-appx:///SystemControlsViewDark.xaml";

class SystemControlsViewDark : public Platform::Xaml::Page {
public:
    SystemControlsViewDark();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SystemControlsViewDark>("Norvik.AmporaClient.SystemControlsViewDark");
    }
};

} // namespace Norvik::AmporaClient
