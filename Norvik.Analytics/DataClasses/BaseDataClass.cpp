/*
 * Declares the two properties shared by the data classes, fills them on construction, and walks
 * the chain of Base pointers for type queries. A type counts as a data class when that chain
 * reaches the one object returned by StaticType().
 */
#include "Norvik.Analytics/DataClasses/BaseDataClass.h"

#include <stdexcept>

namespace Norvik::Analytics {

namespace {

DataClassType MakeBaseType()
{
    DataClassType type;
    type.FullName = "Norvik.Analytics.BaseDataClass";
    // The negative orders sort these two ahead of fields with an order of zero or more.
    type.Properties.push_back(
        TextProperty<BaseDataClass>("Version", &BaseDataClass::Version, DataClassFieldInfo{.Id = "V", .Order = -2}));
    type.Properties.push_back(MakeProperty<BaseDataClass>(
        "DateTime", PropertyType{ValueKind::DateTime}, DataClassFieldInfo{.Id = "DT", .Order = -1},
        [](const BaseDataClass& object) -> std::optional<PropertyValue> {
            if (!object.DateTime)
                return std::nullopt;
            return PropertyValue(*object.DateTime);
        }));
    return type;
}

} // namespace

const DataClassType& BaseDataClass::StaticType()
{
    // Built once on first use; IsDataClass compares its address, so a copy would not match.
    static const DataClassType type = MakeBaseType();
    return type;
}

BaseDataClass::BaseDataClass(const DataClassType& concrete)
{
    // The declaration comes in as an argument because the virtual Type() cannot reach the derived
    // class during base construction.
    if (!concrete.Info)
        throw std::runtime_error("DataClassInfo not defined for the derived class");
    Version = concrete.Info->Version;
    DateTime = Platform::LocalDateTime::Now();
}

bool DataClassType::IsDataClass() const
{
    // Starting at Base makes the answer false for BaseDataClass itself.
    for (const DataClassType* type = Base; type; type = type->Base) {
        if (type == &BaseDataClass::StaticType())
            return true;
    }
    return false;
}

std::vector<const DataClassProperty*> DataClassType::AllProperties() const
{
    std::vector<const DataClassProperty*> all;
    for (const DataClassType* type = this; type; type = type->Base) {
        // The pointers refer into each type's Properties, so those vectors must not change while
        // the result is used.
        for (const auto& property : type->Properties)
            all.push_back(&property);
    }
    return all;
}

} // namespace Norvik::Analytics
