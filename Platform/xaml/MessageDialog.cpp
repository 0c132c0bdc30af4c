/*
 * Shows a message and optional title as a ContentDialog with a Close button, built anew on each
 * call, its result discarded.
 */
#include "Platform/xaml/MessageDialog.h"

namespace Platform::Xaml {

MessageDialog::MessageDialog(std::string content, std::string title)
    : content_(std::move(content)), title_(std::move(title))
{
}

Task<void> MessageDialog::ShowAsync()
{
    auto dialog = std::make_shared<ContentDialog>();
    auto& root = *dialog->Root();
    // An empty title leaves the property unset.
    if (!title_.empty())
        root.SetProperty("Title", title_);
    root.SetProperty("CloseButtonText", std::string("Close"));
    auto text = std::make_shared<Element>("TextBlock", "MessageDialogContent");
    text->Text(content_);
    text->SetProperty("TextWrapping", std::string("Wrap"));
    root.AddChild(std::move(text));
    // Raises here, before anything is awaited, when another dialog is open.
    auto shown = dialog->ShowAsync();
    // The dialog travels as a parameter, which the coroutine's frame keeps alive across the await;
    // a capture would die with this temporary lambda.
    return [](std::shared_ptr<ContentDialog> held, Task<ContentDialogResult> closed) -> Task<void> {
        (void)co_await std::move(closed);
        held.reset();
    }(std::move(dialog), std::move(shown));
}

} // namespace Platform::Xaml
