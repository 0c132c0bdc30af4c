// What a binding carries from a source to a target and back: nothing, a
// property value, an object (a view model, a list item), an observable list
// or a command (Command.h).
// ToBound and FromBound convert a view model's C++ property to and from it:
// texts, switches, numbers (integers round, and refuse what they cannot
// hold), brushes, thicknesses (as their text), visibility, and shared
// objects, lists and commands. A type they do not know is read as nothing and never written.
#pragma once

#include "Platform/xaml/Command.h"
#include "Platform/xaml/PropertyValue.h"
#include "Platform/xaml/Thickness.h"

#include <cmath>
#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace Platform::Xaml {

// Declarations are enough for the shared pointers in BoundValue. Converting to or from a shared
// pointer type needs the full class definitions where the template is used.
class ObservableObject;
class ObservableItems;

using BoundValue = std::variant<std::monostate, std::string, bool, double, SolidColorBrush,
                                std::shared_ptr<ObservableObject>, std::shared_ptr<ObservableItems>,
                                std::shared_ptr<ICommand>>;

// The type held picks the matching alternative, so a new PropertyValue type needs a counterpart in
// BoundValue for this to compile.
inline BoundValue ToBoundValue(const PropertyValue& value)
{
    return std::visit([](const auto& held) { return BoundValue{held}; }, value);
}

// The scalar a bound value holds; none for nothing, an object, a list or a command.
inline std::optional<PropertyValue> ScalarOf(const BoundValue& value)
{
    if (auto* text = std::get_if<std::string>(&value))
        return PropertyValue{*text};
    if (auto* on = std::get_if<bool>(&value))
        return PropertyValue{*on};
    if (auto* number = std::get_if<double>(&value))
        return PropertyValue{*number};
    if (auto* brush = std::get_if<SolidColorBrush>(&value))
        return PropertyValue{*brush};
    return std::nullopt;
}

namespace Detail {
// Tells shared pointers from other types and exposes the pointed-to type as Element, which the
// conversions below use to pick object, list or command.
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};
} // namespace Detail

// Names the types that have a branch in ToBound and FromBound; a type added there belongs here
// too. Plain char is left out although it is arithmetic, and a shared pointer counts only if it
// points to an object, a list or a command.
template <class T>
concept BoundConvertible =
    std::same_as<T, std::string> || std::same_as<T, bool> || (std::is_arithmetic_v<T> && !std::same_as<T, char>) ||
    std::same_as<T, SolidColorBrush> || std::same_as<T, Thickness> || std::same_as<T, Visibility> ||
    (Detail::IsSharedPtr<T>::value && (std::is_base_of_v<ObservableObject, typename Detail::IsSharedPtr<T>::Element> ||
                                       std::is_base_of_v<ObservableItems, typename Detail::IsSharedPtr<T>::Element> ||
                                       std::is_base_of_v<ICommand, typename Detail::IsSharedPtr<T>::Element>));

template <class T>
BoundValue ToBound(const T& value)
{
    // bool has to be caught here, before the arithmetic branch, or true would travel as the number
    // 1.
    if constexpr (std::same_as<T, std::string> || std::same_as<T, bool> || std::same_as<T, SolidColorBrush>) {
        return BoundValue{value};
    } else if constexpr (std::is_arithmetic_v<T> && !std::same_as<T, char>) {
        // Numbers travel as double, which holds integers exactly up to 2^53 in magnitude.
        return BoundValue{static_cast<double>(value)};
    } else if constexpr (std::same_as<T, Thickness>) {
        // BoundValue has no thickness alternative, so the value travels as text and FromBound
        // parses it again.
        return BoundValue{ThicknessText(value)};
    } else if constexpr (std::same_as<T, Visibility>) {
        return BoundValue{std::string(value == Visibility::Collapsed ? "Collapsed" : "Visible")};
    } else if constexpr (Detail::IsSharedPtr<T>::value) {
        using Held = typename Detail::IsSharedPtr<T>::Element;
        // The order decides for a class that fits several bases: one that is both an object and a
        // command travels as an object. FromBound tests in the same order, so such a value finds
        // its way back. A null pointer keeps its alternative and does not turn into nothing.
        if constexpr (std::is_base_of_v<ObservableObject, Held>)
            return BoundValue{std::static_pointer_cast<ObservableObject>(value)};
        else if constexpr (std::is_base_of_v<ObservableItems, Held>)
            return BoundValue{std::static_pointer_cast<ObservableItems>(value)};
        else if constexpr (std::is_base_of_v<ICommand, Held>)
            return BoundValue{std::static_pointer_cast<ICommand>(value)};
        else
            return BoundValue{};
    } else {
        return BoundValue{};
    }
}

