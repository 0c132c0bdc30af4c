// The static declaration of a data class: its descriptor, its base, and its
// reported properties with typed read access to each property's value. This is
// what the serializers and validators enumerate in place of reflection.
#pragma once

#include "Norvik.Analytics/DataClasses/DataClassInfo.h"
#include "Platform/winrt/LocalDateTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Norvik::Analytics {

class BaseDataClass;

enum class ValueKind {
    Text,
    Boolean,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    Int64,
    UInt32,
    UInt64,
    Single,
    Double,
    DateTime,
    Enumeration,
};

struct EnumType {
    std::string FullName;
    std::vector<std::string> Members;
};

struct PropertyType {
    ValueKind Kind = ValueKind::Text;
    bool NullableForm = false;          // the nullable form of a value type (never for text)
    const EnumType* Enumeration = nullptr; // set for ValueKind::Enumeration
};

// A property's current value. Integers of every width travel as 64 bits, an
// enumeration value as its member's name; the property's kind tells which.
using PropertyValue = std::variant<std::string, bool, std::int64_t, std::uint64_t, double, Platform::LocalDateTime>;

struct DataClassProperty {
    std::string Name;
    PropertyType Type;
    std::optional<DataClassFieldInfo> Field;
    bool PublicInstance = true;
    // None when the value is missing.
    std::function<std::optional<PropertyValue>(const BaseDataClass&)> Read;
};

struct DataClassType {
    std::string FullName;
    std::optional<DataClassInfo> Info;
    const DataClassType* Base = nullptr;
    std::vector<DataClassProperty> Properties; // declared by this class itself, in declaration order

    // Strictly derived from BaseDataClass.
    bool IsDataClass() const;
    // Own properties first, then those of each base in turn.
    std::vector<const DataClassProperty*> AllProperties() const;
};

// A property read through the concrete class C.
template <class C, class Reader>
DataClassProperty MakeProperty(std::string name, PropertyType type, std::optional<DataClassFieldInfo> field,
                               Reader reader)
{
    DataClassProperty property;
    property.Name = std::move(name);
    property.Type = type;
    property.Field = std::move(field);
    property.Read = [reader](const BaseDataClass& object) -> std::optional<PropertyValue> {
        return reader(static_cast<const C&>(object));
    };
    return property;
}

// A text property over an optional string member.
template <class C>
DataClassProperty TextProperty(std::string name, std::optional<std::string> C::*member,
                               std::optional<DataClassFieldInfo> field)
{
    return MakeProperty<C>(std::move(name), PropertyType{ValueKind::Text}, std::move(field),
                           [member](const C& object) -> std::optional<PropertyValue> {
                               if (!(object.*member))
                                   return std::nullopt;
                               return PropertyValue(*(object.*member));
                           });
}

} // namespace Norvik::Analytics
