// The help page of the dark theme: the help page's code over its own markup.
#pragma once

#include "Norvik.AmporaClient/HelpPage.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view HelpPageDarkMarkup = "ms-appx:///HelpPageDark.xaml";

class HelpPageDark : public HelpPage {
public:
    HelpPageDark() : HelpPage(HelpPageDarkMarkup, true) {}

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<HelpPageDark>("Norvik.AmporaClient.HelpPageDark");
    }
};

} // namespace Norvik::AmporaClient
