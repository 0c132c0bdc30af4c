// The application's consent page: hosts the settings view, records Done under
// the local-settings key "true", keeps Escape from closing it, and swaps itself
// for a new error dialog on every error of the view. A failure while building
// is logged and leaves a page that can still be shown.
#pragma once

#include "NorvikPrivacyConsentUI/SettingsView.xaml.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string>
#include <vector>

namespace Norvik::AmporaClient {

inline constexpr std::string_view ConsentDialogMarkup = "ms-appx:///ConsentDialog.xaml";
// The local-settings key that records that the user went through the consent choices.
inline constexpr std::string_view ConsentDoneSettingKey = "true";

class ConsentDialog : public Platform::Xaml::ContentDialog {
public:
    ConsentDialog(std::string appName, std::string appVersion, std::string param);

    void OnDoneButtonClicked();
    // Posted to the window's UI thread, which shows the error when it pumps.
    void OnErrorEvent(const std::string& message);
    void OnKeyDownHandler(Platform::Xaml::Element& sender, Platform::Xaml::KeyRoutedEventArgs& e);

    // None when the view could not be built.
    NorvikPrivacyConsentUI::SettingsView* View() const { return settingView.get(); }
    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    void ShowError(const std::string& message);

    Platform::ApplicationDataContainer LocalSettings;
    std::string mParam;
    Platform::Xaml::MarkupTree markup_;
    std::unique_ptr<NorvikPrivacyConsentUI::SettingsView> settingView;
    // The page's subscriptions to the view; after it, so they go first.
    std::vector<Platform::EventToken> viewSubscriptions_;
    // Last, so it goes first: the view's handlers and posted work check it.
    std::shared_ptr<ConsentDialog*> alive_ = std::make_shared<ConsentDialog*>(this);
};

} // namespace Norvik::AmporaClient
