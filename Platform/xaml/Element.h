// One element of a headless XAML tree: its type, its x:Name, a bag of named
// properties, its children and the events a page handles (Click, Checked,
// KeyDown). Tests and the browser view act as the user through UserClick,
// UserSet and PressKey.
//
// Properties a page reads back: Text, Content, Visibility, IsEnabled, Opacity,
// IsChecked, Foreground, Background, BorderBrush, Style (a resource key),
// FlowDirection, TextWrapping, TextDecorations, NavigateUri, Width; a text
// block's or link's runs are Inlines.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/Color.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform::Xaml {

enum class Visibility { Visible, Collapsed };
enum class FlowDirection { LeftToRight, RightToLeft };
enum class VirtualKey { None, Enter, Escape, Space, Tab };

using PropertyValue = std::variant<std::string, bool, double, SolidColorBrush>;

struct KeyRoutedEventArgs {
    VirtualKey Key = VirtualKey::None;
    bool Handled = false;
};

class Element : public std::enable_shared_from_this<Element> {
public:
    explicit Element(std::string type, std::string name = {});
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& Type() const { return type_; }
    const std::string& Name() const { return name_; }

    // The bag.
    void SetProperty(std::string_view property, PropertyValue value);
    const PropertyValue* Property(std::string_view property) const;
    // Every value of the bag, by name.
    std::vector<std::pair<std::string, PropertyValue>> Properties() const;
    void ClearProperty(std::string_view property);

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
    std::string Style() const { return StringOr("Style", ""); }
    void Style(std::string_view key) { SetProperty("Style", std::string(key)); }
    Xaml::FlowDirection FlowDirection() const;
    void FlowDirection(Xaml::FlowDirection value);
    double Width() const;
    void Width(double value) { SetProperty("Width", value); }
    std::string StringOr(std::string_view property, std::string_view fallback) const;
    // A number, or a text that is one as a whole (markup gives texts).
    double NumberOr(std::string_view property, double fallback) const;

    // Checked state; checking (by the user or the code) raises Checked when it
    // was not checked before, and unchecks the other radio buttons of its group.
    std::optional<bool> IsChecked() const;
    void IsChecked(bool value);

    // Runs of a text block or link.
    const std::vector<std::string>& Inlines() const { return inlines_; }
    void AppendRun(std::string text) { inlines_.push_back(std::move(text)); }

    // A data context for bindings; the page's own object, opaque here.
    void DataContext(std::shared_ptr<void> context) { dataContext_ = std::move(context); }
    const std::shared_ptr<void>& DataContext() const { return dataContext_; }

    // The tree.
    void AddChild(std::shared_ptr<Element> child);
    const std::vector<std::shared_ptr<Element>>& Children() const { return children_; }
    std::shared_ptr<Element> Parent() const { return parent_.lock(); }
    std::shared_ptr<Element> FindName(std::string_view name);

    // Events.
    EventSource<Element&> Click;
    EventSource<Element&> Checked;
    EventSource<Element&, KeyRoutedEventArgs&> KeyDown;
    // Keeps a subscription for the element's life (the markup's handlers).
    void KeepSubscription(EventToken token) { keptSubscriptions_.push_back(std::move(token)); }

    // As the user: nothing happens to a disabled or collapsed element (or one
    // inside a collapsed one). A radio button is checked; a link with a target
    // opens it through the launcher, a toggle switch flips IsOn; then Click is
    // raised.
    void UserClick();
    // As the user changing an input: a ComboBox's or ListView's
    // "SelectedIndex" (one of its items, -1 for none), a Slider's "Value"
    // (held within Minimum..Maximum, 0..100 unless given), a ToggleSwitch's
    // "IsOn". False when the element takes no such input,
    // the value does not fit, or it is disabled or hidden.
    bool UserSet(std::string_view property, const PropertyValue& value);
    // Key-down from this element up through its ancestors until one handles it.
    bool PressKey(VirtualKey key);

    // Whether this element and all its ancestors are visible.
    bool IsShown() const;

private:
    std::string type_;
    std::string name_;
    std::map<std::string, PropertyValue, std::less<>> properties_;
    std::vector<std::string> inlines_;
    std::shared_ptr<void> dataContext_;
    std::vector<std::shared_ptr<Element>> children_;
    std::weak_ptr<Element> parent_;
    // After the events, so these tokens go first.
    std::vector<EventToken> keptSubscriptions_;
};

} // namespace Platform::Xaml
