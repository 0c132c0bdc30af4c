// A content dialog: a tree of elements shown over the window. ShowAsync opens
// it and completes when it is hidden; while another dialog is open in the
// window, ShowAsync raises HResultError 0x80000019 and nothing is shown.
// Escape that no element of the dialog handles closes it with None.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/WinTypes.h"
#include "Platform/xaml/Element.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Platform::Xaml {

enum class ContentDialogResult { None = 0, Primary = 1, Secondary = 2 };

// The platform's code for an operation started while another dialog is open.
inline constexpr HRESULT E_ASYNC_OPERATION_NOT_STARTED = MakeHResult(0x80000019u);

class ContentDialog {
public:
    ContentDialog();
    virtual ~ContentDialog();
    ContentDialog(const ContentDialog&) = delete;
    ContentDialog& operator=(const ContentDialog&) = delete;

    // The dialog's own element (type ContentDialog); its content goes below it.
    const std::shared_ptr<Element>& Root() const { return root_; }
    void Root(std::shared_ptr<Element> root);

    Task<ContentDialogResult> ShowAsync();
    // Closes the dialog (result None); nothing when it isn't open.
    void Hide();
    bool IsOpen() const;

    // As the user.
    void PressPrimaryButton() { Close(ContentDialogResult::Primary); }
    void PressSecondaryButton() { Close(ContentDialogResult::Secondary); }
    // Key-down from `focus` (an element of this dialog, or the root when null).
    void PressKey(VirtualKey key, Element* focus = nullptr);

    // The dialog open in the window, if any.
    static ContentDialog* OpenDialog();

private:
    void Close(ContentDialogResult result);

    std::shared_ptr<Element> root_;
    mutable std::mutex mutex_;
    std::optional<TaskCompletionSource<ContentDialogResult>> pending_;
};

} // namespace Platform::Xaml
