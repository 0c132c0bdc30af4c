/*
 * Hosts the settings view inside a content dialog and answers its two events: Done hides the
 * dialog, and an error is posted to the UI thread, where the dialog hides and an error dialog
 * takes its place. Callbacks reach the dialog through a weak reference to alive_, so an event or
 * posted call that comes after its destruction does nothing.
 */
#include "NorvikPrivacyConsentUI/ConsentDialog.xaml.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/xaml/Window.h"

namespace NorvikPrivacyConsentUI {
namespace {

// Call only from a catch block: the message comes from std::current_exception().
void LogFailure(std::string_view prefix)
{
    NorvikConsentManager::Logger::Instance().LogError(
        std::string(prefix) + NorvikConsentManager::FailureMessage(std::current_exception()));
}

// Holds the error dialog until it closes; nothing of the consent dialog is touched.
Platform::Task<void> ShowAndWait(std::shared_ptr<ErrorDialog> dialog)
{
    try {
        co_await dialog->ShowAsync();
    } catch (...) {
        LogFailure("Error in OnErrorEvent - ");
    }
}

} // namespace

ConsentDialog::ConsentDialog(std::string appName, std::string appVersion, std::string param)
{
    try {
        mParam = std::move(param);
        markup_ = Platform::Xaml::LoadMarkup(ConsentDialogMarkup, Common::ResourceMapName, {});
        Root(markup_.root);
        Root()->Style("ContentDialogStyle");
        Common::Util::CheckForLocaleOverride();
        std::weak_ptr<ConsentDialog*> alive = alive_;
        // The error callback can run while the view is still under construction, so it must not
        // rely on view_ being set.
        view_ = std::make_unique<SettingsView>(false, std::move(appName), std::move(appVersion), mParam,
                                               [alive](const std::string& message) {
                                                   if (auto self = alive.lock())
                                                       (*self)->OnErrorEvent(message);
                                               });
        viewSubscriptions_.push_back(view_->DoneButtonClicked.Add([alive] {
            if (auto self = alive.lock())
                (*self)->OnDoneButtonClicked();
        }));
        markup_.Named("settingsGrid")->AddChild(view_->Root());
        Root()->Width(Platform::Xaml::Window::Bounds().Width);
    } catch (...) {
        LogFailure("Error in ConsentDialog constructor - ");
    }
}

void ConsentDialog::OnDoneButtonClicked() { Hide(); }

void ConsentDialog::OnErrorEvent(const std::string& message)
{
    // Posting puts off Hide() until the UI thread's next turn, so an error raised during the
    // view's construction does not close a dialog that is still being built.
    std::weak_ptr<ConsentDialog*> alive = alive_;
    // A stopped UI thread shows nothing more, so the error has nowhere to go.
    static_cast<void>(Platform::Xaml::Window::Dispatcher()->Post([alive, message] {
        if (auto self = alive.lock())
            (*self)->ShowError(message);
    }));
}

void ConsentDialog::ShowError(const std::string& message)
{
    try {
        // toShow is set only for the first error and is a local, so it survives Hide() destroying
        // this object; a later error finds errorDialog filled and just hides.
        std::shared_ptr<ErrorDialog> toShow;
        if (!errorDialog) {
            errorDialog = std::make_shared<ErrorDialog>(message, mParam);
            toShow = errorDialog;
        }
        // Hiding resumes the host, which may let this dialog go: nothing of it is used afterwards.
        Hide();
        if (toShow)
            FireAndForget(ShowAndWait(std::move(toShow)), "Showing the consent error dialog");
    } catch (...) {
        LogFailure("Error in OnErrorEvent - ");
    }
}

} // namespace NorvikPrivacyConsentUI
