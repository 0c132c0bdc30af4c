// The home page of the dark theme: the home page's code over its own markup,
// opening the dark twin of every page and listening to their requests.
#pragma once

#include "Norvik.AmporaClient/HamHomePage.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view HamHomePageDarkMarkup = "ms-appx:///HamHomePageDark.xaml";

class HamHomePageDark : public HamHomePage {
public:
    explicit HamHomePageDark(std::string pageValue);

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<HamHomePageDark>("Norvik.AmporaClient.HamHomePageDark");
    }
};

} // namespace Norvik::AmporaClient
