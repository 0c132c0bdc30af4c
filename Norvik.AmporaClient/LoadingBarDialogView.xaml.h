// The modal loading dialog: a progress ring and the view model's text. Made
// by the home page for each loading request; hides itself at the next
// LoadingBarDeactivated, and hears nothing more once gone.
#pragma once

#include "Norvik.AmporaClient/ViewModel/LoadingBarDialogViewModel.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view LoadingBarDialogMarkup = "ms-appx:///LoadingBarDialogView.xaml";

class LoadingBarDialogView : public Platform::Xaml::ContentDialog {
public:
    LoadingBarDialogView();

    void LoadingBarDialog_Loaded();
    void CloseLoadingBarDialog();

    const std::shared_ptr<ViewModel::LoadingBarDialogViewModel>& ViewModel() const { return viewModel_; }
    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    // Destroyed in reverse: the subscription first, then `alive_`, which the
    // markup's handler checks.
    std::shared_ptr<ViewModel::LoadingBarDialogViewModel> viewModel_;
    Platform::Xaml::MarkupTree markup_;
    std::shared_ptr<LoadingBarDialogView*> alive_ = std::make_shared<LoadingBarDialogView*>(this);
    Platform::EventToken deactivated_;
};

} // namespace Norvik::AmporaClient
