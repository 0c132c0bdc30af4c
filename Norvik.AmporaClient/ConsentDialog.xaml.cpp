#include "Norvik.AmporaClient/ConsentDialog.xaml.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/xaml/Window.h"

namespace Norvik::AmporaClient {
namespace {

void LogFailure(std::string_view prefix)
{
    NorvikConsentManager::Logger::Instance().LogError(
        std::string(prefix) + NorvikConsentManager::FailureMessage(std::current_exception()));
}

// Builds, shows and holds one error dialog until it closes; the page is not touched.
Platform::Task<void> ShowErrorDialog(std::string message, std::string param)
{
    try {
        auto dialog = std::make_shared<NorvikPrivacyConsentUI::ErrorDialog>(std::move(message), std::move(param));
        co_await dialog->ShowAsync();
    } catch (...) {
        LogFailure("Error in OnErrorEvent - ");
    }
}

} // namespace

ConsentDialog::ConsentDialog(std::string appName, std::string appVersion, std::string param)
    : LocalSettings(Platform::ApplicationData::LocalSettings())
{
    try {
        mParam = std::move(param);
        markup_ = Platform::Xaml::LoadMarkup(ConsentDialogMarkup, "Resources", {});
        Root(markup_.root);
        settingView = std::make_unique<NorvikPrivacyConsentUI::SettingsView>(false, std::move(appName),
                                                                             std::move(appVersion), mParam);
        std::weak_ptr<ConsentDialog*> alive = alive_;
        viewSubscriptions_.push_back(settingView->DoneButtonClicked.Add([alive] {
            if (auto self = alive.lock())
                (*self)->OnDoneButtonClicked();
        }));
        viewSubscriptions_.push_back(settingView->ErrorEvent.Add([alive](const std::string& message) {
            if (auto self = alive.lock())
                (*self)->OnErrorEvent(message);
        }));
        viewSubscriptions_.push_back(settingView->KeyDown().Add(
            [alive](Platform::Xaml::Element& sender, Platform::Xaml::KeyRoutedEventArgs& e) {
                if (auto self = alive.lock())
                    (*self)->OnKeyDownHandler(sender, e);
            }));
        markup_.Named("settingsGrid")->AddChild(settingView->Root());
        Root()->Width(Platform::Xaml::Window::Bounds().Width);
    } catch (...) {
        LogFailure("Error in ConsentDialog constructor - ");
    }
}

void ConsentDialog::OnDoneButtonClicked()
{
    // Hiding resumes the host, which may let this page go: the store is kept apart.
    auto settings = LocalSettings;
    Hide();
    settings.Insert(ConsentDoneSettingKey, true);
}

void ConsentDialog::OnKeyDownHandler(Platform::Xaml::Element&, Platform::Xaml::KeyRoutedEventArgs& e)
{
    if (e.Key == Platform::Xaml::VirtualKey::Escape)
        e.Handled = true;
}

void ConsentDialog::OnErrorEvent(const std::string& message)
{
    std::weak_ptr<ConsentDialog*> alive = alive_;
    // A stopped UI thread shows nothing more, so the error has nowhere to go.
    static_cast<void>(Platform::Xaml::Window::Dispatcher()->Post([alive, message] {
        if (auto self = alive.lock())
            (*self)->ShowError(message);
    }));
}

void ConsentDialog::ShowError(const std::string& message)
{
    auto param = mParam;
    // Hiding resumes the host, which may let this page go: nothing of it is used afterwards.
    Hide();
    FireAndForget(ShowErrorDialog(message, std::move(param)), "Showing the consent error dialog");
}

} // namespace Norvik::AmporaClient
