// Property-changed notification for data binding
// (INotifyPropertyChanged): bindings subscribe with a token and hear the name
// of each property that changed.
#pragma once

#include "Platform/core/EventSource.h"

#include <string>
#include <string_view>

namespace Platform::Xaml {

struct PropertyChangedEventArgs {
    std::string PropertyName;
};

class ObservableObject {
public:
    using PropertyChangedHandler = std::function<void(const ObservableObject& sender, const PropertyChangedEventArgs&)>;

    virtual ~ObservableObject() = default;

    [[nodiscard]] ::Platform::EventToken AddPropertyChanged(PropertyChangedHandler handler);

protected:
    // Does nothing without a subscriber.
    void RaisePropertyChanged(std::string_view propertyName) const;

private:
    EventSource<const ObservableObject&, const PropertyChangedEventArgs&> propertyChanged_;
};

} // namespace Platform::Xaml
