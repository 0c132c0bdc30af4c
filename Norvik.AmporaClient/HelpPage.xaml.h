// The help page: for now its title.
#pragma once

#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view HelpPageMarkup = "ms-appx:///HelpPage.xaml";

class HelpPage : public Platform::Xaml::Page {
public:
    HelpPage();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<HelpPage>("Norvik.AmporaClient.HelpPage");
    }
};

} // namespace Norvik::AmporaClient
