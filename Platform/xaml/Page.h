// A page: the code-behind object of one markup file, owning the element tree
// it loaded (Root) and shown by a frame. Its markup handlers reach it only
// while it lives (Handler), so elements a host keeps longer call nothing.
// A page that is its own data context gives its root itself without owning
// (UseAsOwnDataContext).
#pragma once

#include "Platform/xaml/Element.h"
#include "Platform/xaml/Markup.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Xaml {

class Frame;
class ObservableObject;

enum class NavigationMode { New, Back, Forward, Refresh };

struct NavigationEventArgs {
    std::string SourcePageType;
    std::optional<std::string> Parameter;
    NavigationMode Mode = NavigationMode::New;
};

class Page {
public:
    Page();
    virtual ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The markup's root; an empty Page element until InitializeComponent.
    const std::shared_ptr<Element>& Root() const { return markup_.root; }
    // Raises MarkupError when the markup has no such element.
    std::shared_ptr<Element> Named(std::string_view name) const { return markup_.Named(name); }
    const ResourceDictionary& Resources() const { return markup_.resources; }
    // The frame showing the page, if any.
    Xaml::Frame* Frame() const;

    virtual void OnNavigatedTo(const NavigationEventArgs&) {}
    virtual void OnNavigatedFrom(const NavigationEventArgs&) {}

protected:
    void InitializeComponent(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                             const ElementTypes& types = {});
    // With the value converters its resources make.
    void InitializeComponent(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                             const ElementTypes& types, const ConverterTypes& converters);
    // A markup handler that calls `method` of this page while the page lives.
    // A method may take the event's own arguments (ItemClickEventArgs,
    // SelectionChangedEventArgs, ...); it is called only with arguments of that kind.
    template <class P, class Args>
        requires std::derived_from<Args, RoutedEventArgs>
    MarkupHandler Handler(void (P::*method)(Element& sender, const Args& args))
    {
        return [alive = std::weak_ptr<void>(alive_), self = static_cast<P*>(this), method](
                   Element& sender, const RoutedEventArgs& args) {
            if (!alive.lock())
                return;
            if (auto* typed = dynamic_cast<const Args*>(&args))
                (self->*method)(sender, *typed);
        };
    }
    void UseAsOwnDataContext(ObservableObject& self) { Root()->DataContext(self, alive_); }
    std::weak_ptr<void> Lifetime() const { return alive_; }

private:
    friend class Frame;
    MarkupTree markup_;
    std::weak_ptr<Element> frameElement_;
    Xaml::Frame* frame_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Platform::Xaml
