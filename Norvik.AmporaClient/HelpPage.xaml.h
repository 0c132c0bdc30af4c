// The help page: titled paragraphs on the battery features, their texts
// filled from the resources, with the help icon and border of its view model
// (ViewModel/HelpPageViewModel.h). The dark twin (HelpPageDark) is this code
// over its own markup, which gives the let-Norvik paragraph itself.
#pragma once

#include "Norvik.AmporaClient/ViewModel/HelpPageViewModel.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <memory>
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

    const std::shared_ptr<ViewModel::HelpPageViewModel>& ViewModel() const { return viewModel_; }

protected:
    HelpPage(std::string_view markup, bool darkTwin);

private:
    void GetResourceText();

    bool darkTwin_;
    std::shared_ptr<ViewModel::HelpPageViewModel> viewModel_;
};

} // namespace Norvik::AmporaClient
