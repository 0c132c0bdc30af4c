#include "Platform/xaml/ObservableObject.h"

namespace Platform::Xaml {

::Platform::EventToken ObservableObject::AddPropertyChanged(PropertyChangedHandler handler)
{
    return propertyChanged_.Add(std::move(handler));
}

void ObservableObject::RaisePropertyChanged(std::string_view propertyName) const
{
    if (!propertyChanged_.HasHandlers()) {
        return;
    }
    propertyChanged_.Raise(*this, PropertyChangedEventArgs{std::string(propertyName)});
}

} // namespace Platform::Xaml