// An empty optional means the value does not fit T. For shared pointers that differs from an
// optional holding a null pointer, which is a successful conversion.
template <class T>
std::optional<T> FromBound(const BoundValue& value)
{
    if constexpr (std::same_as<T, std::string>) {
        // Any scalar can become text, but nothing, an object, a list or a command is refused.
        if (auto scalar = ScalarOf(value))
            return PropertyText(*scalar);
        return std::nullopt;
    } else if constexpr (std::same_as<T, bool>) {
        if (auto* on = std::get_if<bool>(&value))
            return *on;
        // The property name passed along selects how the text is parsed; the std::get below relies
        // on that name giving a bool. A number is not accepted as a switch.
        if (auto* text = std::get_if<std::string>(&value))
            if (auto parsed = ParsePropertyText("IsEnabled", *text))
                return std::get<bool>(*parsed);
        return std::nullopt;
    } else if constexpr (std::is_arithmetic_v<T> && !std::same_as<T, char>) {
        std::optional<double> number;
        if (auto* held = std::get_if<double>(&value))
            number = *held;
        else if (auto* text = std::get_if<std::string>(&value))
            if (auto parsed = ParsePropertyText("Value", *text))
                number = std::get<double>(*parsed);
        // NaN and infinities are refused before any cast, for floating-point targets as well.
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        if constexpr (std::is_integral_v<T>) {
            // Rounds to the nearest integer, halves away from zero, and checks the range
            // afterwards. For an 8-bit unsigned target 255.4 becomes 255, while 255.5 rounds to
            // 256 and is refused; -0.4 rounds to zero and is accepted.
            const double rounded = std::round(*number);
            if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
                rounded > static_cast<double>(std::numeric_limits<T>::max()))
                return std::nullopt;
            return static_cast<T>(rounded);
        } else {
            return static_cast<T>(*number);
        }
    } else if constexpr (std::same_as<T, SolidColorBrush>) {
        if (auto* brush = std::get_if<SolidColorBrush>(&value))
            return *brush;
        if (auto* text = std::get_if<std::string>(&value))
            if (auto color = ParseMarkupColor(*text))
                return SolidColorBrush{*color};
        return std::nullopt;
    } else if constexpr (std::same_as<T, Thickness>) {
        // Text is tried first, the form ToBound produces. A plain number is taken as one width for
        // all sides.
        if (auto* text = std::get_if<std::string>(&value))
            return ParseThickness(*text);
        if (auto* number = std::get_if<double>(&value))
            return Thickness::Uniform(*number);
        return std::nullopt;
    } else if constexpr (std::same_as<T, Visibility>) {
        // The match is exact and case-sensitive: "collapsed" is no bool either, so it falls
        // through to the refusal at the end.
        if (auto* text = std::get_if<std::string>(&value)) {
            if (*text == "Visible")
                return Visibility::Visible;
            if (*text == "Collapsed")
                return Visibility::Collapsed;
        }
        // Lets a switch drive visibility without a converter: true shows, false collapses.
        if (auto* on = std::get_if<bool>(&value))
            return *on ? Visibility::Visible : Visibility::Collapsed;
        return std::nullopt;
    } else if constexpr (Detail::IsSharedPtr<T>::value) {
        using Held = typename Detail::IsSharedPtr<T>::Element;
        // Nothing becomes a null pointer, so an object, list or command property can be cleared
        // through a binding.
        if (std::holds_alternative<std::monostate>(value))
            return T{};
        if constexpr (std::is_base_of_v<ObservableObject, Held>) {
            // The value holds the base type, so a dynamic cast checks the real class. A null
            // result is accepted only if the held pointer was null itself; an object of another
            // class is refused and does not arrive as null.
            if (auto* object = std::get_if<std::shared_ptr<ObservableObject>>(&value))
                if (auto cast = std::dynamic_pointer_cast<Held>(*object); cast || !*object)
                    return cast;
        } else if constexpr (std::is_base_of_v<ObservableItems, Held>) {
            if (auto* list = std::get_if<std::shared_ptr<ObservableItems>>(&value))
                if (auto cast = std::dynamic_pointer_cast<Held>(*list); cast || !*list)
                    return cast;
        } else if constexpr (std::is_base_of_v<ICommand, Held>) {
            if (auto* command = std::get_if<std::shared_ptr<ICommand>>(&value))
                if (auto cast = std::dynamic_pointer_cast<Held>(*command); cast || !*command)
                    return cast;
        }
        return std::nullopt;
    } else {
        return std::nullopt;
    }
}

} // namespace Platform::Xaml
