// One element of a headless XAML tree: its type, its x:Name, a bag of named
// properties, its children and the events a page handles (Click, Checked,
// Unchecked, KeyDown, Loaded, the pointer's and the focus's). Tests and the
// browser form act as the user through UserClick, UserSet, UserPointer,
// UserFocus and PressKey.
//
// Commands: a "Command" bound to a view model's command (Command.h) runs on
// each click with the element's "CommandParameter" when it can execute; an
// event trigger of the markup runs its bound command on its event the same
// way (RunBoundCommand).
//
// Properties a page reads back: Text, Content, Visibility, IsEnabled, Opacity,
// IsChecked, Foreground, Background, BorderBrush, Style (a resource key),
// FlowDirection, TextWrapping, TextDecorations, NavigateUri, Width, Height,
// attached ones by their full name ("Canvas.Left", "AutomationProperties.Name");
// a text block's or link's runs are Inlines. Properties() lists every value
// set, on the element or through its style. Values from {ThemeResource} and
// a style's themed setters are read again when the theme changes
// (RefreshThemeResources, ThemeRefresh.h).
//
// Beyond the bag an element holds object values by name (a list item as
// "Content", a list's "ItemsSource" and "SelectedItem"), its data context,
// inherited by the elements below it, and its bindings (Binding.h). Every
// change of a value raises PropertyChanged with its name; every change of a
// value, the runs or the children raises the window's TreeChanged (Window.h).
//
// An error that escapes a handler of something the user did, or of Loaded,
// goes to the application's UnhandledException; when no application marks
// it handled it reaches the caller.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/Binding.h"
#include "Platform/xaml/BoundValue.h"
#include "Platform/xaml/Color.h"
#include "Platform/xaml/PropertyValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Platform::Xaml {

class AutomationPeer;
class ObservableObject;
class Style;

enum class VirtualKey { None, Enter, Escape, Space, Tab };

enum class PointerAction { Pressed, Entered, Exited };

struct KeyRoutedEventArgs {
    VirtualKey Key = VirtualKey::None;
    bool Handled = false;
};

// Base of the arguments markup handlers receive; Click, Checked and Loaded pass this one.
struct RoutedEventArgs {
    virtual ~RoutedEventArgs() = default;
};

class Element : public std::enable_shared_from_this<Element> {
public:
    explicit Element(std::string type, std::string name = {});
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& Type() const { return type_; }
    const std::string& Name() const { return name_; }

    // The bag: the element's own value, else its style's.
    void SetProperty(std::string_view property, PropertyValue value);
    const PropertyValue* Property(std::string_view property) const;
    void ClearProperty(std::string_view property);
    std::vector<std::pair<std::string, PropertyValue>> Properties() const;

    // Values of any kind by name, as bindings move them: objects and lists
    // are held as such, anything else goes to the bag as the property's kind
    // reads it (nothing clears it).
    virtual BoundValue GetValue(std::string_view property) const;
    void SetValue(std::string_view property, const BoundValue& value);

