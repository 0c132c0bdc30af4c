// Property-changed notification for data binding (INotifyPropertyChanged):
// bindings subscribe with a token and hear the name of each property that
// changed. Bindings find a view model's properties by name in the object's
// own table: NORVIK_NOTIFYING_PROPERTY declares a property, its change notice
// and its entry at once; a property written by hand is entered with
// AddBindableProperty in the constructor. Used on its page's UI thread.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/BoundValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Xaml {

struct PropertyChangedEventArgs {
    std::string PropertyName;
};

namespace Detail {
struct PropertyEntry;
}

class ObservableObject {
public:
    using PropertyChangedHandler = std::function<void(const ObservableObject& sender, const PropertyChangedEventArgs&)>;
    using PropertyGetter = std::function<BoundValue()>;
    // False when the value does not convert to the property's type.
    using PropertySetter = std::function<bool(const BoundValue&)>;

    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    [[nodiscard]] ::Platform::EventToken AddPropertyChanged(PropertyChangedHandler handler);

    // The bound property's value; none when the object has no such property.
    std::optional<BoundValue> GetPropertyValue(std::string_view name) const;
    // False when there is no such property, it is read-only, or the value does not convert.
    bool SetPropertyValue(std::string_view name, const BoundValue& value);
    bool HasProperty(std::string_view name) const { return properties_.contains(name); }

protected:
    // Does nothing without a subscriber.
    void RaisePropertyChanged(std::string_view propertyName) const;
    // A property the class reads and writes itself; without a setter it is read-only.
    void AddBindableProperty(std::string name, PropertyGetter get, PropertySetter set = {});

private:
    friend struct Detail::PropertyEntry;
    struct Accessors {
        PropertyGetter get;
        PropertySetter set;
    };
    EventSource<const ObservableObject&, const PropertyChangedEventArgs&> propertyChanged_;
    std::map<std::string, Accessors, std::less<>> properties_;
};

namespace Detail {
// Enters one NORVIK_NOTIFYING_PROPERTY in its object's table as the object is built.
struct PropertyEntry {
    PropertyEntry(ObservableObject& owner, const char* name, ObservableObject::PropertyGetter get,
                  ObservableObject::PropertySetter set)
    {
        owner.AddBindableProperty(name, std::move(get), std::move(set));
    }
};
} // namespace Detail

} // namespace Platform::Xaml

// In a class derived from ObservableObject: `Name()` reads the property,
// `Name(value)` stores it and raises the change notice "Name" (every set, as
// the view models' setters do), and bindings find it as "Name". Leaves the
// class in its public section.
#define NORVIK_NOTIFYING_PROPERTY(Type, Name)                                                                   \
public:                                                                                                         \
    const Type& Name() const { return Name##_; }                                                           \
    void Name(Type value)                                                                                       \
    {                                                                                                           \
        Name##_ = std::move(value);                                                                        \
        RaisePropertyChanged(#Name);                                                                            \
    }                                                                                                           \
                                                                                                                \
private:                                                                                                        \
    Type Name##_{};                                                                                        \
    ::Platform::Xaml::Detail::PropertyEntry Name##Entry_{                                                       \
        *this, #Name, [this] { return ::Platform::Xaml::ToBound(Name##_); },                               \
        [this](const ::Platform::Xaml::BoundValue& bound) {                                                     \
            if constexpr (::Platform::Xaml::BoundConvertible<Type>) {                                           \
                auto converted = ::Platform::Xaml::FromBound<Type>(bound);                                      \
                if (!converted)                                                                                 \
                    return false;                                                                               \
                Name(std::move(*converted));                                                                    \
                return true;                                                                                    \
            } else {                                                                                            \
                (void)bound;                                                                                    \
                return false;                                                                                   \
            }                                                                                                   \
        }};                                                                                                     \
                                                                                                                \
public:
