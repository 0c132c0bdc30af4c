/*
 * Opens and closes a dialog by pairing a pending task with the window's single openDialog slot.
 * ShowAsync fills both and Close, which hiding, the buttons and the destructor all reach, empties
 * both and then completes the task. Both methods take the window's mutex before the dialog's own;
 * the reverse order in either could deadlock.
 */
#include "Platform/xaml/ContentDialog.h"

#include "Platform/winrt/HResultError.h"
#include "Platform/xaml/WindowState.h"

namespace Platform::Xaml {

ContentDialog::ContentDialog() : root_(std::make_shared<Element>("ContentDialog")) {}

ContentDialog::~ContentDialog()
{
    // A dialog destroyed while open completes its task with None and gives up the window's slot,
    // which would otherwise go on pointing at it.
    Close(ContentDialogResult::None);
}

Task<ContentDialogResult> ContentDialog::ShowAsync()
{
    Task<ContentDialogResult> shown;
    {
        auto& window = WindowStateOfProcess();
        std::lock_guard windowLock(window.mutex);
        if (window.openDialog)
            throw HResultError(E_ASYNC_OPERATION_NOT_STARTED, "Only a single ContentDialog can be open at any time.");
        std::lock_guard lock(mutex_);
        window.openDialog = this;
        pending_.emplace();
        shown = pending_->GetTask();
    }
    NoteTreeChanged();
    // Outside the locks: a Loaded handler may build on the dialog or close it.
    if (auto root = root_)
        root->RaiseLoaded();
    return shown;
}

void ContentDialog::Root(std::shared_ptr<Element> root)
{
    root_ = std::move(root);
    if (IsOpen())
        NoteTreeChanged();
}

void ContentDialog::Hide() { Close(ContentDialogResult::None); }

bool ContentDialog::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return pending_.has_value();
}

void ContentDialog::Close(ContentDialogResult result)
{
    std::optional<TaskCompletionSource<ContentDialogResult>> pending;
    {
        auto& window = WindowStateOfProcess();
        std::lock_guard windowLock(window.mutex);
        std::lock_guard lock(mutex_);
        if (!pending_)
            return;
        // Taken out under the locks, so of two closers just the first completes the task. A
        // moved-from optional still has a value, hence the reset, without which IsOpen would stay
        // true.
        pending = std::move(pending_);
        pending_.reset();
        if (window.openDialog == this)
            window.openDialog = nullptr;
    }
    if (auto root = root_)
        root->MarkUnloaded();
    NoteTreeChanged();
    // The awaiting host resumes here, outside the locks.
    pending->SetResult(result);
}

void ContentDialog::PressKey(VirtualKey key, Element* focus)
{
    Element& from = focus ? *focus : *root_;
    if (!from.PressKey(key) && key == VirtualKey::Escape)
        Hide();
}

ContentDialog* ContentDialog::OpenDialog()
{
    auto& window = WindowStateOfProcess();
    std::lock_guard lock(window.mutex);
    return window.openDialog;
}

} // namespace Platform::Xaml