    // Typed views of the bag.
    std::string Text() const { return StringOr("Text", ""); }
    void Text(std::string_view text) { SetProperty("Text", std::string(text)); }
    std::string Content() const { return StringOr("Content", ""); }
    void Content(std::string_view content) { SetProperty("Content", std::string(content)); }
    Xaml::Visibility Visibility() const;
    void Visibility(Xaml::Visibility value);
    bool IsEnabled() const;
    void IsEnabled(bool value) { SetProperty("IsEnabled", value); }
    double Opacity() const;
    void Opacity(double value) { SetProperty("Opacity", value); }
    std::optional<SolidColorBrush> Brush(std::string_view property) const;
    std::optional<SolidColorBrush> Foreground() const { return Brush("Foreground"); }
    std::optional<SolidColorBrush> Background() const { return Brush("Background"); }
    std::optional<SolidColorBrush> BorderBrush() const { return Brush("BorderBrush"); }
    void Foreground(SolidColorBrush brush) { SetProperty("Foreground", brush); }
    void Background(SolidColorBrush brush) { SetProperty("Background", brush); }
    void BorderBrush(SolidColorBrush brush) { SetProperty("BorderBrush", brush); }
    // The style's resource key. Setting a key alone keeps no setters; a Style object brings its setters.
    std::string Style() const { return StringOr("Style", ""); }
    void Style(std::string_view key);
    void Style(std::shared_ptr<const Xaml::Style> style);
    const std::shared_ptr<const Xaml::Style>& StyleObject() const { return style_; }
    // How a style key set as a value (a binding's) finds its style, as its
    // markup's {StaticResource} would; without one the key is kept as text only.
    using StyleResolver = std::function<std::shared_ptr<const Xaml::Style>(std::string_view key)>;
    void ResolveStylesWith(StyleResolver resolver) { styleResolver_ = std::move(resolver); }
    // A property set from {ThemeResource Key}: `reapply` sets it again from
    // the theme now in force. Kept until anything else sets or clears that
    // property, so a value code sets later is not overwritten by a theme change.
    void FollowThemeResource(std::string property, std::function<void(Element&)> reapply);
    // Runs those, then reads the themed setters of its style again (Style.h);
    // what changes raises PropertyChanged.
    void RefreshThemeResources();
    Xaml::FlowDirection FlowDirection() const;
    void FlowDirection(Xaml::FlowDirection value);
    double Width() const;
    void Width(double value) { SetProperty("Width", value); }
    // Not a number: automatic, the property is cleared.
    double Height() const;
    void Height(double value);
    double NumberOr(std::string_view property, double fallback) const;
    bool SwitchOr(std::string_view property, bool fallback) const;
    std::string StringOr(std::string_view property, std::string_view fallback) const;

    // Checked state; checking (by the user or the code) raises Checked when it
    // was not checked before, and unchecks the other radio buttons of its
    // group; unchecking one that was checked raises Unchecked (the group's
    // others too). A binding's change of IsChecked raises neither.
    std::optional<bool> IsChecked() const;
    void IsChecked(bool value);

    // Runs of a text block or link.
    const std::vector<std::string>& Inlines() const { return inlines_; }
    void AppendRun(std::string text);

    // The data context bindings of this element and those below it read.
    void DataContext(std::shared_ptr<ObservableObject> context);
    // Without owning it: used while `lifetime` lives (a page that is its own data context).
    void DataContext(ObservableObject& context, std::weak_ptr<void> lifetime);
    // The element's own context; none when it inherits.
    std::shared_ptr<ObservableObject> DataContext() const;
    std::shared_ptr<ObservableObject> EffectiveDataContext() const;

    // Bindings; a new one on a property replaces the old.
    void SetBinding(std::string_view property, Xaml::Binding binding);
    void ClearBinding(std::string_view property);
    const Xaml::Binding* BindingOf(std::string_view property) const;

    // The tree.
    void AddChild(std::shared_ptr<Element> child);
    void InsertChild(std::size_t index, std::shared_ptr<Element> child);
    // None past the end.
    std::shared_ptr<Element> RemoveChildAt(std::size_t index);
    bool RemoveChild(const Element& child);
    void ClearChildren();
    const std::vector<std::shared_ptr<Element>>& Children() const { return children_; }
    std::shared_ptr<Element> Parent() const { return parent_.lock(); }
    std::shared_ptr<Element> FindName(std::string_view name);

    // Events.
    EventSource<Element&> Click;
    EventSource<Element&> Checked;
    EventSource<Element&> Unchecked;
    // Raised on this element only: the browser form reports the innermost element that has handlers.
    EventSource<Element&> PointerPressed;
    EventSource<Element&> PointerEntered;
    EventSource<Element&> PointerExited;
    EventSource<Element&> GotFocus;
    EventSource<Element&> LostFocus;
    EventSource<Element&, KeyRoutedEventArgs&> KeyDown;
    EventSource<Element&> Loaded;
    EventSource<Element&, const std::string&> PropertyChanged;
    EventSource<Element&> ChildrenChanged;
    // The event of that markup name (Click, Checked, Unchecked, Loaded,
    // PointerPressed, PointerEntered, PointerExited, GotFocus, LostFocus); none for another.
    EventSource<Element&>* EventNamed(std::string_view name);
    // The pointer and focus events with handlers, by name, for the browser form to report.
    std::vector<std::string> InputEventsHandled() const;
    // Runs the command bound to `commandProperty` with the value of
    // `parameterProperty` when it can execute; nothing without a command.
    void RunBoundCommand(std::string_view commandProperty, std::string_view parameterProperty);
    // Keeps a subscription for the element's life (the markup's handlers).
    void KeepSubscription(EventToken token) { keptSubscriptions_.push_back(std::move(token)); }
    // Keeps an object for the element's life (a markup root keeps the resources its templates read).
    void KeepAlive(std::shared_ptr<const void> held) { keptAlive_.push_back(std::move(held)); }

