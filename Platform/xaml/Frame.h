// A frame (Frame): shows one page at a time and keeps where it has been.
// Navigate makes a page of the type with the parameter, puts it in as the
// frame's one child and records the page it leaves on the back stack (and
// clears the forward stack); GoBack and GoForward make the page of the entry
// anew. A page that cannot be made raises NavigationFailed; when no handler
// marks it handled the error reaches the caller, and a handler's own error
// reaches the caller too. Every attempt is kept in the navigation log.
//
// GetNavigationState writes the back stack, the current page and the forward
// stack with their text parameters; SetNavigationState reads such a text
// (from a file that may be damaged: anything else raises
// std::invalid_argument and leaves the frame as it was) and shows its current
// page anew. Page types are found by name among those the frame has shown or
// was given (RegisterPageType), then the running application's.
#pragma once

#include "Platform/xaml/Element.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/PageType.h"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Xaml {

struct PageStackEntry {
    std::string SourcePageType;
    std::optional<std::string> Parameter;
    friend bool operator==(const PageStackEntry&, const PageStackEntry&) = default;
};

struct NavigationFailedEventArgs {
    std::string SourcePageType;
    std::exception_ptr Exception;
    bool Handled = false;
};

struct NavigationRecord {
    std::string SourcePageType;
    std::optional<std::string> Parameter;
    NavigationMode Mode = NavigationMode::New;
    bool Succeeded = false;
};

class Frame : public Element {
public:
    explicit Frame(std::string name = {});
    ~Frame() override;

    // False when the page could not be made and a handler marked that handled.
    bool Navigate(const PageType& type, std::optional<std::string> parameter = std::nullopt);
    bool CanGoBack() const { return !back_.empty(); }
    bool CanGoForward() const { return !forward_.empty(); }
    bool GoBack();
    bool GoForward();

    // Shows a page without navigating: the stacks stay, and there is no current entry.
    void ContentPage(std::shared_ptr<Page> page);
    const std::shared_ptr<Page>& ContentPage() const { return page_; }
    // Empty when the page was put in without navigating.
    std::string CurrentSourcePageType() const { return current_ ? current_->SourcePageType : std::string(); }

    const std::vector<PageStackEntry>& BackStack() const { return back_; }
    const std::vector<PageStackEntry>& ForwardStack() const { return forward_; }
    std::size_t BackStackDepth() const { return back_.size(); }

    std::string GetNavigationState() const;
    void SetNavigationState(std::string_view state);

    void RegisterPageType(PageType type);

    EventSource<Frame&, NavigationFailedEventArgs&> NavigationFailed;
    EventSource<Frame&, const NavigationEventArgs&> Navigated;
    const std::vector<NavigationRecord>& NavigationLog() const { return log_; }

private:
    std::optional<PageType> FindType(std::string_view name) const;
    // The new page, or none when making it failed and that was handled.
    std::shared_ptr<Page> MakePage(const PageType& type, const std::optional<std::string>& parameter,
                                   NavigationMode mode);
    void Show(std::shared_ptr<Page> page, PageStackEntry entry, NavigationMode mode);

    std::shared_ptr<Page> page_;
    std::optional<PageStackEntry> current_;
    std::vector<PageStackEntry> back_;
    std::vector<PageStackEntry> forward_;
    std::map<std::string, PageType, std::less<>> types_;
    std::vector<NavigationRecord> log_;
};

} // namespace Platform::Xaml
