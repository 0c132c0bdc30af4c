// The About dialog: the application's name, version and copyright with a
// battery picture, and two buttons that close it. Its pictures come from its
// view model (ViewModel/AboutDialogViewModel.h). AboutDialogDark (dark theme)
// and ContrastPage (the light home page's under high contrast) are this code
// over their own markup.
#pragma once

#include "Norvik.AmporaClient/ViewModel/AboutDialogViewModel.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view AboutDialogMarkup = "ms-appx:///AboutDialog.xaml";

class AboutDialog : public Platform::Xaml::ContentDialog {
public:
    AboutDialog();

    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }
    const std::shared_ptr<ViewModel::AboutDialogViewModel>& ViewModel() const { return viewModel_; }

    void btnClose_Click();
    void btnCancel_Click();

protected:
    // `dialogName`: the markup's dialog element, which the buttons hide.
    AboutDialog(std::string_view markup, std::string dialogName);

private:
    void GetResourceText();

    Platform::Xaml::MarkupTree markup_;
    std::string dialogName_;
    std::shared_ptr<ViewModel::AboutDialogViewModel> viewModel_;
    // Last, so it goes first: the markup's handlers check it.
    std::shared_ptr<AboutDialog*> alive_ = std::make_shared<AboutDialog*>(this);
};

} // namespace Norvik::AmporaClient
