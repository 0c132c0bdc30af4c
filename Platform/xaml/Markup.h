// Loads a page's or dialog's markup ("ms-appx:///Component/Name.xaml") into a
// tree of elements:
// - element types, x:Name, literal properties read by their kind
//   (PropertyValue.h), attached ones by their full name ("Canvas.Left",
//   "AutomationProperties.AutomationId"), and the text inside a Run or a
//   TextBlock (inside a Paragraph, Span or Hyperlink it becomes a Run);
// - x:Uid texts (Text, Content, Header) from the component's string resources;
// - {StaticResource Key} and {ThemeResource Key}: styles (their setters
//   apply), brushes, colours, data templates and plain values, looked up in
//   the file's resources (every "<Type.Resources>" of it), then in the running
//   application's (Application.h); {x:Null} leaves a property unset. What a
//   {ThemeResource} sets, on an element or in a style's setter, is looked up
//   there again when the high-contrast setting changes (ThemeRefresh.h),
//   except a list's ItemTemplate and ItemContainerStyle;
// - {Binding ...} (Binding.h), kept also as "<Property>.Binding" with the path;
// - the handlers named for Click, Checked, Unchecked, Loaded, PointerPressed,
//   PointerEntered, PointerExited, GotFocus, LostFocus, ValueChanged (a
//   slider), SelectionChanged and ItemClick (a list), connected to the page's
//   handlers; Command="{Binding ...}" with CommandParameter on what is clicked;
// - event triggers (<Interaction.Behaviors>, Element.h) that run bound commands;
// - list items, item templates (<ListView.ItemTemplate>), item container
//   styles, and a split view's <SplitView.Pane> and <SplitView.Content>.
// Controls the stand-in knows are made as their classes (ListView, Slider,
// SplitView, Frame, ProgressRing, Image, ListViewItem, ToolTip, the last
// from <ToolTipService.ToolTip> becoming its element's child); a page's own element
// classes ("local:AccessibleListView") come from the types it passes, and so
// do its value converters ("<local:InverseConverter x:Key="K"/>" among the
// resources, named by bindings' Converter={StaticResource K}).
// A markup error (no file, broken XML, too deep, unknown resource, handler
// or binding form, a value its property cannot take) raises MarkupError.
#pragma once

#include "Platform/xaml/Color.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/MarkupError.h"
#include "Platform/xaml/ResourceDictionary.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Platform::Xaml {

// A page's handler for an event named in markup: it takes the sender, or the
// sender and the event's arguments (SelectionChangedEventArgs for
// SelectionChanged, ItemClickEventArgs for ItemClick, RangeBaseValueChangedEventArgs
// for ValueChanged, TeachingTipClosingEventArgs for Closing, RoutedEventArgs for the rest).
class MarkupHandler {
public:
    MarkupHandler() = default;
    template <class F>
        requires std::invocable<F&, Element&, const RoutedEventArgs&>
    MarkupHandler(F handler) : call_(std::move(handler))
    {
    }
    template <class F>
        requires(std::invocable<F&, Element&> && !std::invocable<F&, Element&, const RoutedEventArgs&>)
    MarkupHandler(F handler) : call_([handler = std::move(handler)](Element& sender, const RoutedEventArgs&) mutable {
        handler(sender);
    })
    {
    }

    void operator()(Element& sender, const RoutedEventArgs& args) const
    {
        if (call_)
            call_(sender, args);
    }
    void operator()(Element& sender) const { (*this)(sender, RoutedEventArgs{}); }

private:
    std::function<void(Element&, const RoutedEventArgs&)> call_;
};

using MarkupHandlers = std::map<std::string, MarkupHandler, std::less<>>;

// Makes one element of a page's own class, given its x:Name.
using ElementFactory = std::function<std::shared_ptr<Element>(const std::string& name)>;
// By the markup's name of the class, with or without its prefix ("local:AccessibleListView" or "AccessibleListView").
using ElementTypes = std::map<std::string, ElementFactory, std::less<>>;

struct MarkupTree {
    std::shared_ptr<Element> root;
    ResourceDictionary resources;

    // The named element; raises MarkupError when the markup has none.
    std::shared_ptr<Element> Named(std::string_view name) const;
};

MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers);
MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                      const ElementTypes& types);
MarkupTree LoadMarkup(std::string_view appxUri, std::string_view resourceMap, const MarkupHandlers& handlers,
                      const ElementTypes& types, const ConverterTypes& converters);

// The application's markup ("ms-appx:///App.xaml", its root an <Application>):
// its RequestedTheme, when it names one, and its resources.
struct ApplicationMarkup {
    std::optional<ApplicationTheme> RequestedTheme;
    std::shared_ptr<ResourceDictionary> Resources;
};
ApplicationMarkup LoadApplicationMarkup(std::string_view appxUri);

} // namespace Platform::Xaml
