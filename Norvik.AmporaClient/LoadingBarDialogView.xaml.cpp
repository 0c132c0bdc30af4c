/*
 * Builds the loading dialog from its markup, binds a fresh view model to it and hides it when
 * LoadingBarDeactivated is raised. The progress ring is not made in the constructor but added in
 * code once the markup reports that it has loaded.
 */
#include "Norvik.AmporaClient/LoadingBarDialogView.xaml.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Platform/xaml/ProgressRing.h"

namespace Norvik::AmporaClient {

LoadingBarDialogView::LoadingBarDialogView()
{
    // The handler holds only a weak reference, so a load event that comes after the dialog's
    // destruction finds no owner and does nothing.
    std::weak_ptr<LoadingBarDialogView*> alive = alive_;
    Platform::Xaml::MarkupHandlers handlers{{"LoadingBarDialog_Loaded", [alive](Platform::Xaml::Element&) {
                                                 if (auto self = alive.lock())
                                                     (*self)->LoadingBarDialog_Loaded();
                                             }}};
    markup_ = Platform::Xaml::LoadMarkup(LoadingBarDialogMarkup, "Resources", handlers);
    viewModel_ = std::make_shared<ViewModel::LoadingBarDialogViewModel>();
    markup_.root->DataContext(viewModel_);
    Root(markup_.root);
    // This callback captures a plain this, so it depends on the token member ending the
    // subscription together with the dialog.
    deactivated_ = ViewModel::CommonViewModel::LoadingBarDeactivated.Add([this] { CloseLoadingBarDialog(); });
    markup_.root->FlowDirection(Helpers::ResourceHandler::Instance().GetLayoutDirection());
}

void LoadingBarDialogView::LoadingBarDialog_Loaded()
{
    auto ring = std::make_shared<Platform::Xaml::ProgressRing>();
    ring->IsActive(true);
    ring->Width(80);
    ring->Height(80);
    ring->Visibility(Platform::Xaml::Visibility::Visible);
    markup_.Named("loadingGrid")->AddChild(ring);
}

void LoadingBarDialogView::CloseLoadingBarDialog() { Hide(); }

} // namespace Norvik::AmporaClient
