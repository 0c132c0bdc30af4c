// The component's entry points for a host: the consent dialog after checking
// that a session starts and a consent can be read, or the read-error dialog.
// Each returned operation completes when the dialog it shows closes.
#pragma once

#include "NorvikConsentManager/ConsentAPIManager.h"
#include "Platform/async/Task.h"
#include "Platform/xaml/ContentDialog.h"

#include <memory>
#include <string>

namespace NorvikPrivacyConsentUI {

class NorvikPrivacyConsentUI {
public:
    // While another dialog is open: None at once, one log line, nothing shown.
    Platform::Task<Platform::Xaml::ContentDialogResult> ShowConsentUI(std::string appName, std::string appVersion,
                                                                      std::string param);
    // A failure goes to the caller.
    Platform::Task<Platform::Xaml::ContentDialogResult> ShowError(std::string param);

private:
    std::unique_ptr<NorvikConsentManager::ConsentAPIManager> mConsentMgr;
};

} // namespace NorvikPrivacyConsentUI