    // Shown in the window: a tree becomes loaded when the window, a frame in
    // it or a shown dialog takes it, and each element raises Loaded once then.
    bool IsLoaded() const { return loaded_; }
    void RaiseLoaded();
    void MarkUnloaded();

    // As the user: nothing happens to a disabled or hidden element. A radio
    // button is checked, a check box toggles; a link with a target opens it
    // through the launcher; then Click is raised. A click on something that
    // takes no clicks inside a list item clicks the item.
    virtual void UserClick();
    // The pointer pressed on, entering or leaving this element; nothing for a
    // disabled or hidden one.
    void UserPointer(PointerAction action);
    // Focus reaching (true) or leaving (false) this element; gaining it needs the element shown and enabled.
    void UserFocus(bool got);
    // Key-down from this element up through its ancestors until one handles it.
    bool PressKey(VirtualKey key);
    // As the user changing an input: a text box's "Text", a slider's "Value",
    // a list's or combo box's "SelectedIndex", a toggle switch's "IsOn". False when the
    // element takes no such input, the value does not fit, or it is disabled or hidden.
    virtual bool UserSet(std::string_view property, const PropertyValue& value);

    // Whether this element and all its ancestors are shown.
    bool IsShown() const;

    // The element's automation peer, made once; none for panels and other
    // elements that screen readers pass over.
    std::shared_ptr<AutomationPeer> GetAutomationPeer();

protected:
    virtual std::shared_ptr<AutomationPeer> OnCreateAutomationPeer();
    // A control's say over a value before it is stored (a slider keeps its range).
    virtual PropertyValue CoerceProperty(std::string_view property, PropertyValue value) const;
    virtual void OnPropertyChanged(std::string_view property);
    // A control that takes an object value itself (a list's items) returns true.
    virtual bool OnSetObjectValue(std::string_view property, const BoundValue& value);
    // Whether a child is hidden by this element's state (a closed pane).
    virtual bool HidesChild(const Element& child) const;
    // Raises an event for the user's action; see the error rule at the top.
    template <class F>
    void RaiseForUser(F&& raise)
    {
        try {
            raise();
        } catch (...) {
            if (!ReportToApplication(std::current_exception()))
                throw;
        }
    }
    static bool ReportToApplication(std::exception_ptr error);
    void RaiseChanged(std::string_view property);

private:
    void DataContextChanged();
    void RefreshBindings(bool contextOnly);
    void ReadStyleTheme();
    void EndThemeResource(std::string_view property);

    std::string type_;
    std::string name_;
    std::map<std::string, PropertyValue, std::less<>> properties_;
    std::map<std::string, BoundValue, std::less<>> objects_;
    std::shared_ptr<const Xaml::Style> style_;
    StyleResolver styleResolver_;
    std::map<std::string, std::function<void(Element&)>, std::less<>> themeResources_;
    // The property whose theme resource is being set again: that one set keeps it.
    std::string reapplying_;
    // The style's themed setters as last read; they win over its Setters.
    std::map<std::string, PropertyValue, std::less<>> styleTheme_;
    std::vector<std::string> inlines_;
    std::shared_ptr<ObservableObject> dataContext_;
    ObservableObject* unownedContext_ = nullptr;
    std::weak_ptr<void> unownedLifetime_;
    std::vector<std::shared_ptr<Element>> children_;
    std::weak_ptr<Element> parent_;
    bool loaded_ = false;
    std::shared_ptr<AutomationPeer> peer_;
    bool peerMade_ = false;
    std::vector<std::shared_ptr<const void>> keptAlive_;
    // After the events, so these tokens go first.
    std::vector<EventToken> keptSubscriptions_;
    // Last: they follow this element's and other objects' events.
    std::vector<std::unique_ptr<BindingExpression>> bindings_;
};

} // namespace Platform::Xaml
