// The component's consent dialog: hosts the settings view, closes on Done, and
// on the view's first error closes and opens the error dialog instead (once in
// its life). A failure while building is logged and leaves a dialog that can
// still be shown.
#pragma once

#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"
#include "NorvikPrivacyConsentUI/SettingsView.xaml.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string>
#include <vector>

namespace NorvikPrivacyConsentUI {

inline constexpr std::string_view ConsentDialogMarkup = "ms-appx:///NorvikPrivacyConsentUI/ConsentDialog.xaml";

class ConsentDialog : public Platform::Xaml::ContentDialog {
public:
    ConsentDialog(std::string appName, std::string appVersion, std::string param);

    void OnDoneButtonClicked();
    // Posted to the window's UI thread, which shows the error when it pumps.
    void OnErrorEvent(const std::string& message);

    // None when the view could not be built.
    SettingsView* View() const { return view_.get(); }
    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    void ShowError(const std::string& message);

    std::string mParam;
    std::shared_ptr<ErrorDialog> errorDialog;
    Platform::Xaml::MarkupTree markup_;
    std::unique_ptr<SettingsView> view_;
    // The dialog's subscriptions to the view; after it, so they go first.
    std::vector<Platform::EventToken> viewSubscriptions_;
    // Last, so it goes first: the view's handlers and posted work check it.
    std::shared_ptr<ConsentDialog*> alive_ = std::make_shared<ConsentDialog*>(this);
};

} // namespace NorvikPrivacyConsentUI
