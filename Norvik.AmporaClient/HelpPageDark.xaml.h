// The help page (dark twin): for now its title.
#pragma once

#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view HelpPageDarkMarkup = "ms-appx:///HelpPageDark.xaml";

class HelpPageDark : public Platform::Xaml::Page {
public:
    HelpPageDark();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<HelpPageDark>("Norvik.AmporaClient.HelpPageDark");
    }
};

} // namespace Norvik::AmporaClient
