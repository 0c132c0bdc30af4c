/*
 * Keeps a table of getter and setter functions by property name beside a list of change
 * subscribers. The two are not linked here: SetPropertyValue notifies nobody unless the stored
 * setter raises the change itself.
 */
#include "Platform/xaml/ObservableObject.h"

namespace Platform::Xaml {

::Platform::EventToken ObservableObject::AddPropertyChanged(PropertyChangedHandler handler)
{
    return propertyChanged_.Add(std::move(handler));
}

void ObservableObject::RaisePropertyChanged(std::string_view propertyName) const
{
    // Leaves before the name is copied into a string for the arguments.
    if (!propertyChanged_.HasHandlers()) {
        return;
    }
    propertyChanged_.Raise(*this, PropertyChangedEventArgs{std::string(propertyName)});
}

void ObservableObject::AddBindableProperty(std::string name, PropertyGetter get, PropertySetter set)
{
    // A name entered twice keeps the later accessors.
    properties_.insert_or_assign(std::move(name), Accessors{std::move(get), std::move(set)});
}

std::optional<BoundValue> ObservableObject::GetPropertyValue(std::string_view name) const
{
    auto found = properties_.find(name);
    if (found == properties_.end() || !found->second.get)
        return std::nullopt;
    return found->second.get();
}

bool ObservableObject::SetPropertyValue(std::string_view name, const BoundValue& value)
{
    auto found = properties_.find(name);
    return found != properties_.end() && found->second.set && found->second.set(value);
}

} // namespace Platform::Xaml
