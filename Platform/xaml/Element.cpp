#include "Platform/xaml/Element.h"

#include "Platform/async/FireAndForget.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/Launcher.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Platform::Xaml {

Element::Element(std::string type, std::string name) : type_(std::move(type)), name_(std::move(name)) {}

void Element::SetProperty(std::string_view property, PropertyValue value)
{
    properties_.insert_or_assign(std::string(property), std::move(value));
}

const PropertyValue* Element::Property(std::string_view property) const
{
    auto found = properties_.find(property);
    return found == properties_.end() ? nullptr : &found->second;
}

void Element::ClearProperty(std::string_view property)
{
    if (auto found = properties_.find(property); found != properties_.end())
        properties_.erase(found);
}

std::string Element::StringOr(std::string_view property, std::string_view fallback) const
{
    if (auto* value = Property(property); value && std::holds_alternative<std::string>(*value))
        return std::get<std::string>(*value);
    return std::string(fallback);
}

std::vector<std::pair<std::string, PropertyValue>> Element::Properties() const
{
    return {properties_.begin(), properties_.end()};
}

double Element::NumberOr(std::string_view property, double fallback) const
{
    auto* value = Property(property);
    if (value && std::holds_alternative<double>(*value))
        return std::get<double>(*value);
    if (value && std::holds_alternative<std::string>(*value)) {
        const std::string& text = std::get<std::string>(*value);
        double number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (!text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(number))
            return number;
    }
    return fallback;
}

Visibility Element::Visibility() const
{
    return StringOr("Visibility", "Visible") == "Collapsed" ? Xaml::Visibility::Collapsed : Xaml::Visibility::Visible;
}

void Element::Visibility(Xaml::Visibility value)
{
    SetProperty("Visibility", std::string(value == Xaml::Visibility::Collapsed ? "Collapsed" : "Visible"));
}

bool Element::IsEnabled() const
{
    auto* value = Property("IsEnabled");
    return !value || !std::holds_alternative<bool>(*value) || std::get<bool>(*value);
}

double Element::Opacity() const
{
    auto* value = Property("Opacity");
    return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : 1.0;
}

double Element::Width() const
{
    auto* value = Property("Width");
    return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : 0.0;
}

std::optional<SolidColorBrush> Element::Brush(std::string_view property) const
{
    if (auto* value = Property(property); value && std::holds_alternative<SolidColorBrush>(*value))
        return std::get<SolidColorBrush>(*value);
    return std::nullopt;
}

FlowDirection Element::FlowDirection() const
{
    return StringOr("FlowDirection", "LeftToRight") == "RightToLeft" ? Xaml::FlowDirection::RightToLeft
                                                                     : Xaml::FlowDirection::LeftToRight;
}

void Element::FlowDirection(Xaml::FlowDirection value)
{
    SetProperty("FlowDirection", std::string(value == Xaml::FlowDirection::RightToLeft ? "RightToLeft" : "LeftToRight"));
}

std::optional<bool> Element::IsChecked() const
{
    if (auto* value = Property("IsChecked"); value && std::holds_alternative<bool>(*value))
        return std::get<bool>(*value);
    return std::nullopt;
}

void Element::IsChecked(bool value)
{
    const bool was = IsChecked().value_or(false);
    SetProperty("IsChecked", value);
    if (!value || was)
        return;
    if (type_ == "RadioButton") {
        // Uncheck the rest of the group, found from the root of the tree.
        const std::string group = StringOr("GroupName", "");
        auto root = shared_from_this();
        while (auto up = root->Parent())
            root = up;
        std::vector<std::shared_ptr<Element>> pending{root};
        while (!pending.empty()) {
            auto element = pending.back();
            pending.pop_back();
            if (element.get() != this && element->type_ == "RadioButton" &&
                element->StringOr("GroupName", "") == group && !group.empty())
                element->SetProperty("IsChecked", false);
            pending.insert(pending.end(), element->children_.begin(), element->children_.end());
        }
    }
    Checked.Raise(*this);
}

void Element::AddChild(std::shared_ptr<Element> child)
{
    if (!child)
        return;
    child->parent_ = weak_from_this();
    children_.push_back(std::move(child));
}

std::shared_ptr<Element> Element::FindName(std::string_view name)
{
    std::vector<std::shared_ptr<Element>> pending{shared_from_this()};
    while (!pending.empty()) {
        auto element = pending.back();
        pending.pop_back();
        if (element->name_ == name)
            return element;
        pending.insert(pending.end(), element->children_.rbegin(), element->children_.rend());
    }
    return nullptr;
}

bool Element::IsShown() const
{
    if (Visibility() == Xaml::Visibility::Collapsed)
        return false;
    auto parent = Parent();
    return !parent || parent->IsShown();
}

void Element::UserClick()
{
    if (!IsEnabled() || !IsShown())
        return;
    auto keep = shared_from_this();
    if (type_ == "RadioButton" || type_ == "CheckBox")
        IsChecked(type_ == "RadioButton" ? true : !IsChecked().value_or(false));
    if (type_ == "ToggleSwitch") {
        // Markup gives the switch's state as a text.
        auto* on = Property("IsOn");
        const bool wasOn = on && (std::holds_alternative<bool>(*on)
                                      ? std::get<bool>(*on)
                                      : std::holds_alternative<std::string>(*on) &&
                                            EqualsIgnoreCase(std::get<std::string>(*on), "True"));
        SetProperty("IsOn", !wasOn);
    }
    if (type_ == "HyperlinkButton") {
        if (auto uri = StringOr("NavigateUri", ""); !uri.empty())
            FireAndForget([](std::string target) -> Task<void> {
                co_await WinRT::Launcher::LaunchUriAsync(std::move(target));
            }(uri), "Opening a link");
    }
    Click.Raise(*this);
}

bool Element::UserSet(std::string_view property, const PropertyValue& value)
{
    if (!IsEnabled() || !IsShown())
        return false;
    const auto* number = std::get_if<double>(&value);
    if ((type_ == "ComboBox" || type_ == "ListView") && property == "SelectedIndex" && number) {
        if (std::floor(*number) != *number || *number < -1 || *number >= static_cast<double>(children_.size()))
            return false;
        SetProperty(property, *number);
        return true;
    }
    if (type_ == "Slider" && property == "Value" && number && std::isfinite(*number)) {
        const double minimum = NumberOr("Minimum", 0);
        SetProperty(property, std::clamp(*number, minimum, std::max(minimum, NumberOr("Maximum", 100))));
        return true;
    }
    if (type_ == "ToggleSwitch" && property == "IsOn" && std::holds_alternative<bool>(value)) {
        SetProperty(property, value);
        return true;
    }
    return false;
}

bool Element::PressKey(VirtualKey key)
{
    KeyRoutedEventArgs args{key, false};
    for (auto element = shared_from_this(); element && !args.Handled; element = element->Parent())
        element->KeyDown.Raise(*element, args);
    return args.Handled;
}

} // namespace Platform::Xaml
