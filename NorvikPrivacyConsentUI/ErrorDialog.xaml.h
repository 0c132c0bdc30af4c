// The consent screens' error dialog: one message and an OK button, in the
// host's theme colours or high-contrast styles. Built once; a failure while
// building is logged and leaves a dialog that can still be shown.
#pragma once

#include "NorvikPrivacyConsentUI/Common/AppThemeManager.h"
#include "NorvikPrivacyConsentUI/ErrorDialogViewModel.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string>

namespace NorvikPrivacyConsentUI {

inline constexpr std::string_view ErrorDialogMarkup = "ms-appx:///NorvikPrivacyConsentUI/ErrorDialog.xaml";

class ErrorDialog : public Platform::Xaml::ContentDialog {
public:
    ErrorDialog(std::string errorMessage, std::string param);

    void OnErrorCloseBtn();
    void initializeUIStyles();

    const std::shared_ptr<ErrorDialogViewModel>& ViewModel() const { return mErrorDialogVM; }
    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    std::unique_ptr<Common::AppThemeManager> mAppThemeManager;
    std::shared_ptr<ErrorDialogViewModel> mErrorDialogVM;
    Platform::Xaml::MarkupTree markup_;
    std::shared_ptr<Platform::Xaml::Element> errorMsg, ok_button;
};

} // namespace NorvikPrivacyConsentUI
