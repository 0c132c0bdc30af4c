// Data bindings: `{Binding Path}` in markup, or SetBinding from code, keeps a
// target element's property equal to a property found along a path ("Name",
// "SelectedMenu.Header", "Content.AutomationId") from a source: the element's
// data context (its own or the nearest ancestor's), or with RelativeSource
// Self the element itself; a binding of DataContext reads the parent's. Each step follows its object's change notices, so
// the target follows the source; with Mode=TwoWay a change of the target
// (the user's or the code's) is written back into the source's property.
// A path that does not resolve leaves the target unset.
//
// With a converter (ValueConverter.h) the value passes through its Convert on
// the way to the target and its ConvertBack on the way back.
//
// Markup syntax: {Binding}, {Binding Path}, {Binding Path=Path}, and after the
// path ", Mode=OneTime|OneWay|TwoWay", ", RelativeSource={RelativeSource Self}",
// ", Converter={StaticResource Key}" and ", ConverterParameter=Text".
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/BoundValue.h"
#include "Platform/xaml/ValueConverter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Xaml {

class Element;

enum class BindingMode { OneTime, OneWay, TwoWay };

struct Binding {
    Binding() = default;
    Binding(std::string path, BindingMode mode = BindingMode::OneWay, bool relativeToSelf = false)
        : Path(std::move(path)), Mode(mode), RelativeToSelf(relativeToSelf)
    {
    }

    std::string Path;
    BindingMode Mode = BindingMode::OneWay;
    bool RelativeToSelf = false;
    // The resource key markup names; the loader puts its converter in Converter.
    std::string ConverterKey;
    std::shared_ptr<const IValueConverter> Converter;
    std::optional<std::string> ConverterParameter;
    friend bool operator==(const Binding&, const Binding&) = default;
};

// The binding a markup value writes; none when the value is no binding or is
// malformed (unknown keys, bad mode, a converter that is no static resource,
// path characters other than letters, digits, '_' and '.').
std::optional<Binding> ParseBinding(std::string_view markupValue);

// One binding at work on one target property (internal to the element).
class BindingExpression {
public:
    BindingExpression(Element& target, std::string property, Binding binding);
    BindingExpression(const BindingExpression&) = delete;
    BindingExpression& operator=(const BindingExpression&) = delete;

    const std::string& Property() const { return property_; }
    const Xaml::Binding& Binding() const { return binding_; }

    // Resolves the path again, follows its steps anew and sets the target.
    void Refresh();
    // The target property changed: a two-way binding writes it back.
    void OnTargetChanged();

private:
    std::shared_ptr<ObservableObject> SourceContext() const;
    std::optional<BoundValue> Resolve(bool subscribe, ObservableObject** lastObject, Element** lastElement);
    BoundValue Parameter() const;

    Element& target_;
    std::string property_;
    Xaml::Binding binding_;
    std::vector<std::string> segments_;
    bool settingTarget_ = false;
    bool settingSource_ = false;
    bool done_ = false;
    std::vector<EventToken> follows_;
};

} // namespace Platform::Xaml
