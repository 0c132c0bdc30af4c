/*
 * Runs the host's request from check to closed dialog: a session must start and a consent must be
 * readable before the consent dialog opens, otherwise the error dialog opens with the same
 * parameter. Both dialogs go through Show(), which starts them and hands ownership to
 * UntilClosed() until they close.
 */
#include "NorvikPrivacyConsentUI/NorvikPrivacyConsentUI.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "NorvikPrivacyConsentUI/ConsentDialog.xaml.h"
#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/xaml/Window.h"

namespace NorvikPrivacyConsentUI {
namespace {

using Platform::Xaml::ContentDialogResult;

// Keeps the dialog alive while it is shown. Its release waits for the UI
// thread's next turn, since closing runs inside the dialog's own handlers.
template <class Dialog>
Platform::Task<ContentDialogResult> UntilClosed(std::shared_ptr<Dialog> dialog,
                                                Platform::Task<ContentDialogResult> shown)
{
    auto result = co_await std::move(shown);
    // A refused post releases the dialog here and now, which is all it is for.
    static_cast<void>(Platform::Xaml::Window::Dispatcher()->Post([held = std::move(dialog)] {}));
    co_return result;
}

template <class Dialog>
Platform::Task<ContentDialogResult> Show(std::shared_ptr<Dialog> dialog)
{
    // Started in its own statement, because argument order is unspecified and the move could empty
    // the pointer first. A throw from here goes straight to the caller's handlers.
    auto shown = dialog->ShowAsync();
    return UntilClosed(std::move(dialog), std::move(shown));
}

void LogShowConsentUIFailure()
{
    NorvikConsentManager::Logger::Instance().LogError(
        "Error in ShowConsentUI - " + NorvikConsentManager::FailureMessage(std::current_exception()));
}

} // namespace

Platform::Task<ContentDialogResult> NorvikPrivacyConsentUI::ShowConsentUI(std::string appName, std::string appVersion,
                                                                          std::string param)
{
    try {
        mConsentMgr = std::make_unique<NorvikConsentManager::ConsentAPIManager>(appName, appVersion);
        if (!mConsentMgr->InitializeAnalyticSession())
            return ShowError(param);
        // The consent is read here only as a test; its value is dropped, and the settings view
        // reads it again through its own manager.
        if (!mConsentMgr->GetConsent())
            return ShowError(param);
        return Show(std::make_shared<ConsentDialog>(std::move(appName), std::move(appVersion), param));
    } catch (const Platform::HResultError& error) {
        LogShowConsentUIFailure();
        // An error dialog would meet the same dialog that is already open, so the host gets a
        // finished None; other failures go on to ShowError() below.
        if (error.Code() == Platform::Xaml::E_ASYNC_OPERATION_NOT_STARTED)
            return Platform::Task<ContentDialogResult>::FromResult(ContentDialogResult::None);
    } catch (...) {
        LogShowConsentUIFailure();
    }
    return ShowError(param);
}

Platform::Task<ContentDialogResult> NorvikPrivacyConsentUI::ShowError(std::string param)
{
    return Show(std::make_shared<ErrorDialog>(Common::Util::GetResource("ErrorGetConsent/Text"), std::move(param)));
}

} // namespace NorvikPrivacyConsentUI
