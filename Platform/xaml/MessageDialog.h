// A message dialog (MessageDialog): a text, a title when given, and one
// "Close" button. ShowAsync shows it over the window as a content dialog (so
// the browser form shows it as its overlay) and completes when the user closes
// it; the dialog lives until then even when the caller lets go of it. While
// another dialog is open, ShowAsync raises HResultError
// E_ASYNC_OPERATION_NOT_STARTED and nothing is shown.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/xaml/ContentDialog.h"

#include <memory>
#include <string>

namespace Platform::Xaml {

class MessageDialog {
public:
    explicit MessageDialog(std::string content, std::string title = {});

    const std::string& Content() const { return content_; }
    const std::string& Title() const { return title_; }

    Task<void> ShowAsync();

private:
    std::string content_;
    std::string title_;
};

} // namespace Platform::Xaml
