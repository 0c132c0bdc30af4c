// The system controls page: for now its title.
#pragma once

#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view SystemControlsViewMarkup = "ms-appx:///SystemControlsView.xaml";

class SystemControlsView : public Platform::Xaml::Page {
public:
    SystemControlsView();

    static Platform::Xaml::PageType Type()
    {
        return Platform::Xaml::PageType::Of<SystemControlsView>("Norvik.AmporaClient.SystemControlsView");
    }
};

} // namespace Norvik::AmporaClient
